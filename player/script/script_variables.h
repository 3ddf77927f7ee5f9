// The script variables: 65536 signed 16-bit cells addressed as bank * 256 +
// index. Banks 0-49 belong to the game in progress (saved with it, cleared by
// a new game and by the return to the title); banks 50-255 are global and
// live in the system data. Arithmetic is done on 32-bit integers and stored
// truncated to 16 bits.
#pragma once

#include <array>
#include <cstdint>

constexpr int32_t kVariableCount = 65536;
constexpr int32_t kSceneVariableCount = 12800;  // banks 0-49

// Cells the interpreter itself writes.
constexpr uint16_t kCellRandom = 99 * 256 + 2;
constexpr uint16_t kCellTextCut = 99 * 256 + 17;
constexpr uint16_t kCellCompared = 99 * 256 + 250;
constexpr uint16_t kCellSeenBefore = 99 * 256 + 251;
constexpr uint16_t kCellMiniGame = 8 * 256 + 10;

// The cell of a bank and index as the script gives them. Operands beyond 255
// wrap within the 65536 cells instead of reaching past them.
inline uint16_t CellOf(uint16_t bank, uint16_t index) {
  return static_cast<uint16_t>(bank * 256u + index);
}

struct ScriptVariables {
  std::array<int16_t, kVariableCount> cells{};

  int16_t Get(uint16_t cell) const { return cells[cell]; }
  void Set(uint16_t cell, int32_t value) {
    cells[cell] = static_cast<int16_t>(static_cast<uint16_t>(value));
  }
  void ClearSceneVariables();
};

enum class CalcResult { kDone, kDivideByZero };

// V = cell (bank, index), X = value, O = operation. O < 16 takes X (0-65535)
// as the operand, O >= 16 the cell numbered X; O & 15 selects 0 set, 1 add,
// 2 subtract, 3 multiply, 4 divide (toward zero), 5-15 nothing. A division by
// zero changes nothing and is reported.
CalcResult Calc(ScriptVariables& vars, uint16_t bank, uint16_t index, uint16_t value,
                uint16_t operation);

// Writes 1 into (99, 250), then sets *flag to whether V relates to the operand
// (X unsigned for O < 16, the signed cell X for O >= 16) by O & 15: 0 equal,
// 1 not equal, 2 greater, 3 less, 4 greater or equal, 5 less or equal. 6-15
// leave the flag.
void Compare(ScriptVariables& vars, uint16_t bank, uint16_t index, uint16_t value,
             uint16_t operation, int32_t* flag);
