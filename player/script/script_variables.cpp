/*
 * Carries out the script's arithmetic and comparison instructions on the variable cells, and
 * clears the scene banks. Calc and Compare read their operand the same way: an operation below 16
 * takes the value operand as an unsigned constant, one of 16 or more reads the signed cell that
 * the value numbers, and the low four bits choose the operator.
 */
#include "player/script/script_variables.h"

#include <algorithm>

void ScriptVariables::ClearSceneVariables() {
  // Only the first 12800 cells are zeroed, so the global banks from 50 on keep their values.
  std::fill(cells.begin(), cells.begin() + kSceneVariableCount, int16_t{0});
}

CalcResult Calc(ScriptVariables& vars, uint16_t bank, uint16_t index, uint16_t value,
                uint16_t operation) {
  const uint16_t cell = CellOf(bank, index);
  const int32_t v = vars.Get(cell);
  // The constant is unsigned (adding 0xFFFF subtracts 1 once truncated, but
  // dividing by it divides by 65535); a cell operand is signed.
  const int32_t w = operation < 16 ? int32_t{value} : int32_t{vars.Get(value)};
  switch (operation & 15) {
    case 0:
      vars.Set(cell, w);
      break;
    case 1:
      // The 32-bit sum is stored truncated to 16 bits, so 32767 + 1 stores -32768.
      vars.Set(cell, v + w);
      break;
    case 2:
      vars.Set(cell, v - w);
      break;
    case 3:
      vars.Set(cell, v * w);  // at most 32768 * 65535: within 32 bits
      break;
    case 4:
      if (w == 0) return CalcResult::kDivideByZero;
      // Integer division truncates toward zero, so -7 / 2 stores -3.
      vars.Set(cell, v / w);
      break;
    default:
      break;
  }
  return CalcResult::kDone;
}

void Compare(ScriptVariables& vars, uint16_t bank, uint16_t index, uint16_t value,
             uint16_t operation, int32_t* flag) {
  vars.Set(kCellCompared, 1);
  const int32_t v = vars.Get(CellOf(bank, index));
  // For example, operation 0x12 reads cell value and tests "greater": with V = 5 and that cell
  // holding -3, the flag becomes 1.
  const int32_t w = operation < 16 ? int32_t{value} : int32_t{vars.Get(value)};
  bool holds = false;
  switch (operation & 15) {
    case 0:
      holds = v == w;
      break;
    case 1:
      holds = v != w;
      break;
    case 2:
      holds = v > w;
      break;
    case 3:
      holds = v < w;
      break;
    case 4:
      holds = v >= w;
      break;
    case 5:
      holds = v <= w;
      break;
    default:
      return;
  }
  *flag = holds ? 1 : 0;
}
