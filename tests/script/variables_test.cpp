// Calc, Compare and the cell copies, run as assembled instructions so that
// the operand decoding is part of what is checked.
#include <gtest/gtest.h>

#include <string>

#include "script_harness.h"

namespace {

constexpr int kOperandCell = 7 * 256 + 3;  // the cell (7, 3) as a value operand

struct CalcCase {
  int v;        // the cell (5, 1) before
  int value;    // X
  int op;       // O
  int w;        // the cell (7, 3), used when O >= 16
  int expected;
};

TEST(Calc, ArithmeticAtTheSixteenBitEdges) {
  const CalcCase cases[] = {
      {9, 0xFFFF, 0, 0, -1},            // set: the constant 0xFFFF stores -1
      {1, 0x7FFF, 1, 0, -32768},        // add wraps
      {5, 0xFFFF, 1, 0, 4},             // adding 0xFFFF subtracts 1
      {-32768, 1, 2, 0, 32767},         // subtract wraps
      {0, 0xFFFF, 2, 0, 1},             // 0 - 65535 truncates to 1
      {0x4000, 2, 3, 0, -32768},        // multiply wraps
      {-32768, 0xFFFF, 3, 0, -32768},   // the largest product still fits 32 bits
      {-7, 2, 4, 0, -3},                // divide truncates toward zero
      {32767, 0xFFFF, 4, 0, 0},         // dividing by 0xFFFF divides by 65535
      {-32768, 0xFFFF, 4, 0, 0},
      {12, 34, 5, 0, 12},               // 5-15 do nothing
      {12, 34, 15, 0, 12},
      {12, kOperandCell, 0x10, -5, -5},  // cell operands are signed
      {12, kOperandCell, 0x11, -5, 7},
      {12, kOperandCell, 0x12, -5, 17},
      {-300, kOperandCell, 0x13, 200, 5536},  // -60000 truncated
      {-32768, kOperandCell, 0x14, -1, -32768},  // 32768 truncated
      {12, kOperandCell, 0x15, -5, 12},  // 0x15 & 15 = 5: nothing
      {12, kOperandCell, 0x17, -5, 12},
      {12, kOperandCell, 0x31, 3, 15},   // only the low four bits select
  };
  for (const CalcCase& c : cases) {
    SCOPED_TRACE("V " + std::to_string(c.v) + ", X " + std::to_string(c.value) + ", O " +
                 std::to_string(c.op));
    ScriptHarness h;
    h.Add("calc", "Calc 5, 1, " + std::to_string(c.value) + ", " + std::to_string(c.op) +
                      "\nPageWait\nJumpScript main\n");
    ASSERT_TRUE(h.Start("calc"));
    h.SetCell(5, 1, c.v);
    h.SetCell(7, 3, c.w);
    h.Frame();
    EXPECT_EQ(h.Cell(5, 1), c.expected);
    EXPECT_TRUE(h.Boxes().empty());
  }
}

struct CompareCase {
  int v;      // the cell (5, 1)
  int value;  // X
  int op;
  int w;      // the cell (7, 3)
  int flagBefore;
  int flagAfter;
};

TEST(Compare, RelationsWithUnsignedConstantsAndSignedCells) {
  const CompareCase cases[] = {
      {-1, 0xFFFF, 0, 0, 1, 0},  // the constant is unsigned: -1 never equals 0xFFFF
      {5, 5, 0, 0, 0, 1},
      {-1, 0xFFFF, 1, 0, 0, 1},
      {-1, 0, 2, 0, 1, 0},        // the cell is signed
      {-1, 0, 3, 0, 0, 1},
      {32767, 0xFFFF, 2, 0, 1, 0},
      {3, 3, 4, 0, 0, 1},
      {4, 3, 5, 0, 1, 0},
      {4, 4, 5, 0, 0, 1},
      {1, 1, 6, 0, 1, 1},         // 6-15 keep the flag
      {1, 1, 6, 0, 0, 0},
      {1, 1, 15, 0, 1, 1},
      {-1, kOperandCell, 0x10, -1, 0, 1},  // negative values through a second cell
      {-2, kOperandCell, 0x13, -1, 0, 1},
      {-2, kOperandCell, 0x12, -1, 1, 0},
      {-2, kOperandCell, 0x1F, -1, 1, 1},
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE("V " + std::to_string(c.v) + ", X " + std::to_string(c.value) + ", O " +
                 std::to_string(c.op) + ", flag before " + std::to_string(c.flagBefore));
    ScriptHarness h;
    h.Add("cmp", "Compare 5, 1, " + std::to_string(c.value) + ", " + std::to_string(c.op) +
                     "\nPageWait\nJumpScript main\n");
    ASSERT_TRUE(h.Start("cmp"));
    h.SetCell(5, 1, c.v);
    h.SetCell(7, 3, c.w);
    h.SetCell(99, 250, 0);
    h.s.conditionFlag = c.flagBefore;
    h.Frame();
    EXPECT_EQ(h.s.conditionFlag, c.flagAfter);
    EXPECT_EQ(h.Cell(99, 250), 1);  // written by every Compare, whatever the operation
  }
}

TEST(CellCopies, CopyAndAddTruncateAndOutOfRangeBanksWrap) {
  ScriptHarness h;
  h.Add("copy",
        "CopyVariable 5, 2, 60, 9\n"   // a global into a scene cell
        "AddVariable 5, 3, 60, 9\n"    // 32767 + 32767
        "CopyVariable 300, 1, 60, 9\n" // bank 300 wraps to 44: no reach past the cells
        "PageWait\nJumpScript main\n");
  ASSERT_TRUE(h.Start("copy"));
  h.SetCell(60, 9, 32767);
  h.SetCell(5, 3, 32767);
  h.Frame();
  EXPECT_EQ(h.Cell(5, 2), 32767);
  EXPECT_EQ(h.Cell(5, 3), -2);
  EXPECT_EQ(h.Cell(44, 1), 32767);
}

TEST(Random, TakesTheGeneratorsNumberModuloTheOperand) {
  ScriptHarness h;
  h.Add("rnd", "Random 5\nCopyVariable 6, 0, 99, 2\nRandom 0xFFFF\nPageWait\nJumpScript main\n");
  h.log.randoms = {7, 100};
  ASSERT_TRUE(h.Start("rnd"));
  h.Frame();
  EXPECT_EQ(h.Cell(6, 0), 2);
  EXPECT_EQ(h.Cell(99, 2), 100);
}

}  // namespace
