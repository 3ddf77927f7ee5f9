// The speaker's name, the typed text and the wait at the end of a page.
#include <string>

#include "common/sjis_string.h"
#include "player/core/engine.h"
#include "player/script/scene_commands.h"
#include "player/text/message_window.h"
#include "player/text/message_window_services.h"

namespace {

constexpr int32_t kScriptTypeSpeed = 100;

}  // namespace

bool SceneCommands::ShowWindowFirst(Engine& engine, ScriptState& s, const Instruction& ins) {
  // Only while the window is hidden does an instruction on its first run show it and leave the
  // step. With windowShown now set, the next run of the same instruction goes on to its own work.
  if (ins.repeat != 0 || s.windowShown) return false;
  connections_.ShowMessageWindow(engine);
  s.windowShown = 1;
  return true;
}

StepFlow SceneCommands::Speaker(Engine& engine, ScriptState& s, const Instruction& ins) {
  if (ShowWindowFirst(engine, s, ins)) return StepFlow::kLeaveNow;
  // Operand byte 4 selects the stored protagonist name; any other operand is a shifted string that
  // is decoded here.
  const std::string name = ins.Byte(1) == kSpeakerFixedName ? s.gameData.protagonistName
                                                             : DecodeShifted(ins.String(1));
  s.position = ins.next;
  // While a choice is active the name is neither recorded nor drawn, but the position still
  // advances.
  if (!s.choice.active) {
    StringCopyBounded(s.choice.lastSpeaker, sizeof s.choice.lastSpeaker, name.c_str());
    if (MessageWindow* w = engine.messageWindow) {
      w->speakerName = s.choice.lastSpeaker;
      DrawSpeakerName(*w, w->speakerName.c_str());
    }
  }
  return StepFlow::kGoOn;
}

StepFlow SceneCommands::Text(Engine& engine, ScriptState& s, const Instruction& ins) {
  if (ShowWindowFirst(engine, s, ins)) return StepFlow::kLeaveNow;
  MessageWindow* w = engine.messageWindow;
  if (w != nullptr) {
    w->voicePlaying = w->services->VoicePlaying(engine);
    // Skipping stops at text the reader has not read.
    if (engine.settings.readSkip && SkipModeOn(engine) &&
        !(s.messageNumbered && s.systemData.IsRead(s.name, s.messageNumber))) {
      SetSkipMode(engine, false);
    }
  }
  // The page is set up only on the first run; later runs of the same instruction go on typing it.
  if (ins.repeat == 0) {
    connections_.TakeSnapshot(engine);
    std::string text = DecodeShifted(ins.String(1));
    for (char& c : text) {
      // Line breaks become '/' both in the last-text record and in the page that is laid out and
      // reported.
      if (c == '\n') c = '/';
    }
    StringCopyBounded(s.choice.lastText, sizeof s.choice.lastText, text.c_str());
    if (w != nullptr) {
      w->lastText = s.choice.lastText;
      w->lastSpeaker = w->speakerName;
      StartPageText(*w, text.c_str());
      w->wholePage = s.showPageWhole;
      w->autoClock = engine.frameTime;
    }
    // The whole-page request applies to this one page only.
    s.showPageWhole = false;
    connections_.PageStarted(engine, w != nullptr ? w->lastSpeaker : std::string(), text);
  }
  // The position advances only once TypeText reports the page done, or when there is no window.
  // Until then the step ends on this instruction and it runs again.
  if (w == nullptr || TypeText(*w, kScriptTypeSpeed)) s.position = ins.next;
  return StepFlow::kEndStep;
}

StepFlow SceneCommands::PageWait(Engine& engine, ScriptState& s, const Instruction& ins) {
  MessageWindow* w = engine.messageWindow;
  // RunPageWait is given the repeat count and decides when the wait is over; only then does the
  // position move.
  if (w == nullptr || RunPageWait(*w, static_cast<int32_t>(ins.repeat))) s.position = ins.next;
  return StepFlow::kEndStep;
}
