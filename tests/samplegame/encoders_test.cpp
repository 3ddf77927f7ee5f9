/*
 * Round-trip tests for the sample-game asset encoders. Each encoder's output goes through an
 * independent reader, either a reference decoder from reference_decoders.h or libsndfile, and the
 * result is compared with the input. TestPicture and Tone build deterministic inputs from fixed
 * seeds and closed formulas. ExpectSamePicture compares pixel by pixel. The cases cover TQZ
 * picture variants, modes, filters and palette limits, the LZ77 ring packer, the transform audio
 * coder's block count, error and code mapping, game audio headers, WAVE output and the voice
 * archive index.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "reference_decoders.h"
#include "tools/samplegame/game_audio_encoder.h"
#include "tools/samplegame/ring_lz77_encoder.h"
#include "tools/samplegame/sound_files.h"
#include "tools/samplegame/tqz_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A picture with what each filter treats differently: smooth ramps, flat runs
// longer than one run token (256), noise, and alpha from 0 to 255.
Picture TestPicture(int w, int h, bool fewColours) {
  Picture p(w, h);
  // A fixed seed makes every case and every run build the same picture, so a failure can be
  // reproduced.
  std::mt19937 rng(7);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgba& c = p.at(x, y);
      // Channel values step as R (x/40)*30, G (y/5)*30 and B ((x+y)%3)*100. For 301 by 23 that
      // gives 8 × 5 × 3 = 120 colours at most, under the palette's 256.
      if (fewColours) {
        c = {static_cast<uint8_t>((x / 40) * 30), static_cast<uint8_t>((y / 5) * 30),
             static_cast<uint8_t>(((x + y) % 3) * 100), 255};
      } else if (y % 4 == 0) {
        // Across a 301-pixel row the colour is constant and only alpha alternates, so the colour
        // planes hold runs longer than one 256-long token.
        c = {10, 20, 30, static_cast<uint8_t>(x & 1 ? 0 : 255)};  // flat colour
      } else if (y % 4 == 1) {
        // These are ramps: red wraps past 255, since the cast keeps the low byte, and alpha rises
        // from 0 at x = 0 to 255 at x = w - 1.
        c = {static_cast<uint8_t>(x), static_cast<uint8_t>(y * 3), static_cast<uint8_t>(x + y),
             static_cast<uint8_t>(x * 255 / (w - 1))};
      } else {
        // The two remaining rows of every four are noise in all four channels, which no filter
        // predicts.
        c = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
             static_cast<uint8_t>(rng())};
      }
    }
  }
  return p;
}

// The reference decoder's pixel as a colour (alpha 255 without a channel).
Rgba Decoded(const RefPicture& r, int x, int y) {
  // An 8-bit picture stores palette indices; each palette entry takes three bytes, read into the
  // colour in reverse order.
  if (r.bitsPerPixel == 8) {
    const uint8_t* c = &r.palette[3 * r.pixels[size_t(y) * r.width + x]];
    return {c[2], c[1], c[0], 255};
  }
  // For 24 or 32 bits per pixel this gives 3 or 4 bytes; only the 4-byte form carries alpha in its
  // fourth byte.
  const int bpp = r.bitsPerPixel / 8;
  const uint8_t* c = &r.pixels[(size_t(y) * r.width + x) * bpp];
  return {c[2], c[1], c[0], static_cast<uint8_t>(bpp == 4 ? c[3] : 255)};
}

void ExpectSamePicture(const Picture& want, const RefPicture& got, bool alpha, const char* what) {
  ASSERT_TRUE(got.ok) << what;
  ASSERT_EQ(got.width, want.width) << what;
  ASSERT_EQ(got.height, want.height) << what;
  EXPECT_EQ(got.hasAlpha, alpha) << what;
  int wrong = 0;
  for (int y = 0; y < want.height; ++y) {
    for (int x = 0; x < want.width; ++x) {
      Rgba w = want.at(x, y);
      // Without an alpha channel the decoded pixel reads as 255, so the expected alpha is forced
      // to match.
      if (!alpha) w.a = 255;
      // Because of the short circuit, wrong counts only mismatches, but only the first three are
      // reported, so a broken decode does not flood the log.
      if (!(Decoded(got, x, y) == w) && wrong++ < 3) {
        ADD_FAILURE() << what << " differs at " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << what;
}

struct TqzCase {
  const char* what;
  int variant;
  TqzMode mode;
  int filter;
};

// Only variant 2 takes a filter argument. Alpha is expected only in the 32-bit mode, and the other
// modes are compared with alpha forced to 255.
TEST(TqzWriter, EveryVariantModeAndFilterDecodesToThePicture) {
  const TqzCase cases[] = {
      {"v2 24-bit filter 0", 2, TqzMode::k24, kFilterLeft},
      {"v2 24-bit filter 1", 2, TqzMode::k24, kFilterUp},
      {"v2 24-bit filter 2", 2, TqzMode::k24, kFilterUpLeft},
      {"v2 24-bit filter 3", 2, TqzMode::k24, kFilterUpRight},
      {"v2 24-bit filter 4", 2, TqzMode::k24, kFilterRunPlanes},
      {"v2 32-bit cycling filters", 2, TqzMode::k32, kFilterCycle},
      {"v2 32-bit filter 4", 2, TqzMode::k32, kFilterRunPlanes},
      {"v2 32-bit filter 3", 2, TqzMode::k32, kFilterUpRight},
      {"v2 palette", 2, TqzMode::kPalette, 0},
      {"v1 24-bit", 1, TqzMode::k24, 0},
      {"v1 palette", 1, TqzMode::kPalette, 0},
  };
  // 301 wide: odd, not a multiple of 4 (palette row padding), runs over 256.
  for (const TqzCase& c : cases) {
    // Palette cases use the few-colour picture, since the noisy one has more than 256 colours and
    // cannot be encoded that way.
    const bool few = c.mode == TqzMode::kPalette;
    const Picture pic = TestPicture(301, 23, few);
    const Bytes file =
        c.variant == 2 ? EncodeTqzVariant2(pic, c.mode, c.filter) : EncodeTqzVariant1(pic, c.mode);
    ASSERT_FALSE(file.empty()) << c.what;
    ExpectSamePicture(pic, RefDecodeTqz(file), c.mode == TqzMode::k32, c.what);
  }
}

TEST(TqzWriter, PaletteEdges) {
  // One colour: a palette mode of 1 would read as the 32-bit mode.
  Picture flat(9, 9, {1, 2, 3, 255});
  Bytes file = EncodeTqzVariant2(flat, TqzMode::kPalette, 0);
  ASSERT_FALSE(file.empty());
  // The mode byte at offset 16 must come out as 2, not 1, even when the palette holds a single
  // colour.
  EXPECT_EQ(file[16], 2);
  ExpectSamePicture(flat, RefDecodeTqz(file), false, "one colour");
  // More than 256 colours have no palette form.
  EXPECT_TRUE(EncodeTqzVariant2(TestPicture(64, 8, false), TqzMode::kPalette, 0).empty());
  EXPECT_TRUE(EncodeTqzVariant1(TestPicture(64, 8, false), TqzMode::kPalette).empty());
  // The first variant has no alpha.
  EXPECT_TRUE(EncodeTqzVariant1(flat, TqzMode::k32).empty());
}

TEST(RingLz77Encoder, RoundTripsThroughTheReader) {
  std::mt19937 rng(3);
  std::vector<std::pair<const char*, Bytes>> inputs;
  Bytes noise(5000);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  inputs.push_back({"noise", noise});
  inputs.push_back({"one long run", Bytes(200000, 0x55)});
  Bytes pattern;  // repeats at distances small, middle and beyond 65 535
  // Values follow (i % 3) + (i / 70000): 0, 1, 2 repeating up to i = 69 999, then 1, 2, 3
  // repeating. Later bytes can thus match at short distances and also, value for value, data more
  // than 65 535 bytes back.
  for (int i = 0; i < 90000; ++i) pattern.push_back(static_cast<uint8_t>((i % 3) + (i / 70000)));
  // A second copy of the first 3000 noise bytes starts 73 000 bytes after the first. The final 400
  // bytes repeat noise[1000..1400), which the second copy holds at offsets 74 000 to 74 400, only
  // 2000 back from the end at 76 000.
  Bytes far(noise.begin(), noise.begin() + 3000);
  far.insert(far.end(), 70000, 1);
  far.insert(far.end(), noise.begin(), noise.begin() + 3000);  // too far back to copy
  far.insert(far.end(), noise.begin() + 1000, noise.begin() + 1400);
  inputs.push_back({"pattern", pattern});
  inputs.push_back({"far repeats", far});
  inputs.push_back({"short pairs", Bytes{1, 2, 1, 2, 9, 1, 2, 3, 9, 1, 2, 3}});
  // An empty input must come back as an empty output from a decoder told to expect 0 bytes.
  inputs.push_back({"empty", Bytes{}});
  for (const auto& [what, data] : inputs) {
    Bytes packed = RingLz77Encode(data.data(), data.size());
    // The reference decoder is given the expected output length, since the packed stream alone is
    // not relied on to mark its end.
    EXPECT_EQ(RefRingLz77Decode(packed.data(), packed.size(), data.size()), data) << what;
  }
  // 200 000 copies of one byte must pack below 100 bytes, which holds only if matches may overlap
  // the bytes they produce.
  EXPECT_LT(RingLz77Encode(inputs[1].second.data(), 200000).size(), 100u);
}

// A tone with a slow sweep, loud enough to use the high codes.
std::vector<int16_t> Tone(size_t n, int rate) {
  // A 220 Hz tone rising by 300 Hz per second, plus a 1500 Hz tone; peaks reach 16 000 at most,
  // inside int16.
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    s[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * (220 + 300 * t) * t) +
                                4000 * std::sin(2 * M_PI * 1500 * t));
  }
  return s;
}

TEST(GameAudioEncoder, RoundTripsThroughTheTransformWithinASmallError) {
  // The sizes cover a block with a single sample, exactly one full block, one sample spilling into
  // a second block, and a run of several blocks, e.g. (9000 + 4063) / 4064 = 3 blocks.
  for (size_t n : {size_t{1}, size_t{4064}, size_t{4065}, size_t{9000}}) {
    const std::vector<int16_t> s = Tone(n, 22050);
    const Bytes coded = EncodeGameAudio(s.data(), s.size());
    // One block per 4064 samples begun.
    EXPECT_EQ(coded.size(), kCodedBlockBytes * ((n + kCodedBlockAdvance - 1) / kCodedBlockAdvance));
    const std::vector<int16_t> back = RefDecodeGameAudio(coded.data(), coded.size(), n);
    double err2 = 0;
    int worst = 0;
    for (size_t i = 0; i < n; ++i) {
      // Both operands are promoted to int before subtracting, so the difference cannot overflow
      // int16.
      const int e = std::abs(back[i] - s[i]);
      worst = std::max(worst, e);
      err2 += double(e) * e;
    }
    // The quantiser steps (up to 16 per code in the top band) leave an error
    // some 50 dB below the tone; a wrong sign, band or transform gives
    // errors of the tone's own size.
    EXPECT_LT(std::sqrt(err2 / n), 64.0) << n;
    EXPECT_LT(worst, 2000) << n;
  }
}

TEST(GameAudioEncoder, CodesFollowTheValueMapping) {
  // Values 1, -1, 2, -2 are codes 1, 2, 3, 4; the ends of the range fit.
  const std::pair<int, uint16_t> cases[] = {{0, 0},  {1, 1},         {-1, 2},        {2, 3},
                                            {-2, 4}, {32767, 65533}, {-32767, 65534}};
  for (const auto& [value, code] : cases) EXPECT_EQ(GameAudioCode(value), code) << value;
}

TEST(SoundFiles, GameAudioHeadersAndWrapping) {
  const std::vector<int16_t> s = Tone(5000, 22050);
  const Bytes plain = MakePlainGameAudio(s, 1, 22050);
  // A 28-byte header is followed by the samples as 16-bit little-endian values.
  ASSERT_EQ(plain.size(), 28 + 2 * s.size());
  EXPECT_EQ(plain[8], kCodingPlain);
  // Little-endian header fields: bytes 14-15 hold the channel count, bytes 16-18 the rate, and
  // bytes 4-5 the data length in bytes (5000 samples × 2 = 10 000).
  EXPECT_EQ(plain[14] | plain[15] << 8, 1);
  EXPECT_EQ(plain[16] | plain[17] << 8 | plain[18] << 16, 22050);
  EXPECT_EQ(plain[4] | plain[5] << 8, 10000);
  EXPECT_EQ(plain[28] | plain[29] << 8, static_cast<uint16_t>(s[0]));

  const Bytes lz = MakeCodedGameAudio(s, 1, 22050, CodedWrap::kRingLz77);
  EXPECT_EQ(lz[8], kCodingTransform);
  // The wrapped form stores a 32-bit packed length at offset 28, followed by the packed data from
  // offset 32.
  const size_t wrapped = lz[28] | lz[29] << 8 | lz[30] << 16 | size_t(lz[31]) << 24;
  ASSERT_EQ(wrapped, lz.size() - 32);
  // 5000 samples start two 4064-sample blocks, so the unpacked size is exactly two coded blocks.
  const Bytes coded = RefRingLz77Decode(lz.data() + 32, wrapped, 2 * kCodedBlockBytes);
  ASSERT_EQ(coded.size(), 2 * kCodedBlockBytes);
  const std::vector<int16_t> back = RefDecodeGameAudio(coded.data(), coded.size(), s.size());
  EXPECT_NEAR(back[2500], s[2500], 2000);
}

// Reads a WAVE file back through libsndfile.
std::vector<int16_t> ReadWave(const Bytes& file, SF_INFO* info) {
  // libsndfile opens files by path here, so the bytes are written to a temporary file that is
  // removed after reading.
  const std::string path = testing::TempDir() + "/sg_wave.wav";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  *info = {};
  SNDFILE* snd = sf_open(path.c_str(), SFM_READ, info);
  if (!snd) return {};
  // One value per channel for each frame, interleaved.
  std::vector<int16_t> out(size_t(info->frames) * info->channels);
  sf_read_short(snd, out.data(), static_cast<sf_count_t>(out.size()));
  sf_close(snd);
  std::remove(path.c_str());
  return out;
}

TEST(SoundFiles, WaveFilesReadBackInAnIndependentReader) {
  const std::vector<int16_t> s = Tone(3000, 22050);
  SF_INFO info;
  std::vector<int16_t> pcm = ReadWave(MakeWavePcm(s, 1, 22050), &info);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  // 16-bit PCM must read back sample for sample.
  EXPECT_EQ(pcm, s);

  std::vector<int16_t> ima = ReadWave(MakeWaveImaAdpcm(s, 11025), &info);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM);
  EXPECT_EQ(info.samplerate, 11025);
  // ADPCM is lossy and may decode more samples than were written, so only the first s.size() are
  // compared, by RMS error.
  ASSERT_GE(ima.size(), s.size());
  double err2 = 0;
  for (size_t i = 0; i < s.size(); ++i) err2 += double(ima[i] - s[i]) * (ima[i] - s[i]);
  EXPECT_LT(std::sqrt(err2 / s.size()), 400.0);
}

TEST(SoundFiles, VoiceArchiveIndexLocatesEveryEntry) {
  // The flag selects the second archive. The 7-byte entry leaves the next offset odd unless it is
  // padded.
  std::vector<VoiceEntry> entries = {
      {"aki\\aki_001.pcm", Bytes(7, 1), false},  // odd size: the next one is padded
      {"mio\\mio_001.pcm", Bytes(10, 2), true},
      {"aki\\aki_002.pcm", Bytes(4, 3), false},
      {"readme.txt", Bytes(3, 4), true},
  };
  Bytes first, second;
  ASSERT_TRUE(MakeVoiceArchives(entries, &first, &second));
  auto u32 = [](const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
  };
  // The first archive starts with a 32-bit count of all entries in both archives.
  ASSERT_EQ(u32(first, 0), 4u);
  // First-file entries first, then the second file's, each in offset order.
  const char* names[] = {"aki\\aki_001.pcm", "aki\\aki_002.pcm", "mio\\mio_001.pcm", "readme.txt"};
  const uint8_t fill[] = {1, 3, 2, 4};
  for (size_t i = 0; i < 4; ++i) {
    // Each index slot is 64 bytes: a zero-terminated name at its start and a 32-bit offset at byte
    // 60. The offset's low bit selects the archive, and with that bit cleared it points at the
    // entry's first byte, which is why entries start on even offsets.
    const uint8_t* slot = &first[4 + 64 * i];
    EXPECT_STREQ(reinterpret_cast<const char*>(slot), names[i]);
    const uint32_t off = u32(first, 4 + 64 * i + 60);
    const Bytes& file = (off & 1) ? second : first;
    EXPECT_EQ(bool(off & 1), i >= 2);
    EXPECT_EQ(file.at(off & ~1u), fill[i]) << names[i];
  }
  // A 60-character name leaves no room for its terminator before the offset field, so the archives
  // are refused.
  EXPECT_FALSE(MakeVoiceArchives({{std::string(60, 'a'), Bytes(1), false}}, &first, &second));
}

}  // namespace
