/*
 * Checks the block audio decoder three ways: the mapping from 16-bit codes to signed values, the
 * 4096-point transform against a double-precision DFT and against a plain 64-bit integer version
 * of its twelve stages, and the overlap of consecutive blocks. PutCode writes the signed values
 * chosen by RandomBlock into the decoder's 8192-byte layout, and the same values feed the
 * references, so block and expectation always describe one spectrum.
 */
#include "converter/pipeline/game_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace ferrule {
namespace {

// Codes alternate in sign, so 3 gives 2 and 4 gives -2; the last two codes reach the ends of the
// 16-bit range.
TEST(GameAudioCode, MapsToSignedValues) {
  const struct {
    uint16_t code;
    int16_t value;
  } cases[] = {{0, 0}, {1, 1}, {2, -1}, {3, 2}, {4, -2}, {65534, -32767}, {65535, -32768}};
  for (const auto& c : cases) EXPECT_EQ(GameAudioCodeValue(c.code), c.value) << c.code;
}

// Writes a code pair into a block the way the decoder unpacks it.
void PutCode(std::vector<uint8_t>& block, int m, uint16_t code) {
  // Byte m holds the high byte of code m; the low byte is split by nibble over byte m/2 of the
  // areas at 4096 and 6144, upper nibbles for even m and lower ones for odd. Masking keeps the
  // neighbour's nibble, so codes can be written in any order: m = 3 with code 0x12AB puts 0xA in
  // the low nibble of byte 4097 and 0xB in that of byte 6145.
  block[m] = static_cast<uint8_t>(code >> 8);
  const int j = m / 2;
  const uint8_t low = code & 0xFF;
  if (m % 2 == 0) {
    block[4096 + j] = static_cast<uint8_t>((block[4096 + j] & 0x0F) | (low & 0xF0));
    block[6144 + j] = static_cast<uint8_t>((block[6144 + j] & 0x0F) | ((low & 0x0F) << 4));
  } else {
    block[4096 + j] = static_cast<uint8_t>((block[4096 + j] & 0xF0) | (low >> 4));
    block[6144 + j] = static_cast<uint8_t>((block[6144 + j] & 0xF0) | (low & 0x0F));
  }
}

uint16_t CodeFor(int v) {
  return v == 0 ? 0 : v > 0 ? static_cast<uint16_t>(2 * v - 1) : static_cast<uint16_t>(-2 * v);
}

// The transform in double precision, straight from its definition.
std::vector<double> ReferenceBlock(const std::vector<int>& values) {
  // Bin k takes values 2k and 2k+1 as its real and imaginary parts, and the scale of its group of
  // 256 bins: bins 0 to 767 are multiplied by 2048, bins 1792 to 2047 by 16384.
  static const int kScale[8] = {2048, 2048, 2048, 4096, 4096, 4096, 8192, 16384};
  std::vector<double> cosT(4096), sinT(4096);
  for (int d = 0; d < 4096; ++d) {
    cosT[d] = std::cos(2 * M_PI * d / 4096);
    sinT[d] = std::sin(2 * M_PI * d / 4096);
  }
  std::vector<double> x(4096, 0.0);
  for (int k = 0; k < 2048; ++k) {
    const double re = values[2 * k] * double(kScale[k >> 8]);
    const double im = values[2 * k + 1] * double(kScale[k >> 8]);
    if (re == 0 && im == 0) continue;
    for (int n = 0; n < 4096; ++n) {
      // k·n modulo 4096 indexes the one-period tables; the largest product, 2047 × 4095, still
      // fits an int.
      const int d = (k * n) & 4095;
      // Re((re + i im) * e^(-i theta)) = re cos + im sin
      x[n] += re * cosT[d] + im * sinT[d];
    }
  }
  for (double& v : x) v /= 1024;
  return x;
}

// The block starts zeroed because PutCode only merges nibbles into it.
std::vector<uint8_t> RandomBlock(std::mt19937& rng, int amplitude, std::vector<int>* values) {
  std::vector<uint8_t> block(8192, 0);
  values->assign(4096, 0);
  std::uniform_int_distribution<int> dist(-amplitude, amplitude);
  for (int m = 0; m < 4096; ++m) {
    // A sparse spectrum, as real sound has, strongest at low frequencies.
    const int v = (m < 600 || m % 7 == 0) ? dist(rng) / (1 + m / 512) : 0;
    (*values)[m] = v;
    PutCode(block, m, CodeFor(v));
  }
  return block;
}

TEST(GameAudioTransform, FixedPointFollowsFloatingPointReference) {
  std::mt19937 rng(7);
  for (int amplitude : {3, 40, 400}) {
    SCOPED_TRACE(amplitude);
    std::vector<int> values;
    const auto block = RandomBlock(rng, amplitude, &values);
    std::vector<int32_t> fixed(4096);
    GameAudioBlockSamples(block.data(), fixed.data());
    const auto ref = ReferenceBlock(values);
    double peak = 0, worst = 0;
    for (int n = 0; n < 4096; ++n) {
      peak = std::max(peak, std::abs(ref[n]));
      worst = std::max(worst, std::abs(fixed[n] - ref[n]));
    }
    // A near-silent block would meet any tolerance; requiring a peak above 10 keeps the bound
    // meaningful.
    ASSERT_GT(peak, 10.0);
    // Twelve stages of 12-bit twiddles: well under one percent of the peak.
    EXPECT_LT(worst, 0.004 * peak + 2.0) << "peak " << peak;
  }
}

// The transform as its stages are defined, every stage the same radix-2
// butterfly with its 12-bit turn, in 64 bits.
std::vector<int32_t> PlainIntegerBlock(const uint8_t* b) {
  // Unpacks each pair of codes from the three byte areas, the reverse of PutCode; bins 2048 to
  // 4095 stay zero.
  static const int kScale[8] = {2048, 2048, 2048, 4096, 4096, 4096, 8192, 16384};
  std::vector<int64_t> re(4096, 0), im(4096, 0);
  for (int k = 0; k < 2048; ++k) {
    const uint8_t a = b[4096 + k], c = b[6144 + k];
    re[k] = int64_t{GameAudioCodeValue(
                static_cast<uint16_t>((b[2 * k] << 8) | (a & 0xF0) | (c >> 4)))} *
            kScale[k >> 8];
    im[k] = int64_t{GameAudioCodeValue(
                static_cast<uint16_t>((b[2 * k + 1] << 8) | ((a & 0x0F) << 4) | (c & 0x0F)))} *
            kScale[k >> 8];
  }
  // Decimation in frequency: half runs from 2048 down to 1, twelve stages, while step doubles so
  // that j·step indexes one 4096-point circle.
  for (int half = 2048, step = 1; half >= 1; half >>= 1, step <<= 1) {
    for (int g = 0; g < 4096; g += 2 * half) {
      for (int j = 0; j < half; ++j) {
        const int p = g + j, q = p + half;
        const int64_t dr = re[p] - re[q], di = im[p] - im[q];
        re[p] += re[q];
        im[p] += im[q];
        const double angle = 2 * M_PI * (j * step) / 4096;
        // Twiddles are 12-bit integers: cosine and sine times 4096, truncated toward zero.
        const int64_t cs = static_cast<int32_t>(std::cos(angle) * 4096.0);
        const int64_t sn = static_cast<int32_t>(std::sin(angle) * 4096.0);
        // The difference is turned by e^(-i·angle), each product shifted down by 12 on its own
        // before the sum.
        re[q] = ((dr * cs) >> 12) + ((di * sn) >> 12);
        im[q] = ((di * cs) >> 12) - ((dr * sn) >> 12);
      }
    }
  }
  std::vector<int32_t> out(4096);
  for (int n = 0; n < 4096; ++n) {
    int r = 0;
    // The stages leave the bins in bit-reversed order, so sample 1 comes from index 2048 and
    // sample 2 from index 1024.
    for (int bit = 0; bit < 12; ++bit) r |= ((n >> bit) & 1) << (11 - bit);
    // ×16 / 16384 is the same division by 1024 as in the double reference, truncating toward zero.
    out[n] = static_cast<int32_t>(std::clamp<int64_t>((re[r] * 16) / 16384, -(1 << 24), 1 << 24));
  }
  return out;
}

// Exact equality is required for every transform form the build offers, including blocks no
// encoder would write: all-random bytes and every code at 65535.
TEST(GameAudioTransform, GivesTheSamplesOfThePlainStages) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<int> values;
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
  } cases[] = {
      {"quiet", RandomBlock(rng, 3, &values)},
      {"loud", RandomBlock(rng, 400, &values)},
      {"every byte random", std::vector<uint8_t>(8192)},
      {"all codes at their extremes", std::vector<uint8_t>(8192, 0xFF)},
  };
  for (uint8_t& v : cases[2].block) v = static_cast<uint8_t>(byte(rng));
  std::vector<GameAudioTransform> forms = {GameAudioTransform::kPlain};
  if (GameAudioHasVectorTransform()) forms.push_back(GameAudioTransform::kVector);
  for (GameAudioTransform form : forms) {
    SCOPED_TRACE(form == GameAudioTransform::kVector ? "vector" : "plain");
    for (const Case& c : cases) {
      std::vector<int32_t> samples(4096);
      GameAudioBlockSamples(c.block.data(), samples.data(), form);
      EXPECT_EQ(samples, PlainIntegerBlock(c.block.data())) << c.what;
    }
  }
}

// Each block is also decoded alone, into x0 and x1, to give the expected samples of the joined
// stream.
TEST(GameAudioDecode, BlocksOverlapAndCrossFade) {
  std::mt19937 rng(11);
  std::vector<int> v0, v1;
  std::vector<uint8_t> coded = RandomBlock(rng, 100, &v0);
  const auto second = RandomBlock(rng, 100, &v1);
  coded.insert(coded.end(), second.begin(), second.end());
  std::vector<int32_t> x0(4096), x1(4096);
  GameAudioBlockSamples(coded.data(), x0.data());
  GameAudioBlockSamples(coded.data() + 8192, x1.data());
  auto clamp16 = [](int32_t v) { return std::clamp(v, -32768, 32767); };

  struct Case {
    size_t samples;
    size_t blocksNeeded;
  } cases[] = {{1, 1}, {4064, 1}, {4065, 2}, {4064 + 4096, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.samples);
    EXPECT_EQ(GameAudioCodedBytes(c.samples), c.blocksNeeded * 8192);
  }

  // 4064 + 1 samples: the second block writes only its first sample, whose
  // cross-fade weight for the new block is 0.
  std::vector<int16_t> out;
  ASSERT_TRUE(DecodeGameAudio(coded.data(), coded.size(), (4064 + 1) * 2, &out));
  ASSERT_EQ(out.size(), 4065u);
  EXPECT_EQ(out[4064], clamp16(x0[4064]));
  EXPECT_EQ(out[100], clamp16(x0[100]));

  // Two whole blocks: the 32 shared samples fade from the first to the second.
  // The third block the count asks for would only fade the last 32 samples;
  // its absence is tolerated.
  ASSERT_TRUE(DecodeGameAudio(coded.data(), coded.size(), (4064 + 4096) * 2, &out));
  ASSERT_EQ(out.size(), 8160u);
  for (int i = 0; i < 32; ++i) {
    const int32_t prev = clamp16(x0[4064 + i]);
    // In the expected mix the old sample is limited to 16 bits before mixing and the new one only
    // after; at i = 8 it is (24·prev + 8·x1[8]) / 32.
    EXPECT_EQ(out[4064 + i], clamp16(((32 - i) * prev + i * x1[i]) / 32)) << i;
  }
  EXPECT_EQ(out[4064 + 32], clamp16(x1[32]));
  EXPECT_EQ(out[8159], clamp16(x1[4095]));

  // One sample more than two blocks give is refused rather than read past.
  EXPECT_FALSE(DecodeGameAudio(coded.data(), coded.size(), (4064 + 4097) * 2, &out));
  // A refused decode leaves the output empty rather than partly filled.
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace ferrule
