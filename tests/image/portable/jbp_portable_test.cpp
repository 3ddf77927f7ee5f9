// The payload reader built without SSE2, as on hosts that lack it: its
// portable colour conversion must give the same pixels as the definition.
#include <gtest/gtest.h>

#include <cstring>

#include "jbp_reference.h"
#include "jbp_test_util.h"

#if defined(__SSE2__)
#error "this test must be built without SSE2"
#endif

namespace {

// For three sizes, including 100 x 50, which fits no whole number of 8 x 8 blocks, random
// coefficients are encoded, then opened and decoded by this portable build. The pixels must match
// the reference decode bit for bit, and each size gets its own seed.
TEST(JbpPortable, CoefficientsDecodeExactly) {
  const std::pair<uint32_t, uint32_t> sizes[] = {{16, 16}, {100, 50}, {48, 32}};
  uint32_t seed = 21;
  for (auto [w, h] : sizes) {
    JbpCoefficients c = jbptest::RandomCoefficients(w, h, seed++);
    std::vector<uint8_t> payload = JbpEncodeCoefficients(c);
    JbpDecoder dec;
    ASSERT_TRUE(JbpOpen(dec, payload.data(), payload.size()));
    std::unique_ptr<uint16_t[]> px = JbpDecode(dec);
    ASSERT_TRUE(px);
    std::vector<uint16_t> want = jbptest::ReferenceDecode(c);
    // Compares want.size() pixels at two bytes each.
    ASSERT_EQ(0, std::memcmp(px.get(), want.data(), want.size() * 2)) << w << " x " << h;
  }
}

// Same check on coefficients from a real photographic picture at quality 90, whose smooth areas
// and texture reach colour values that random coefficients may miss.
TEST(JbpPortable, PictureDecodesExactly) {
  auto pic = jbptest::MakePicture(jbptest::Pattern::kPhoto, 120, 72);
  JbpCoefficients c;
  ASSERT_TRUE(JbpJpegCoefficients({pic.bytes.data(), 120, 72, 24}, 90, &c));
  std::vector<uint8_t> payload = JbpEncodeCoefficients(c);
  JbpDecoder dec;
  ASSERT_TRUE(JbpOpen(dec, payload.data(), payload.size()));
  std::unique_ptr<uint16_t[]> px = JbpDecode(dec);
  std::vector<uint16_t> want = jbptest::ReferenceDecode(c);
  ASSERT_EQ(0, std::memcmp(px.get(), want.data(), want.size() * 2));
}

}  // namespace
