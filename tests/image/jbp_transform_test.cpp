// The block transform against a floating-point inverse DCT, and the Huffman
// tree builder on hand-worked alphabets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/jbp_decoder.h"
#include "jbp_test_util.h"

namespace {

// The transform truncates every product and keeps no extra fraction bits
// between its passes, so it strays from the exact transform by a few levels
// (up to about 5 on dense blocks). Blocks with one or two terms of large
// amplitude stay within 2.5 levels while exercising each constant and each
// butterfly path on its own: a wrong constant or a swapped output shows as an
// error proportional to the amplitude.
TEST(JbpTransform, SparseBlocksMatchFloatingPoint) {
  uint8_t quant[64];
  std::fill(quant, quant + 64, 1);
  for (int pos = 0; pos < 64; ++pos) {
    for (int amp : {-1000, -255, 7, 999}) {
      for (int other = -1; other < 64; ++other) {
        int16_t coef[64] = {};
        coef[pos] = static_cast<int16_t>(amp);
        if (other >= 0) coef[other] = static_cast<int16_t>(coef[other] + amp / 3);
        int16_t got[64];
        double want[64];
        JbpInverseTransform(coef, quant, got);
        jbptest::FloatInverseTransform(coef, quant, want);
        for (int i = 0; i < 64; ++i) {
          ASSERT_LT(std::fabs(got[i] - want[i]), 2.5)
              << "term " << pos << " amplitude " << amp << " second term " << other << " sample "
              << i;
        }
      }
    }
  }
}

// Dense blocks shaped like real ones, dequantised by varied tables: every
// sample within 6 levels, and the truncation bias (which only lowers values on
// average) between -1 and 0.25 levels.
TEST(JbpTransform, DenseBlocksStayNearFloatingPoint) {
  std::mt19937 rng(7);
  double biasSum = 0;
  size_t samples = 0;
  for (int trial = 0; trial < 5000; ++trial) {
    uint8_t quant[64];
    int qscale = 1 + static_cast<int>(rng() % 40);
    for (int i = 0; i < 64; ++i) {
      quant[i] = static_cast<uint8_t>(1 + (qscale * (1 + i / 8 + i % 8)) % 99);
    }
    int16_t coef[64] = {};
    coef[0] = static_cast<int16_t>((static_cast<int>(rng() % 2048) - 1024) / quant[0]);
    int terms = static_cast<int>(rng() % 30);
    for (int t = 0; t < terms; ++t) {
      int pos = 1 + static_cast<int>(rng() % (t < 6 ? 10 : 63));
      int limit = 600 / quant[pos] + 1;
      coef[pos] = static_cast<int16_t>(static_cast<int>(rng() % (2 * limit + 1)) - limit);
    }
    int16_t got[64];
    double want[64];
    JbpInverseTransform(coef, quant, got);
    jbptest::FloatInverseTransform(coef, quant, want);
    for (int i = 0; i < 64; ++i) {
      ASSERT_LE(std::fabs(got[i] - want[i]), 6.0) << "trial " << trial << " sample " << i;
      biasSum += got[i] - want[i];
      ++samples;
    }
  }
  double bias = biasSum / static_cast<double>(samples);
  EXPECT_GT(bias, -1.0);
  EXPECT_LT(bias, 0.25);
}

// A block with only the DC term is flat at (dc x q) >> 3.
TEST(JbpTransform, DcOnlyBlockIsFlat) {
  uint8_t quant[64];
  std::fill(quant, quant + 64, 3);
  for (int dc : {-341, -1, 0, 1, 5, 340}) {
    int16_t coef[64] = {};
    coef[0] = static_cast<int16_t>(dc);
    int16_t got[64];
    JbpInverseTransform(coef, quant, got);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(got[i], (dc * 3) >> 3) << dc;
  }
}

// Codes as strings of '0'/'1' from the root; "" for a symbol without a code.
std::vector<std::string> Codes(const JbpTree& tree) {
  std::vector<std::string> codes(static_cast<size_t>(tree.leafCount));
  if (tree.root < 0) return codes;
  std::vector<std::pair<int, std::string>> stack{{tree.root, ""}};
  while (!stack.empty()) {
    auto [node, path] = stack.back();
    stack.pop_back();
    if (node < tree.leafCount) {
      codes[static_cast<size_t>(node)] = path;
      continue;
    }
    stack.push_back({tree.child[0][node - tree.leafCount], path + "0"});
    stack.push_back({tree.child[1][node - tree.leafCount], path + "1"});
  }
  return codes;
}

TEST(JbpTree, HandWorkedAlphabets) {
  const uint32_t kAbsent = kJbpAbsentCount;
  struct Case {
    const char* what;
    std::vector<uint32_t> counts;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      // (1,#1)+(1,#2) -> #4; (2,#3)+(2,#4) -> #5; (4,#5)+(5,#0) -> #6.
      {"skewed", {5, 1, 1, 2}, {"1", "010", "011", "00"}},
      // Equal counts: the leaf (#2) is taken before the newer node (#3).
      {"tie leaf before node", {1, 1, 2}, {"10", "11", "0"}},
      {"all zero", {0, 0, 0, 0}, {"00", "01", "10", "11"}},
      {"zeros join first", {0, 4, 0, 9}, {"000", "01", "001", "1"}},
      {"absent symbol gets no code", {kAbsent, 3, 1}, {"", "1", "0"}},
      {"one symbol left: no tree", {kAbsent, 7, kAbsent}, {"", "", ""}},
  };
  for (const Case& c : cases) {
    JbpTree tree;
    JbpBuildTree(c.counts.data(), static_cast<int>(c.counts.size()), &tree);
    EXPECT_EQ(Codes(tree), c.codes) << c.what;
  }
}

// Every symbol of an all-zero alphabet, DC and AC, gets a code of the
// balanced length.
TEST(JbpTree, AllCountsZeroGiveEverySymbolACode) {
  for (int n : {kJbpDcSymbols, kJbpAcSymbols}) {
    std::vector<uint32_t> counts(static_cast<size_t>(n), 0);
    JbpTree tree;
    JbpBuildTree(counts.data(), n, &tree);
    for (const std::string& code : Codes(tree)) {
      EXPECT_EQ(code.size(), n == 16 ? 4u : 8u);
    }
  }
}

}  // namespace
