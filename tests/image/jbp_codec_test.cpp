// The compact JPEG payload: the writer's symbols, exact coefficient round
// trips, picture round trips through libjpeg, and damaged payloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "common/jbp_decoder.h"
#include "common/jbp_encoder.h"
#include "jbp_reference.h"
#include "jbp_test_util.h"

namespace {

using jbptest::MakePicture;
using jbptest::Pattern;

struct TokenCase {
  const char* what;
  std::vector<std::pair<int, int>> coefficients;  // zigzag position, value
  std::vector<JbpAcToken> tokens;
};

TEST(JbpWriter, AcTokens) {
  const TokenCase cases[] = {
      {"DC only: a single end symbol", {}, {{0, 0, 0}}},
      {"+1 and -1 at once", {{1, 1}, {2, -1}}, {{1, 1, 1}, {1, 1, 0}, {0, 0, 0}}},
      {"-3 is 00, 5 is 101", {{1, -3}, {2, 5}}, {{2, 2, 0}, {3, 3, 5}, {0, 0, 0}}},
      {"run of 40 then size 3", {{41, 4}}, {{255, 0, 0}, {(10 << 4) | 3, 3, 4}, {0, 0, 0}}},
      {"run of exactly 15", {{16, 1}}, {{240, 0, 0}, {1, 1, 1}, {0, 0, 0}}},
      {"run of 14 joins the coefficient", {{15, -2}}, {{(14 << 4) | 2, 2, 1}, {0, 0, 0}}},
      {"run of 30", {{31, 1}}, {{255, 0, 0}, {1, 1, 1}, {0, 0, 0}}},
      {"run of 45", {{46, 1}}, {{255, 0, 0}, {240, 0, 0}, {1, 1, 1}, {0, 0, 0}}},
      {"last position set: no end symbol",
       {{63, 1}},
       {{255, 0, 0}, {255, 0, 0}, {(2 << 4) | 1, 1, 1}}},
      {"size 15 coefficient", {{1, -20000}}, {{15, 15, (-20001) & 0x7FFF}, {0, 0, 0}}},
  };
  for (const TokenCase& c : cases) {
    int16_t block[64] = {};
    for (auto [pos, v] : c.coefficients) block[kJbpZigzag[pos]] = static_cast<int16_t>(v);
    std::vector<JbpAcToken> got;
    JbpAcTokens(block, &got);
    EXPECT_TRUE(got == c.tokens) << c.what;
  }
}

TEST(JbpWriter, Categories) {
  const std::pair<int, int> cases[] = {{0, 0},      {1, 1},       {-1, 1},     {2, 2},
                                       {-3, 2},     {255, 8},     {-256, 9},   {16383, 14},
                                       {16384, 15}, {-32767, 15}, {-32768, 15}};
  for (auto [v, s] : cases) EXPECT_EQ(JbpCategory(v), s) << v;
}

TEST(JbpDecoder, CoefficientsRoundTripExactly) {
  const std::pair<uint32_t, uint32_t> sizes[] = {{16, 16}, {100, 50}, {33, 17}, {160, 96}};
  uint32_t seed = 1;
  for (auto [w, h] : sizes) {
    JbpCoefficients c = jbptest::RandomCoefficients(w, h, seed++);
    std::vector<uint8_t> payload = JbpEncodeCoefficients(c);
    ASSERT_FALSE(payload.empty());
    JbpDecoder dec;
    ASSERT_TRUE(JbpOpen(dec, payload.data(), payload.size()));
    std::unique_ptr<uint16_t[]> px = JbpDecode(dec);
    ASSERT_TRUE(px);
    std::vector<uint16_t> want = jbptest::ReferenceDecode(c);
    ASSERT_EQ(0, std::memcmp(px.get(), want.data(), want.size() * 2)) << w << " x " << h;
  }
}

uint32_t U32(const std::vector<uint8_t>& p, size_t at) {
  return static_cast<uint32_t>(p[at] | p[at + 1] << 8 | p[at + 2] << 16 | p[at + 3] << 24);
}

TEST(JbpDecoder, HeaderAndGeometry) {
  struct Case {
    uint32_t w, h, pw, ph;
  };
  const Case cases[] = {{100, 50, 112, 64}, {640, 480, 640, 480}, {8, 8, 16, 16}, {17, 31, 32, 32}};
  for (const Case& c : cases) {
    auto pic = MakePicture(Pattern::kGradient, c.w, c.h);
    std::vector<uint8_t> p = MakeJbp1({pic.bytes.data(), c.w, c.h, 24}, 80);
    ASSERT_GE(p.size(), kJbpHeaderSize);
    EXPECT_EQ(0, std::memcmp(p.data(), "JBP1", 4));
    EXPECT_EQ(U32(p, 4), 44u);
    EXPECT_EQ(U32(p, 8), 0x08000001u);
    EXPECT_EQ(U32(p, 12), 80u);
    EXPECT_EQ(U32(p, 20), 24u);
    // The streams are whole words and end the payload.
    EXPECT_EQ(U32(p, 28) % 4, 0u);
    EXPECT_EQ(U32(p, 32) % 4, 0u);
    JbpDecoder dec;
    ASSERT_TRUE(JbpOpen(dec, p.data(), p.size()));
    EXPECT_EQ(dec.width, c.w);
    EXPECT_EQ(dec.height, c.h);
    EXPECT_EQ(dec.paddedWidth, c.pw);
    EXPECT_EQ(dec.paddedHeight, c.ph);
    EXPECT_EQ(dec.stride, c.pw * 2u);
    // One DC value per block: 7200 for the 40 x 30 macroblocks of 640 x 480.
    uint32_t dcValues = 0;
    for (int i = 0; i < 16; ++i) dcValues += U32(p, 44 + 4 * static_cast<size_t>(i));
    EXPECT_EQ(dcValues, c.pw / 16 * c.ph / 16 * 6);
    // The packed AC counts and the tables sit between the DC counts and the
    // streams.
    size_t tail = U32(p, 28) + U32(p, 32) + 128;
    EXPECT_LT(tail + 44 + 64, p.size());
    EXPECT_EQ((p.size() - tail - 44 - 64) % 4, 0u);
  }
}

TEST(JbpDecoder, OpenRejectsWhatIsNoPayload) {
  auto pic = MakePicture(Pattern::kFlat, 16, 16);
  std::vector<uint8_t> p = MakeJbp1({pic.bytes.data(), 16, 16, 24}, 90);
  JbpDecoder dec;
  EXPECT_FALSE(JbpOpen(dec, p.data(), 43));
  p[3] = '2';
  EXPECT_FALSE(JbpOpen(dec, p.data(), p.size()));
  EXPECT_FALSE(JbpOpen(dec, nullptr, 100));
}

// Writer to reader through libjpeg: each picture keeps a floor of PSNR
// against the source (measured against the source's own RGB565 truncation).
TEST(JbpRoundTrip, PicturesKeepTheirQuality) {
  struct Case {
    Pattern pattern;
    uint32_t w, h;
    int quality;
    double floorDb;
  };
  const Case cases[] = {
      {Pattern::kFlat, 64, 48, 80, 45},      {Pattern::kGradient, 160, 120, 100, 35},
      {Pattern::kGradient, 100, 50, 90, 34}, {Pattern::kPhoto, 320, 240, 90, 31},
      {Pattern::kPhoto, 320, 240, 80, 30},   {Pattern::kText, 200, 64, 100, 33},
      {Pattern::kText, 200, 64, 80, 27},     {Pattern::kNoise, 48, 40, 100, 39},
      {Pattern::kGradient, 8, 8, 90, 25},    {Pattern::kPhoto, 33, 17, 90, 31},
  };
  for (const Case& c : cases) {
    auto pic = MakePicture(c.pattern, c.w, c.h);
    std::vector<uint8_t> p = MakeJbp1({pic.bytes.data(), c.w, c.h, 24}, c.quality);
    JbpDecoder dec;
    ASSERT_TRUE(JbpOpen(dec, p.data(), p.size()));
    std::unique_ptr<uint16_t[]> px = JbpDecode(dec);
    ASSERT_TRUE(px);
    double psnr = jbptest::Psnr565(pic, px.get(), dec.paddedWidth);
    EXPECT_GE(psnr, c.floorDb) << static_cast<int>(c.pattern) << " " << c.w << "x" << c.h << " q"
                               << c.quality;
  }
}

// The colour of a 32-bit picture is coded the same as its 24-bit form.
TEST(JbpRoundTrip, AlphaChannelIsIgnored) {
  auto pic32 = MakePicture(Pattern::kPhoto, 48, 32, 32);
  auto pic24 = MakePicture(Pattern::kPhoto, 48, 32, 24);
  EXPECT_EQ(MakeJbp1({pic32.bytes.data(), 48, 32, 32}, 90),
            MakeJbp1({pic24.bytes.data(), 48, 32, 24}, 90));
}

// Decoding into a wider frame buffer writes only the padded picture's columns
// and gives the same pixels.
TEST(JbpDecoder, CallerStrideKeepsOtherColumns) {
  auto pic = MakePicture(Pattern::kPhoto, 100, 50);
  std::vector<uint8_t> p = MakeJbp1({pic.bytes.data(), 100, 50, 24}, 90);
  JbpDecoder dec;
  ASSERT_TRUE(JbpOpen(dec, p.data(), p.size()));
  std::unique_ptr<uint16_t[]> own = JbpDecode(dec);
  const size_t stridePx = 130;
  std::vector<uint16_t> frame(stridePx * dec.paddedHeight, 0xBEEF);
  ASSERT_TRUE(JbpDecode(dec, frame.data(), stridePx * 2));
  for (uint32_t y = 0; y < dec.paddedHeight; ++y) {
    ASSERT_EQ(0, std::memcmp(&frame[y * stridePx], &own[y * dec.paddedWidth], dec.stride));
    for (size_t x = dec.paddedWidth; x < stridePx; ++x) ASSERT_EQ(frame[y * stridePx + x], 0xBEEF);
  }
  EXPECT_FALSE(JbpDecode(dec, frame.data(), dec.stride - 2));
  EXPECT_FALSE(JbpDecode(dec, frame.data(), dec.stride + 1));
}

// Damaged payloads decode to some picture without touching memory outside the
// payload or the output (the address sanitizer watches both): every
// truncation, bit flips everywhere, and header lengths and counts set absurd.
TEST(JbpDecoder, DamagedPayloadsStayInBounds) {
  auto pic = MakePicture(Pattern::kPhoto, 40, 24);
  const std::vector<uint8_t> good = MakeJbp1({pic.bytes.data(), 40, 24, 24}, 90);
  auto decodeCopy = [](std::vector<uint8_t> bytes) {
    // An exact-size heap copy, so a read even one byte past the end is caught.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    JbpDecoder dec;
    if (!JbpOpen(dec, copy.get(), bytes.size())) return;
    if (dec.paddedWidth * dec.paddedHeight > (1u << 22)) return;  // absurd size: skip the work
    std::unique_ptr<uint16_t[]> out = JbpDecode(dec);
    EXPECT_TRUE(out);
  };
  for (size_t n = kJbpHeaderSize; n < good.size(); ++n) {
    decodeCopy(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)));
  }
  std::mt19937 rng(5);
  for (int t = 0; t < 400; ++t) {
    std::vector<uint8_t> bad = good;
    for (int f = 0; f < 1 + t % 4; ++f) {
      size_t at = kJbpHeaderSize + rng() % (bad.size() - kJbpHeaderSize);
      bad[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
    }
    decodeCopy(bad);
  }
  struct Patch {
    size_t at;
    uint32_t value;
  };
  const Patch patches[] = {{28, 0xFFFFFFF0u}, {32, 0xFFFFFFF0u},
                           {28, 0},           {8, 0},
                           {44, 0xFFFFFFFFu}, {44 + 4 * 15, kJbpAbsentCount},
                           {16, 0x00010001u}};
  for (const Patch& patch : patches) {
    std::vector<uint8_t> bad = good;
    for (int i = 0; i < 4; ++i) bad[patch.at + i] = static_cast<uint8_t>(patch.value >> (8 * i));
    decodeCopy(bad);
  }
  // All DC counts absent: no DC tree at all.
  std::vector<uint8_t> noTree = good;
  for (int s = 0; s < kJbpDcSymbols; ++s) {
    for (int i = 0; i < 4; ++i) noTree[44 + 4 * s + i] = 0xFF;
  }
  decodeCopy(noTree);
}

}  // namespace
