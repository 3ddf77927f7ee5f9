// The four figure slots: placing, moving, zooming, the main part and its
// overlay with their trims and tints, and the crossfade that reveals them.
#include <string>

#include "common/sjis_string.h"
#include "player/core/engine.h"
#include "player/core/input.h"
#include "player/imaging/image_slots.h"
#include "player/imaging/screen_units.h"
#include "player/scene/scene.h"
#include "player/scene/screen_effects.h"
#include "player/script/interpreter.h"
#include "player/script/scene_commands.h"

namespace {

// Length of the crossfade that FigureGroupOrFade starts on a group's capture.
constexpr uint32_t kFigureFadeMs = 350;
constexpr int32_t kTallHeight = 768;     // a main picture taller than this is tall
constexpr int32_t kTallOriginDrop = 128;  // a tall picture's origin lies this much lower
constexpr int32_t kTallOverlayZoom = 145;  // percent of the slot's zoom for a tall picture's overlay
constexpr int32_t kZoomSelector = 16;      // FigureMove selectors 16-19 set a slot's zoom

// A position whose NextOf is itself counts as no instruction, and its operand is then not read.
bool IsEffectWithOperand(const ScriptState& s, size_t position, uint16_t operand) {
  return OpcodeAt(s, position) == kOpEffect && NextOf(s, position) != position &&
         ReadU16(s.stream + position + 1) == operand;
}

// Only horizontal trims are converted; vertical trims are stored as given.
int32_t TrimToVirtual(int32_t trim) { return ToVirtualX(trim); }

// Uses the main layer's units, where zoom * 10 makes 100 percent 1000. A tall picture's overlay
// gets 145 percent of that: zoom 100 gives 1450, and zoom 80 gives 1160.
int32_t OverlayScale(const FigureSlot& f) {
  return f.tall ? f.zoom * kTallOverlayZoom / 10 : f.zoom * 10;
}

}  // namespace

// A slot past the last one is clamped to it with a notice, so figures is never indexed out of
// range.
int32_t SceneCommands::FigureSlotOperand(Engine& engine, int32_t slot) {
  if (slot < kFigureSlotCount) return slot;
  ScriptNotice(engine, "figure slot " + std::to_string(slot) + " is taken as slot " +
                           std::to_string(kFigureSlotCount - 1));
  return kFigureSlotCount - 1;
}

// Position, zoom, centre and the overlay are kept; only the picture, its layer and the shown, name
// and tall marks go.
void SceneCommands::RemoveFigureMain(Scene& scene, int32_t slot) {
  FreeLayer(scene, kSlotFigureMain + slot, true);
  FreeImageSlot(scene.images, kSlotFigureMain + slot);
  FigureSlot& f = figures[static_cast<size_t>(slot)];
  f.shown = 0;
  f.mainName[0] = 0;
  f.tall = 0;
}

void SceneCommands::RemoveFigureOverlay(Scene& scene, int32_t slot) {
  FreeLayer(scene, kSlotFigureOverlay + slot, true);
  FreeImageSlot(scene.images, kSlotFigureOverlay + slot);
  figures[static_cast<size_t>(slot)].overlayName[0] = 0;
}

// Operands are x at byte 1, y at 3 and the slot at 5. Resetting zoom and centre makes the next
// figure in this slot hang from its corner at the base point. A layer already shown is not moved.
StepFlow SceneCommands::FigurePlace(Engine& engine, ScriptState& s, const Instruction& ins) {
  FigureSlot& f = figures[static_cast<size_t>(FigureSlotOperand(engine, ins.U16(5)))];
  f.baseX = ins.S16(1);
  f.baseY = ins.S16(3);
  f.zoom = 100;
  f.centreX = f.centreY = 0;
  s.position = ins.next;
  return StepFlow::kGoOn;
}

StepFlow SceneCommands::FigureMove(Engine& engine, ScriptState& s, const Instruction& ins) {
  const uint16_t selector = ins.U16(7);
  // Zoom selectors only store zoom and centre for slot selector - 16; they apply when the slot's
  // pictures are next shown, and the instruction then passes like any selector past the slots.
  if (selector >= kZoomSelector && selector < kZoomSelector + kFigureSlotCount) {
    FigureSlot& f = figures[selector - kZoomSelector];
    f.zoom = ins.U16(1);
    f.centreX = ins.S16(3);
    f.centreY = ins.S16(5);
  }
  if (selector >= kFigureSlotCount) {
    s.position = ins.next;
    return StepFlow::kGoOn;
  }
  FigureSlot& f = figures[selector];
  // The first run records start point, target (x at byte 1, y at 3) and start time; later runs of
  // the same instruction continue that move.
  if (ins.repeat == 0) move_ = {f.currentX, f.currentY, ins.S16(1), ins.S16(3), engine.frameTime};
  // 0.75 virtual pixels a millisecond.
  const bool done = MoveStep(move_, engine.frameTime, MoveInterrupted(engine), 100, 75,
                             &f.currentX, &f.currentY);
  Scene* scene = SceneOf(engine);
  // The layer follows the current position plus the zoom centre, matching where ShowFigure placed
  // it.
  if (Layer* layer = scene != nullptr ? scene->GetLayer(kSlotFigureMain + selector) : nullptr) {
    SetLayerPosition(*layer, f.currentX + f.centreX, f.currentY + f.centreY);
  }
  // The step ends every frame, and the instruction stays current until MoveStep reports the move
  // finished.
  if (done) s.position = ins.next;
  return StepFlow::kEndStep;
}

StepFlow SceneCommands::Figure(Engine& engine, ScriptState& s, const Instruction& ins) {
  const size_t n = ins.next;
  const size_t m = NextOf(s, n);
  // A figure that a fade to black would hide is never shown.
  if (IsEffectWithOperand(s, n, kEffectFadeToBlack)) {
    s.position = static_cast<uint32_t>(n);
    return StepFlow::kGoOn;
  }
  // When two figure commands come in a row, a fade to black after the second skips both.
  if (OpcodeAt(s, n) == kOpFigure && m != n) {
    if (IsEffectWithOperand(s, m, kEffectFadeToBlack)) {
      s.position = static_cast<uint32_t>(m);
      return StepFlow::kGoOn;
    }
    // Hides the window before a background change that follows two figures. Leaving at once keeps
    // this instruction and its repeat count of 0, so the next frame shows the figure.
    if (OpcodeAt(s, m) == kOpBackground && s.windowShown) {
      HideWindow(engine);
      return StepFlow::kLeaveNow;
    }
  }
  // Only the first run shows the picture; later runs of this instruction only wait for the fade.
  if (ins.repeat == 0) ShowFigure(engine, FigureSlotOperand(engine, ins.Byte(1)), ins.String(2));
  return FigureGroupOrFade(engine, s, ins);
}

StepFlow SceneCommands::FigureOverlay(Engine& engine, ScriptState& s, const Instruction& ins) {
  if (ins.repeat == 0) {
    ShowFigureOverlay(engine, FigureSlotOperand(engine, ins.Byte(1)), ins.String(2));
  }
  return FigureGroupOrFade(engine, s, ins);
}

StepFlow SceneCommands::FigureGroupOrFade(Engine& engine, ScriptState& s,
                                          const Instruction& ins) {
  // The pictures of a group of display commands appear together, under the
  // transition that follows them.
  const uint8_t n = OpcodeAt(s, ins.next);
  // A display command next runs in the same step, so a whole group is built before one capture and
  // fade.
  if (n == kOpFigureMove || n == kOpFigure || n == kOpFigureOverlay || n == kOpBackground ||
      n == kOpEffect) {
    s.position = ins.next;
    return StepFlow::kGoOn;
  }
  Scene* scene = SceneOf(engine);
  // Without a scene there is nothing to fade: the instruction is passed, but the step still ends.
  if (scene == nullptr) {
    s.position = ins.next;
    return StepFlow::kEndStep;
  }
  if (ins.repeat == 0) {
    // The capture is of the last composed frame: everything this frame's
    // commands built shows under the fading capture.
    CaptureToFrontLayer(*scene);
    // The step ends with the position unchanged, so later runs arrive with a repeat count above 0
    // and wait on the fade below.
    if (Layer* layer = scene->GetLayer(kSlotCapture)) {
      StartLayerFadeOut(*layer, kFigureFadeMs, engine.frameTime);
    }
    RequestRedraw(scene->dirty, 0, 0, kVirtualWidth, kVirtualHeight);
    return StepFlow::kEndStep;
  }
  // The fading capture covers the whole screen: every frame of the fade is
  // composed again, not only the one that removes it.
  RequestRedraw(scene->dirty, 0, 0, kVirtualWidth, kVirtualHeight);
  // The fade counts as finished once the capture layer no longer exists.
  bool done = scene->GetLayer(kSlotCapture) == nullptr;
  const bool skip = SkipRequested(engine);
  // With effects off or a skip the capture is dropped at once; a skip also consumes its tap and
  // the two key counts.
  if (!done && (engine.settings.effectUse == 0 || skip)) {
    if (skip) {
      engine.input.tap = 0;
      engine.input.counts[kCountC] = 0;
      engine.input.counts[kCountRight] = 0;
    }
    FreeLayer(*scene, kSlotCapture, true);
    done = true;
  }
  if (done) {
    // The capture image is freed however the layer went.
    FreeImageSlot(scene->images, kSlotCapture);
    s.position = ins.next;
  }
  return StepFlow::kEndStep;
}

void SceneCommands::ShowFigure(Engine& engine, int32_t slot, const char* given) {
  Scene* scene = SceneOf(engine);
  // An empty name leaves the slot as it is; "-" empties both main and overlay.
  if (scene == nullptr || given[0] == 0) return;
  const std::string name = given;
  FigureSlot& f = figures[static_cast<size_t>(slot)];
  if (name == "-") {
    RemoveFigureOverlay(*scene, slot);
    RemoveFigureMain(*scene, slot);
    return;
  }
  // The old main goes before loading, so a picture that fails to load leaves the slot empty.
  RemoveFigureMain(*scene, slot);
  const int32_t index = kSlotFigureMain + slot;
  int32_t trimX = 0, trimY = 0;
  if (!LoadPicture(engine, index, name.c_str(), &trimX, &trimY)) return;
  f.mainTrimX = TrimToVirtual(trimX);
  f.mainTrimY = trimY;
  const Image* image = scene->images.Get(index);
  const int32_t w = image->virtualWidth, h = image->virtualHeight;
  f.tall = h > kTallHeight ? 1 : 0;
  // With trim x 40 and no centre, the anchor x is -40, so the untrimmed left edge falls at baseX;
  // with centre x 200 it is 160.
  const int32_t cx = f.centreX != 0 ? f.centreX - f.mainTrimX : -f.mainTrimX;
  const int32_t cy = f.centreY != 0 ? f.centreY - f.mainTrimY : -f.mainTrimY;
  // A full-screen picture, or one placed without a zoom centre, hangs from
  // its untrimmed corner; the others from their middle.
  const bool fullScreen = w + 2 * f.mainTrimX == kVirtualWidth && h == kVirtualHeight;
  const bool byCorner = fullScreen || f.centreX == 0;
  // Each overlay's depth is one below its own main: slot 0 uses 32 and 31, slot 1 uses 30 and 29.
  Layer* layer = CreateImageLayer(*scene, index, index, 0, 0, w, h, f.baseX + f.centreX,
                                  f.baseY + f.centreY, byCorner ? cx : w / 2,
                                  byCorner ? cy : (f.tall ? cy + kTallOriginDrop : cy),
                                  32 - 2 * slot);
  if (layer != nullptr && f.zoom != 100) SetLayerScale(*layer, f.zoom * 10, f.zoom * 10);
  // An overlay loaded earlier is re-anchored and re-scaled, since the tall mark and the centre may
  // have changed.
  if (f.overlayName[0] != 0) {
    if (Layer* over = scene->GetLayer(kSlotFigureOverlay + slot)) {
      const Image* o = scene->images.Get(kSlotFigureOverlay + slot);
      const int32_t ow = o != nullptr ? o->virtualWidth : 0;
      SetLayerAnchor(*over, ow / 2, f.centreY != 0 ? f.centreY - f.overlayTrimY : -f.overlayTrimY);
      SetLayerPosition(*over, f.baseX + f.centreX, f.baseY + f.centreY);
      SetLayerScale(*over, OverlayScale(f), OverlayScale(f));
    }
  }
  f.shown = 1;
  StringCopyBounded(f.mainName, sizeof f.mainName, name.c_str());
  // The move start returns to the base, so FigureMove starts from where the figure was placed.
  f.currentX = f.baseX;
  f.currentY = f.baseY;
}

void SceneCommands::ShowFigureOverlay(Engine& engine, int32_t slot, const char* given) {
  Scene* scene = SceneOf(engine);
  if (scene == nullptr || given[0] == 0) return;
  const std::string name = given;
  FigureSlot& f = figures[static_cast<size_t>(slot)];
  // Any old overlay is removed first, so "-" or a failed load leaves none.
  RemoveFigureOverlay(*scene, slot);
  if (name == "-") return;
  const int32_t index = kSlotFigureOverlay + slot;
  int32_t trimX = 0, trimY = 0;
  if (!LoadPicture(engine, index, name.c_str(), &trimX, &trimY)) return;
  f.overlayTrimX = TrimToVirtual(trimX);
  f.overlayTrimY = trimY;
  const Image* image = scene->images.Get(index);
  const int32_t w = image->virtualWidth, h = image->virtualHeight;
  // The overlay hangs from its middle and from its untrimmed top at the zoom centre. It uses the
  // tall mark of the slot's last main picture.
  Layer* layer = CreateImageLayer(*scene, index, index, 0, 0, w, h, f.baseX + f.centreX,
                                  f.baseY + f.centreY, w / 2, f.centreY - f.overlayTrimY,
                                  31 - 2 * slot);
  // A tall main picture scales its overlay even at zoom 100.
  if (layer != nullptr && (f.zoom != 100 || f.tall)) {
    SetLayerScale(*layer, OverlayScale(f), OverlayScale(f));
  }
  StringCopyBounded(f.overlayName, sizeof f.overlayName, name.c_str());
}
