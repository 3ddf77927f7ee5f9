// The MP3 plug-in's frame-header parsing, checked exhaustively against
// libmpg123's own parser: every version, layer, bit rate index, rate and
// padding, mono and stereo. Frame walking depends on these lengths being exact.
#include <gtest/gtest.h>
#include <mpg123.h>

#include <vector>

#include "player/audio/plugin_loader.h"
#include "player/platform/headless/headless_platform.h"

namespace {

struct Frame {
  bool valid = false;
  int length = 0;
  int rate = 0;
  int channels = 0;
};

// libmpg123's reading of one frame with this header followed by zeros; it is
// told whole frames arrive, so it needs no following header.
Frame Reference(mpg123_handle* h, const uint8_t header[4]) {
  Frame f;
  std::vector<uint8_t> data(4096 + 4, 0);
  std::copy(header, header + 4, data.begin());
  if (mpg123_open_feed(h) != MPG123_OK) return f;
  mpg123_feed(h, data.data(), data.size());
  const int r = mpg123_framebyframe_next(h);
  mpg123_frameinfo2 info{};
  // A frame found further on means libmpg123 skipped this header.
  if ((r == MPG123_OK || r == MPG123_NEW_FORMAT) && mpg123_framepos(h) == 0 &&
      mpg123_info2(h, &info) == MPG123_OK) {
    f.valid = true;
    f.length = info.framesize;
    f.rate = static_cast<int>(info.rate);
    f.channels = info.mode == MPG123_M_MONO ? 1 : 2;
  }
  mpg123_close(h);
  return f;
}

Frame Ours(const Mp3Decoder& d, const uint8_t header[4]) {
  Frame f;
  void* inst = d.create(header);
  if (inst == nullptr) return f;
  if (d.predecode(inst, header) == 0) {
    f.valid = true;
    f.length = static_cast<int>(Mp3InstanceWord(inst, kMp3FrameLengthOffset));
    f.rate = static_cast<int>(Mp3InstanceWord(inst, kMp3SampleRateOffset));
    f.channels = static_cast<int>(Mp3InstanceWord(inst, kMp3ChannelsOffset));
  }
  d.destroy(inst);
  return f;
}

TEST(Mp3FrameHeader, AgreesWithLibmpg123OnEveryHeader) {
  DecoderPlugins plugins;
  HeadlessPlatform platform{PlatformOptions{}};
  plugins.Load(platform, VELVIN_BIN_DIR);
  ASSERT_TRUE(plugins.mp3().loaded());
  mpg123_init();
  mpg123_handle* h = mpg123_new(nullptr, nullptr);
  mpg123_param(h, MPG123_FLAGS, MPG123_QUIET | MPG123_NO_READAHEAD, 0);
  int checked = 0;
  // Byte 1: sync, version, layer, no CRC. Byte 2: bit rate, rate, padding.
  // Byte 3: stereo or mono.
  for (int b1 = 0xE1; b1 <= 0xFF; b1 += 2) {
    for (int b2 = 0; b2 < 256; b2 += 1) {
      if ((b2 & 1) != 0) continue;  // the private bit changes nothing
      for (const int b3 : {0x00, 0xC0}) {
        const uint8_t header[4] = {0xFF, static_cast<uint8_t>(b1), static_cast<uint8_t>(b2),
                                   static_cast<uint8_t>(b3)};
        const Frame ref = Reference(h, header);
        const Frame ours = Ours(plugins.mp3(), header);
        // Refused on purpose where libmpg123 is lenient: free format (bit
        // rate index 0), whose length the header does not give, and the
        // reserved version.
        const bool freeFormat = (b2 >> 4) == 0;
        const bool reservedVersion = ((b1 >> 3) & 3) == 1;
        if (freeFormat || reservedVersion) {
          EXPECT_FALSE(ours.valid);
          continue;
        }
        SCOPED_TRACE(testing::Message() << std::hex << b1 << " " << b2 << " " << b3);
        ASSERT_EQ(ours.valid, ref.valid);
        if (!ref.valid) continue;
        EXPECT_EQ(ours.length, ref.length);
        EXPECT_EQ(ours.rate, ref.rate);
        EXPECT_EQ(ours.channels, ref.channels);
        ++checked;
      }
    }
  }
  mpg123_delete(h);
  // 3 versions x 3 layers x 14 bit rates x 3 rates x 2 paddings x 2 modes.
  EXPECT_EQ(checked, 3 * 3 * 14 * 3 * 2 * 2);
}

}  // namespace
