// The command table every instruction is executed through. The display, sound
// and text commands start as entries that only move past their operands: each
// goes on, or ends the step, as its command does when it completes at once,
// so that a scene steps through correctly until the command's owner replaces
// the entry with the real one.
#include "player/script/commands.h"
#include "player/script/script_state.h"

namespace {

StepFlow PassAndGoOn(Engine&, ScriptState& s, const Instruction& ins) {
  s.position = ins.next;
  return StepFlow::kGoOn;
}

StepFlow PassAndEndStep(Engine&, ScriptState& s, const Instruction& ins) {
  s.position = ins.next;
  return StepFlow::kEndStep;
}

bool IsDisplayInstruction(uint8_t op) {
  return op == kOpFigureMove || op == kOpFigure || op == kOpFigureOverlay ||
         op == kOpBackground || op == kOpEffect;
}

// Figure and FigureOverlay run on into a following display instruction and
// otherwise end the step with their crossfade.
StepFlow PassFigure(Engine&, ScriptState& s, const Instruction& ins) {
  s.position = ins.next;
  const bool grouped = ins.next < s.streamSize && IsDisplayInstruction(s.stream[ins.next]);
  return grouped ? StepFlow::kGoOn : StepFlow::kEndStep;
}

StepFlow PassBackgroundMove(Engine&, ScriptState& s, const Instruction& ins) {
  s.position = ins.next;
  return ins.U16(5) == 1 ? StepFlow::kGoOn : StepFlow::kEndStep;
}

StepFlow PassFigureMove(Engine&, ScriptState& s, const Instruction& ins) {
  s.position = ins.next;
  return ins.U16(7) <= 3 ? StepFlow::kEndStep : StepFlow::kGoOn;
}

StepFlow PassEndingRoll(Engine&, ScriptState& s, const Instruction& ins) {
  s.position = ins.next;
  return ins.Byte(1) == 10 ? StepFlow::kEndStep : StepFlow::kGoOn;
}

}  // namespace

CommandTable DefaultCommandTable() {
  CommandTable table;
  for (int op = 0; op < 256; ++op) {
    // Every code outside the table below, with or without a length, halts.
    table[static_cast<size_t>(op)] = CommandHalt;
  }
  auto set = [&table](uint8_t op, CommandHandler handler) { table[op] = std::move(handler); };

  // Without effect.
  for (uint8_t op : {0x13, 0x16, 0x1A, 0x21, 0x32, 0x33, 0x3B, 0x3C, 0x69}) set(op, CommandSkip);
  set(kOpLabel, CommandSkip);
  set(kOpEndIf, CommandSkip);

  set(kOpIf, CommandIf);
  set(kOpMessageNumber, CommandMessageNumber);
  set(kOpSetDayPhase, CommandSetDayPhase);
  set(kOpRandom, CommandRandom);
  set(kOpJumpScript, CommandJumpScript);
  set(kOpGoto, CommandGoto);
  set(kOpCalc, CommandCalc);
  set(kOpCopyVariable, CommandCopyVariable);
  set(kOpAddVariable, CommandAddVariable);
  set(kOpCompare, CommandCompare);
  set(kOpChoiceBegin, CommandChoiceBegin);
  set(kOpChoiceLabel, CommandChoiceLabel);
  set(kOpChoiceText, CommandChoiceText);

  // Commands whose owners fill them in.
  for (uint8_t op : {kOpMusic, kOpStopMusic, kOpSoundEffect, kOpVoice, kOpWeather, kOpSpeaker,
                     kOpBackground, kOpOverlaySource, kOpOverlaySetup, kOpOverlayPaste,
                     kOpFigurePlace, kOpDayEnd}) {
    set(op, PassAndGoOn);
  }
  for (uint8_t op : {kOpText, kOpPageWait, kOpChoiceShow, kOpEffect, kOpWait, kOpMovie}) {
    set(op, PassAndEndStep);
  }
  set(kOpFigure, PassFigure);
  set(kOpFigureOverlay, PassFigure);
  set(kOpBackgroundMove, PassBackgroundMove);
  set(kOpFigureMove, PassFigureMove);
  set(kOpEndingRoll, PassEndingRoll);
  return table;
}
