/*
 * Checks InflateInto against streams made by zlib's compress2. It must report a stream that ends
 * within the room given, one that fills the room before ending, and one that is damaged. Where it
 * is not damaged, the bytes it produced must match the source.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "converter/pipeline/zlib_stream.h"

namespace ferrule {
namespace {

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> z(size);
  EXPECT_EQ(compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6), Z_OK);
  z.resize(size);
  return z;
}

TEST(InflateInto, EndsFillsOrRefusesAsTheStreamIs) {
  std::vector<uint8_t> raw(100000);
  // Mixing i with i >> 5 keeps the data from being one short repeat.
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
  const std::vector<uint8_t> whole = Deflated(raw);
  std::vector<uint8_t> badSum = whole;
  // The last byte belongs to the Adler-32 trailer that zlib writes at the stream's end, so
  // flipping a bit there fails the check after the data has inflated.
  badSum.back() ^= 1;
  std::vector<uint8_t> trailing = whole;
  trailing.insert(trailing.end(), {1, 2, 3, 4});
  const std::vector<uint8_t> cut(whole.begin(), whole.begin() + whole.size() / 2);

  struct Case {
    const char* what;
    const std::vector<uint8_t>& stream;
    size_t room;
    InflateResult result;
    size_t produced;  // checked against the source when not damaged
  } cases[] = {
      {"exact room", whole, raw.size(), InflateResult::kEnded, raw.size()},
      {"more room", whole, raw.size() + 999, InflateResult::kEnded, raw.size()},
      {"bytes after the stream", trailing, raw.size(), InflateResult::kEnded, raw.size()},
      {"less room: what fits", whole, 4096, InflateResult::kFilled, 4096},
      {"wrong checksum", badSum, raw.size(), InflateResult::kDamaged, 0},
      {"cut short", cut, raw.size(), InflateResult::kDamaged, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> out(c.room, 0xEE);
    // Preset to a value no case expects, so a call that never sets produced fails the check.
    size_t produced = 12345;
    EXPECT_EQ(InflateInto(c.stream.data(), c.stream.size(), out.data(), out.size(), &produced),
              c.result);
    // A damaged stream promises no count and no contents, so only its status is checked.
    if (c.result == InflateResult::kDamaged) continue;
    ASSERT_EQ(produced, c.produced);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<long>(produced), raw.begin()));
  }
}

}  // namespace
}  // namespace ferrule
