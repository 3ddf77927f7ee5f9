// The instructions the interpreter executes itself: blocks, jumps, variables,
// message numbers and the chaining of scripts.
#include <cstdio>
#include <string>

#include "common/sjis_string.h"
#include "player/core/engine.h"
#include "player/script/commands.h"
#include "player/script/interpreter.h"

namespace {

StepFlow MoveOn(ScriptState& s, const Instruction& ins) {
  s.position = ins.next;
  return StepFlow::kGoOn;
}

// For example, bank 3 and index 17 give "(3, 17)".
std::string CellText(uint16_t bank, uint16_t index) {
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about a
  // literal added to a temporary string.
  std::string text = "(";
  text += std::to_string(bank);
  text += ", ";
  text += std::to_string(index);
  text += ')';
  return text;
}

}  // namespace

StepFlow CommandSkip(Engine&, ScriptState& s, const Instruction& ins) {
  return MoveOn(s, ins);
}

// The notice is printed again only when the position or the script load count differs. A reload
// halting at the same place is reported once more.
StepFlow CommandHalt(Engine&, ScriptState& s, const Instruction& ins) {
  // The position stays, so the same code is met on every later frame and the
  // scene keeps its last picture; it is reported once.
  if (s.haltNoticeAt != ins.position || s.haltNoticeLoad != s.loads) {
    s.haltNoticeAt = ins.position;
    s.haltNoticeLoad = s.loads;
    std::fprintf(stderr,
                 "velvin: script %s halts at position %u on the code 0x%02X; the scene stays as "
                 "it is until the menu leaves it\n",
                 QuotedName(s.name).c_str(), ins.position, ins.Opcode());
  }
  return StepFlow::kEndStep;
}

StepFlow CommandIf(Engine& engine, ScriptState& s, const Instruction& ins) {
  const uint8_t id = ins.Byte(1);
  // Id 0 or a nonzero condition flag enters the block. Otherwise execution resumes after the
  // matching EndIf with the same id, and a missing one stops the scene.
  if (id == 0 || s.conditionFlag != 0) return MoveOn(s, ins);
  const int64_t after = SkipBlock(s, id, ins.position);
  if (after < 0) {
    StopScene(engine, s.name, ins.position,
              "If " + std::to_string(id) + " has no EndIf " + std::to_string(id) + " after it");
    return StepFlow::kLeaveNow;
  }
  s.position = static_cast<uint32_t>(after);
  return StepFlow::kGoOn;
}

StepFlow CommandMessageNumber(Engine&, ScriptState& s, const Instruction& ins) {
  // The previous message number is marked read before the new one replaces it. The first number in
  // a script marks nothing.
  if (s.messageNumbered) s.systemData.MarkRead(s.name, s.messageNumber);
  s.messageNumber = ins.U16(1);
  s.messageNumbered = true;
  return MoveOn(s, ins);
}

StepFlow CommandSetDayPhase(Engine&, ScriptState& s, const Instruction& ins) {
  s.dayPhase = ins.S16(1);
  return MoveOn(s, ins);
}

StepFlow CommandRandom(Engine& engine, ScriptState& s, const Instruction& ins) {
  const uint16_t n = ins.U16(1);
  // A zero modulus stops the scene. Otherwise the value is 0..n-1, for example 0..5 for n = 6,
  // stored in the random cell.
  if (n == 0) {
    StopScene(engine, s.name, ins.position, "Random takes a number modulo 0");
    return StepFlow::kLeaveNow;
  }
  s.variables.Set(kCellRandom, static_cast<int32_t>(s.hooks->Random(engine) % n));
  return MoveOn(s, ins);
}

StepFlow CommandGoto(Engine& engine, ScriptState& s, const Instruction& ins) {
  // The position comes from the jump itself; a failed jump leaves the step.
  if (!JumpToLabel(engine, ins.String(1), "Goto")) return StepFlow::kLeaveNow;
  (void)s;
  return StepFlow::kGoOn;
}

StepFlow CommandCalc(Engine& engine, ScriptState& s, const Instruction& ins) {
  const uint16_t bank = ins.U16(1), index = ins.U16(3), value = ins.U16(5), op = ins.U16(7);
  // Below op 16 the divisor is the literal value. Otherwise the value packs a cell with the bank
  // in its high byte and the index in its low byte, so 0x0312 names cell (3, 18).
  if (Calc(s.variables, bank, index, value, op) == CalcResult::kDivideByZero) {
    const std::string divisor =
        op < 16 ? std::string("0")
                : "the cell " + CellText(value >> 8, value & 0xFF) + ", which holds 0";
    StopScene(engine, s.name, ins.position,
              "Calc divides the cell " + CellText(bank, index) + " by " + divisor);
    return StepFlow::kLeaveNow;
  }
  return MoveOn(s, ins);
}

StepFlow CommandCopyVariable(Engine&, ScriptState& s, const Instruction& ins) {
  const uint16_t target = CellOf(ins.U16(1), ins.U16(3));
  // The target cell takes the value of the cell named by the third and fourth operands.
  s.variables.Set(target, s.variables.Get(CellOf(ins.U16(5), ins.U16(7))));
  return MoveOn(s, ins);
}

StepFlow CommandAddVariable(Engine&, ScriptState& s, const Instruction& ins) {
  const uint16_t target = CellOf(ins.U16(1), ins.U16(3));
  s.variables.Set(target,
                  s.variables.Get(target) + s.variables.Get(CellOf(ins.U16(5), ins.U16(7))));
  return MoveOn(s, ins);
}

StepFlow CommandCompare(Engine&, ScriptState& s, const Instruction& ins) {
  // The result lands in the condition flag that the next If reads.
  Compare(s.variables, ins.U16(1), ins.U16(3), ins.U16(5), ins.U16(7), &s.conditionFlag);
  return MoveOn(s, ins);
}

StepFlow CommandJumpScript(Engine& engine, ScriptState& s, const Instruction& ins) {
  // The current message is marked read before the script is left by any path below.
  if (s.messageNumbered) s.systemData.MarkRead(s.name, s.messageNumber);
  const char* target = ins.String(2);
  if (EqualNoCase(target, "title_main") || EqualNoCase(target, "main")) {
    ReturnToTitle(engine);
    return StepFlow::kEndStep;
  }
  // The mode is set after ReturnToTitle, so the mode left is kModeStoryEnd with sub-state 0.
  if (EqualNoCase(target, "SC_END")) {
    ReturnToTitle(engine);
    engine.mode = kModeStoryEnd;
    engine.subState = 0;
    return StepFlow::kEndStep;
  }
  const int variant = MiniGameVariantForScript(s.gameData, target);
  if (variant >= 0) {
    // The mini-game always ends by loading a script; the position stays.
    s.variables.Set(kCellMiniGame, variant);
    engine.mode = kModeMiniGame;
    engine.subState = 0;
    return StepFlow::kEndStep;
  }
  // The name is copied first, so the stop report names the script that jumped even if the failed
  // load has changed the state.
  const std::string from = s.name;
  if (!LoadScript(engine, target)) {
    StopScene(engine, from, ins.position, "JumpScript: " + s.loadError);
    return StepFlow::kLeaveNow;
  }
  return StepFlow::kEndStep;
}

StepFlow CommandChoiceBegin(Engine&, ScriptState& s, const Instruction& ins) {
  // Labels are emptied through their first byte, and the count restarts for the records that
  // follow.
  s.choice.active = 1;
  s.choice.count = 0;
  for (auto& label : s.choice.labels) label[0] = 0;
  return MoveOn(s, ins);
}

StepFlow CommandChoiceLabel(Engine& engine, ScriptState& s, const Instruction& ins) {
  const char* label = ins.String(1);
  // A label is stored at the current count without advancing it, so it pairs with the ChoiceText
  // that follows. Labels past the maximum are ignored with a notice.
  if (s.choice.count >= kChoiceOptionMax) {
    ScriptNotice(engine, "a choice has more than " + std::to_string(kChoiceOptionMax) +
                             " options; the label " + QuotedName(label) + " is ignored");
  } else if (StringCopyBounded(s.choice.labels[s.choice.count], kChoiceLabelSize, label) <
             StringLength(label)) {
    ScriptNotice(engine, "the choice label " + QuotedName(label) + " is cut to " +
                             std::to_string(kChoiceLabelSize - 1) + " bytes");
  }
  return MoveOn(s, ins);
}

StepFlow CommandChoiceText(Engine& engine, ScriptState& s, const Instruction& ins) {
  if (s.choice.count >= kChoiceOptionMax) {
    ScriptNotice(engine, "a choice has more than " + std::to_string(kChoiceOptionMax) +
                             " options; the option " +
                             QuotedName(DecodeShifted(ins.String(1)).c_str()) + " is ignored");
    return MoveOn(s, ins);
  }
  char* text = s.choice.texts[s.choice.count];
  // A result at or above the buffer size means the decoded text did not fit.
  if (DecodeShifted(ins.String(1), text, kChoiceTextSize) >= kChoiceTextSize) {
    // Cut at a character boundary.
    const std::string full = DecodeShifted(ins.String(1));
    StringCopyBounded(text, kChoiceTextSize, full.c_str());
    ScriptNotice(engine, "the choice text " + QuotedName(full.c_str()) + " is cut to " +
                             std::to_string(kChoiceTextSize - 1) + " bytes");
  }
  // Only a stored text advances the count, so each label and text share one index.
  ++s.choice.count;
  return MoveOn(s, ins);
}
