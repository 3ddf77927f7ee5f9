#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/jbp_decoder.h"
#include "common/vorbis_writer.h"
#include "temp_dir.h"
#include "tools/samplegame/movie_writer.h"
#include "tools/samplegame/synth.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t U32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(MovieContainer, HeaderAndIndexLocateEveryFrame) {
  const std::vector<Bytes> frames = {Bytes(5, 1), Bytes(0), Bytes(7, 3)};
  for (int version : {1, 2}) {
    const Bytes m = MakeMovieContainer(version, 240, 320, 10, frames);
    ASSERT_EQ(m.size(), 48 + 24 * 3 + 12u);
    EXPECT_EQ(m[3], version == 2 ? '2' : '1');
    EXPECT_EQ(U32(m, 8), 3u);
    EXPECT_EQ(U32(m, 12), 10u);
    EXPECT_EQ(U32(m, 16), 1u);
    // The second version keeps its size words complemented.
    EXPECT_EQ(U32(m, 20), version == 2 ? ~240u : 240u);
    EXPECT_EQ(U32(m, 24), version == 2 ? ~320u : 320u);
    const size_t data = 48 + 24 * 3;
    for (size_t i = 0; i < frames.size(); ++i) {
      const uint32_t size = U32(m, 48 + 24 * i + 4), offset = U32(m, 48 + 24 * i + 16);
      ASSERT_EQ(size, frames[i].size());
      ASSERT_LE(data + offset + size, m.size());
      EXPECT_EQ(Bytes(m.begin() + data + offset, m.begin() + data + offset + size), frames[i]);
    }
  }
}

TEST(MovieSound, OggTrackReadsBackWithItsFormat) {
  const std::vector<int16_t> s = SynthMusic(3, 22050, 2, 1.0);
  const Bytes ogg = EncodeVorbis(s.data(), s.size() / 2, VorbisSettings{2, 22050, 0.3f, 1});
  ASSERT_FALSE(ogg.empty());
  const std::string path = testing::TempDir() + "/movie_sound.ogg";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(ogg.data(), 1, ogg.size(), f);
  std::fclose(f);
  OggVorbis_File vf;
  ASSERT_EQ(ov_fopen(path.c_str(), &vf), 0);
  vorbis_info* vi = ov_info(&vf, -1);
  EXPECT_EQ(vi->channels, 2);
  EXPECT_EQ(vi->rate, 22050);
  EXPECT_EQ(ov_pcm_total(&vf, -1), static_cast<ogg_int64_t>(s.size() / 2));
  ov_clear(&vf);
  std::remove(path.c_str());
}

// The player shows a version-2 frame along the panel's rows, where the
// landscape picture's top edge runs down the panel's left side.
TEST(MovieFrames, PortraitLiesAsThePanelShowsTheLandscapePicture) {
  Picture l(3, 2);
  l.at(0, 0) = {1, 0, 0, 255};  // top left
  l.at(2, 1) = {2, 0, 0, 255};  // bottom right
  const Picture p = ToPortrait(l);
  ASSERT_EQ(p.width, 2);
  ASSERT_EQ(p.height, 3);
  EXPECT_EQ(p.at(0, 2).r, 1);  // top left goes to bottom left
  EXPECT_EQ(p.at(1, 0).r, 2);  // bottom right goes to top right
}

// Both movies written into a data folder: every frame a payload of the
// stored size that the picture decoder reads, and a sound track beside each.
TEST(SampleMovies, FramesDecodeAtTheStoredSize) {
  const std::string dir = UniqueTempDir("sample_movies");
  const std::vector<std::string> errors = WriteSampleMovies(dir);
  ASSERT_TRUE(errors.empty()) << errors.front();
  struct Expect {
    const char* name;
    char version;
    uint32_t width, height;
  };
  for (const Expect& e : {Expect{"op.jmv2", '2', 240, 320}, Expect{"ed.jmv", '1', 320, 240}}) {
    SCOPED_TRACE(e.name);
    std::ifstream in(dir + "/" + e.name, std::ios::binary);
    const Bytes m((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(m.size(), 48u);
    EXPECT_EQ(m[3], e.version);
    const uint32_t n = U32(m, 8);
    const uint32_t w = e.version == '2' ? ~U32(m, 20) : U32(m, 20);
    const uint32_t h = e.version == '2' ? ~U32(m, 24) : U32(m, 24);
    EXPECT_EQ(w, e.width);
    EXPECT_EQ(h, e.height);
    ASSERT_GT(n, 0u);
    const size_t data = 48 + 24 * size_t(n);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t size = U32(m, 48 + 24 * i + 4), offset = U32(m, 48 + 24 * i + 16);
      ASSERT_LE(data + offset + size, m.size());
      // Two frames must fit the player's 64 KiB read buffer.
      EXPECT_LT(size, 32768u);
      JbpDecoder dec;
      ASSERT_TRUE(JbpOpen(dec, m.data() + data + offset, size)) << i;
      EXPECT_EQ(dec.width, w);
      EXPECT_EQ(dec.height, h);
      EXPECT_NE(JbpDecode(dec), nullptr);
    }
    const std::string base = std::string(e.name).substr(0, 2);
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + base + ".ogg"));
  }
  std::filesystem::remove_all(dir);
}
}  // namespace
