#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/script/script_format.h"
#include "tools/mesasm/mes_format.h"

namespace {

// The walk that label search, block skip and look-ahead depend on: every
// opcode, with operand tails of each shape, cut at every length, against the
// table the assembler writes scripts by.
TEST(InstructionEnd, AgreesWithTheAssemblersTableForEveryOpcodeAndCut) {
  const std::vector<std::vector<uint8_t>> tails = {
      {},
      {0},
      {0x04, 1, 2},          // the speaker's fixed-name form
      {0x04, 0, 0, 0x30},    //   and something after it
      {7, 0},                // a byte, then an empty string
      {7, 'a', 'b', 0, 9},   // a byte and a string
      {'a', 'b', 'c', 0},    // a string
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
  };
  for (int op = 0; op < 256; ++op) {
    for (const auto& tail : tails) {
      std::vector<uint8_t> stream = {0x35, 'x', 0, static_cast<uint8_t>(op)};
      stream.insert(stream.end(), tail.begin(), tail.end());
      for (size_t size = 3; size <= stream.size(); ++size) {
        for (size_t pos : {size_t{0}, size_t{3}}) {
          ASSERT_EQ(InstructionEnd(stream.data(), size, pos),
                    MesInstructionEnd(stream.data(), size, pos))
              << "opcode " << op << ", size " << size << ", position " << pos;
        }
      }
    }
  }
}

TEST(ShiftedText, DecodesByAddingTwentyAndCutsAtTheCapacity) {
  // "A!" and the double-byte あ (82 A0) stored 0x20 lower.
  const char stored[] = {0x21, 0x01, 0x62, static_cast<char>(0x80), 0};
  EXPECT_EQ(DecodeShifted(stored), "A!\x82\xA0");
  char small[3];
  EXPECT_EQ(DecodeShifted(stored, small, sizeof small), 4u);  // 4 needed, 2 kept
  EXPECT_STREQ(small, "A!");
  // A byte that decodes to NUL ends the text.
  const char withEnd[] = {0x21, static_cast<char>(0xE0), 0x21, 0};
  EXPECT_EQ(DecodeShifted(withEnd), "A");
}

}  // namespace
