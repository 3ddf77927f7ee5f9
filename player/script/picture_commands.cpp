// The background, the pictures pasted onto it, transitions and waits.
#include <cstring>

#include "common/geometry.h"
#include "common/sjis_string.h"
#include "player/core/engine.h"
#include "player/core/input.h"
#include "player/imaging/image_ops.h"
#include "player/imaging/image_slots.h"
#include "player/imaging/screen_units.h"
#include "player/scene/scene.h"
#include "player/scene/screen_effects.h"
#include "player/script/interpreter.h"
#include "player/script/scene_commands.h"
#include "player/script/ending_roll.h"

// Past the end of the stream the answer is 0, so a command that looks ahead from its last
// instruction sees no following command.
uint8_t OpcodeAt(const ScriptState& s, size_t position) {
  return position < s.streamSize ? s.stream[position] : 0;
}

// When the instruction at the position is cut short or has an unknown layout, InstructionEnd hands
// back the position itself, so a look-ahead two steps on then reads the same opcode again.
size_t NextOf(const ScriptState& s, size_t position) {
  return InstructionEnd(s.stream, s.streamSize, position);
}

// A move's time and its early end by skip mode, the skip key, a tap or a
// confirm key, which are left latched.
bool MoveInterrupted(const Engine& engine) {
  const InputState& in = engine.input;
  // The skip key counts however long it is held, but a confirm key only on the frame its count is
  // 1, so holding one ends just the move under way.
  return engine.inputSettings.skipMode != 0 || in.counts[kCountLeft] != 0 || in.tap != 0 ||
         in.counts[kCountC] == 1 || in.counts[kCountRight] == 1;
}

bool MoveStep(const MoveState& move, uint32_t now, bool interrupted, int32_t msNum,
              int32_t msDen, int32_t* x, int32_t* y) {
  int32_t angle = 0, distance = 0;
  AngleAndDistance(move.startX, move.startY, move.targetX, move.targetY, &angle, &distance);
  // Worked number: a distance of 400 with 2500/800 gives 1250 ms; a distance of 0 gives a duration
  // of 0, so the test below fails and the move ends at once without dividing by zero.
  const int64_t duration = int64_t{distance} * msNum / msDen;
  // Unsigned subtraction keeps the elapsed time right even when the frame clock wraps between the
  // start and now.
  const int64_t elapsed = static_cast<int64_t>(now - move.startTime);
  if (elapsed < duration && !interrupted) {
    int32_t dx = 0, dy = 0;
    // The part of the distance covered so far, e.g. 625 of 1250 ms over 400 gives 200, is turned
    // back into x and y offsets along the angle.
    PolarToXY100(angle, static_cast<int32_t>(elapsed * distance / duration), &dx, &dy);
    *x = move.startX + dx;
    *y = move.startY + dy;
    return false;
  }
  *x = move.targetX;
  *y = move.targetY;
  return true;
}

StepFlow SceneCommands::Background(Engine& engine, ScriptState& s, const Instruction& ins) {
  // With the window shown and a transition, figure or figure move coming next, the window is
  // hidden first and the position is not moved, so this Background runs again next frame with
  // windowShown cleared.
  if (s.windowShown) {
    const uint8_t n = OpcodeAt(s, ins.next);
    bool hide = n == kOpEffect || n == kOpFigure || n == kOpFigureOverlay ||
                n == kOpFigurePlace || n == kOpFigureMove;
    // A background move hides the window here only when an Effect follows it.
    if (n == kOpBackgroundMove) hide = OpcodeAt(s, NextOf(s, ins.next)) == kOpEffect;
    if (hide) {
      HideWindow(engine);
      return StepFlow::kLeaveNow;
    }
  }
  const char* name = ins.String(1);
  // The position moves on before the picture is shown, so it is already past this instruction
  // whatever the load does.
  s.position = ins.next;
  // Names the game data marks as ending backgrounds are skipped here and not shown.
  if (!IsEndingBackgroundName(s.gameData, name)) ShowBackground(engine, name);
  return StepFlow::kGoOn;
}

void SceneCommands::ShowBackground(Engine& engine, const char* given) {
  Scene* scene = SceneOf(engine);
  if (scene == nullptr) return;
  const std::string name = given;  // may lie in a buffer the commands replace
  // Figure slots 0 and 1 are removed even when the background stays the same.
  RemoveFigureMain(*scene, 0);
  RemoveFigureMain(*scene, 1);
  // The same name in any letter case keeps the picture and its position; only the two figures
  // above are gone.
  if (background.name[0] != 0 && EqualNoCase(name.c_str(), background.name)) return;
  ClearScene(engine);
  if (StringCopyBounded(background.name, sizeof background.name, name.c_str()) <
      name.size()) {
    ScriptNotice(engine, "the background name " + QuotedName(name.c_str()) + " is cut to " +
                             std::to_string(kPictureNameSize - 1) + " bytes");
  }
  background.x = background.y = 0;
  // The seen list takes the part after the last backslash, e.g. "a\b" records "b".
  const char* slash = FindLastChar(name.c_str(), '\\');
  engine.script->systemData.AddSeenName(SeenList::kPictures,
                                        slash != nullptr ? slash + 1 : name.c_str());
  // On a failed load the name stays recorded but no layer is made; LoadPicture has already
  // reported the fault.
  if (!LoadPicture(engine, kSlotBackground, name.c_str(), nullptr, nullptr)) return;
  CreateImageLayer(*scene, kSlotBackground, kSlotBackground, 0, 0, -1, -1, 0, 0, 0, 0,
                   kDepthBackground);
}

void SceneCommands::PlaceBackground(Engine& engine, int32_t x, int32_t y) {
  // The record is updated even when there is no scene or layer, so what a save stores follows the
  // script.
  background.x = x;
  background.y = y;
  Scene* scene = SceneOf(engine);
  if (Layer* layer = scene != nullptr ? scene->GetLayer(kSlotBackground) : nullptr) {
    SetLayerPosition(*layer, x, y);
  }
}

void SceneCommands::ClearScene(Engine& engine) {
  Scene* scene = SceneOf(engine);
  if (scene == nullptr) return;
  for (int32_t s = 0; s < kFigureSlotCount; ++s) RemoveFigureMain(*scene, s);
  for (int32_t s = 0; s < kFigureSlotCount; ++s) RemoveFigureOverlay(*scene, s);
  FreeLayer(*scene, kSlotBackground, true);
  FreeImageSlot(scene->images, kSlotBackground);
  background.name[0] = 0;
}

StepFlow SceneCommands::BackgroundMove(Engine& engine, ScriptState& s, const Instruction& ins) {
  // Operands: x at byte 1, y at 3, mode at 5; mode 1 places at once, mode 0 moves over time.
  const int32_t x = ins.S16(1), y = ins.S16(3);
  const uint16_t mode = ins.U16(5);
  // Only a first execution in mode 0 hides the window; the position stays, so the move starts on a
  // later frame from a screen without it.
  if (ins.repeat == 0 && mode == 0 && s.windowShown) {
    HideWindow(engine);
    return StepFlow::kLeaveNow;
  }
  Scene* scene = SceneOf(engine);
  Layer* layer = scene != nullptr ? scene->GetLayer(kSlotBackground) : nullptr;
  if (background.name[0] == 0 || layer == nullptr) {
    s.position = ins.next;
    // Without a background there is nothing to move: mode 1 goes on in the same step, other modes
    // still end the step.
    return mode == 1 ? StepFlow::kGoOn : StepFlow::kEndStep;
  }
  if (mode == 1) {
    background.x = x;
    background.y = y;
    SetLayerPosition(*layer, x, y);
    s.position = ins.next;
    return StepFlow::kGoOn;
  }
  // The start point and time are taken once, from the current background position; later frames
  // only read move_. Example: (0,0) to (-400,0) takes 1250 ms.
  if (ins.repeat == 0) move_ = {background.x, background.y, x, y, engine.frameTime};
  int32_t nx = 0, ny = 0;
  // 0.32 virtual pixels a millisecond: 2500 ms for 800 pixels.
  const bool done = MoveStep(move_, engine.frameTime, MoveInterrupted(engine), 2500, 800, &nx, &ny);
  background.x = nx;
  background.y = ny;
  SetLayerPosition(*layer, nx, ny);
  // The step ends on every frame of the move; the position moves on only on the frame the move is
  // over.
  if (done) s.position = ins.next;
  return StepFlow::kEndStep;
}

StepFlow SceneCommands::OverlaySource(Engine& engine, ScriptState& s, const Instruction& ins) {
  const char* name = ins.String(1);
  s.position = ins.next;
  // The same source keeps its picture and its paste rectangle; a new source clears the rectangle
  // before loading.
  if (overlay.source[0] != 0 && EqualNoCase(name, overlay.source)) return StepFlow::kGoOn;
  if (Scene* scene = SceneOf(engine)) {
    FreeLayer(*scene, kSlotOverlaySource, true);
    FreeImageSlot(scene->images, kSlotOverlaySource);
  }
  overlay = {};
  StringCopyBounded(overlay.source, sizeof overlay.source, name);
  LoadPicture(engine, kSlotOverlaySource, name, nullptr, nullptr);
  return StepFlow::kGoOn;
}

StepFlow SceneCommands::OverlaySetup(Engine&, ScriptState& s, const Instruction& ins) {
  overlay.destX = ins.S16(1);
  overlay.destY = ins.S16(3);
  overlay.srcX = ins.S16(5);
  overlay.srcY = ins.S16(7);
  s.position = ins.next;
  return StepFlow::kGoOn;
}

StepFlow SceneCommands::OverlayPasteCommand(Engine& engine, ScriptState& s,
                                            const Instruction& ins) {
  // The operands are the right and bottom edges, so OverlaySetup must come first: srcX 100 and an
  // operand of 300 give a width of 200.
  overlay.width = ins.S16(1) - overlay.srcX;
  overlay.height = ins.S16(3) - overlay.srcY;
  s.position = ins.next;
  Scene* scene = SceneOf(engine);
  if (scene == nullptr || background.name[0] == 0 || overlay.source[0] == 0) {
    return StepFlow::kGoOn;
  }
  Image* dst = scene->images.Get(kSlotBackground);
  const Image* src = scene->images.Get(kSlotOverlaySource);
  // Pasting is done only onto an RGB565 background from a source with alpha; any other pair skips
  // it without a notice.
  if (dst == nullptr || src == nullptr || dst->format != kImageRgb565 ||
      src->format != kImageRgb565Alpha) {
    return StepFlow::kGoOn;
  }
  // No redraw: the change shows when that area is next composed.
  OverlayImage(*dst, *src, ToTargetX(overlay.destX), ToTargetY(overlay.destY),
               ToTargetX(overlay.srcX), ToTargetY(overlay.srcY), ToTargetX(overlay.width),
               ToTargetY(overlay.height));
  return StepFlow::kGoOn;
}

StepFlow SceneCommands::Effect(Engine& engine, ScriptState& s, const Instruction& ins) {
  Scene* scene = SceneOf(engine);
  // Without a scene the effect is skipped, but the step still ends as it would after a transition.
  if (scene == nullptr) {
    s.position = ins.next;
    return StepFlow::kEndStep;
  }
  bool retry = false;
  const int done = RunScreenEffect(*scene, EffectEnvFor(engine, ins.repeat == 0), ins.U16(1),
                                   &retry);
  // The fade to black only hid the window: it starts next frame, from a
  // screen without it, as a first execution again.
  if (retry) return StepFlow::kLeaveNow;
  if (done) s.position = ins.next;
  return StepFlow::kEndStep;
}

StepFlow SceneCommands::Wait(Engine& engine, ScriptState& s, const Instruction& ins) {
  // Byte 1 counts tenths of a second, 0 meaning 10: 5 waits 500 ms and 0 waits one second.
  const uint32_t tenths = ins.Byte(1) != 0 ? ins.Byte(1) : 10;
  // A skippable wait clears the tap and confirm latches it ends on, so the same press does not
  // also end the next page.
  if (ins.Byte(2) != 0 && SkipRequested(engine)) {
    engine.input.tap = 0;
    engine.input.counts[kCountC] = 0;
    engine.input.counts[kCountRight] = 0;
    s.position = ins.next;
    return StepFlow::kEndStep;
  }
  if (ins.repeat == 0) {
    waitStart_ = engine.frameTime;
  } else if (engine.frameTime - waitStart_ >= tenths * 100) {
    s.position = ins.next;
  }
  return StepFlow::kEndStep;
}
