// The choice screen: up to four plates over the page, a highlight moved by
// the keys or a first tap, and a choice made by a second tap on the same
// option or a confirm key.
#include <algorithm>
#include <string>

#include "common/sjis_string.h"
#include "player/core/engine.h"
#include "player/core/input.h"
#include "player/imaging/image_slots.h"
#include "player/imaging/screen_units.h"
#include "player/scene/scene.h"
#include "player/script/interpreter.h"
#include "player/script/scene_commands.h"
#include "player/text/font.h"
#include "player/text/message_window.h"
#include "player/text/message_window_services.h"

namespace {

constexpr int32_t kChoiceTextSlot = 254;
constexpr int32_t kWindowSheetSlot = 255;
constexpr int32_t kPlateLayer = 480;  // + 2 i; the text layer is one above
constexpr int32_t kHighlightLayer = 489;
constexpr int32_t kPlateW = 480, kPlateH = 40;
constexpr int32_t kPlateSourceY = 378, kHighlightSourceY = 458;
constexpr int32_t kTextSize = 28, kTextLine = 32, kTextDx = 48, kTextDy = 6;
constexpr int32_t kChoiceLeft = 160, kChoiceSpacing = 56;

}  // namespace

// Three options sit at y 180, 236 and 292, and a fourth at 348; one or two options start at y 224.
ChoiceLayout ChoiceLayoutFor(int32_t count) {
  // Two options and fewer share the two-option layout; four continue the
  // three-option layout, the fourth plate one spacing below the third.
  return {kChoiceLeft, count <= 2 ? 224 : 180, kChoiceSpacing};
}

// The old highlight is freed first, so each call replaces it. kChoiceNone or any index outside
// 0..count-1 leaves no highlight.
void SceneCommands::SetChoiceHighlight(Scene& scene, const ChoiceState& c, int32_t selected) {
  FreeLayer(scene, kHighlightLayer, true);
  if (selected < 0 || selected >= c.count) return;
  CreateImageLayer(scene, kHighlightLayer, kWindowSheetSlot, 0, kHighlightSourceY, kPlateW,
                   kPlateH, c.left, c.top + selected * c.spacing, 0, 0, 10);
}

// All 2 * kChoiceOptionMax plate and text layers are freed, whatever the count was, along with the
// choice text picture.
void SceneCommands::RemoveChoiceScreen(Scene& scene) {
  for (int32_t i = 0; i < 2 * kChoiceOptionMax; ++i) FreeLayer(scene, kPlateLayer + i, true);
  FreeLayer(scene, kHighlightLayer, true);
  FreeImageSlot(scene.images, kChoiceTextSlot);
}

void SceneCommands::BuildChoiceScreen(Engine& engine, ScriptState& s, Scene& scene) {
  ChoiceState& c = s.choice;
  // Counts outside 1..3 are only reported, and the screen is built anyway. With 0, the loop builds
  // no plate.
  if (c.count < 1 || c.count > 3) {
    ScriptNotice(engine, "a choice of " + std::to_string(c.count) +
                             " options is laid out like " + (c.count < 1 ? "two" : "three"));
  }
  const ChoiceLayout layout = ChoiceLayoutFor(c.count);
  c.left = layout.left;
  c.top = layout.top;
  c.spacing = layout.spacing;
  CreateImageSlot(scene.images, kChoiceTextSlot, 800, 240, true, engine.errorFlags);
  Image* picture = scene.images.Get(kChoiceTextSlot);
  MessageWindow* w = engine.messageWindow;
  // Antialias levels are clamped to 0..3, giving a drawing factor of 1 to 4.
  const int32_t factor = std::clamp(engine.settings.antialiasLevel, 0, 3) + 1;
  for (int32_t i = 0; i < c.count; ++i) {
    const int32_t y = c.top + i * c.spacing;
    if (Layer* plate = CreateImageLayer(scene, kPlateLayer + 2 * i, kWindowSheetSlot, 0,
                                        kPlateSourceY, kPlateW, kPlateH, c.left, y, 0, 0, 12)) {
      SetLayerAlpha(*plate, 128);
    }
    if (picture != nullptr && picture->HasPixels() && w != nullptr && w->font != nullptr &&
        w->bitmap != nullptr) {
      DrawTextIntoImage(*w->font, *w->bitmap, *picture, c.texts[i], kTextSize, 0, 0xFFFFFF, 0,
                        kTextLine * i, factor, engine.settings.messageSadow != 0);
    }
    // Each two bytes of the text count as one 28-pixel character, so a 10-byte text shows 140
    // pixels of its row.
    const int32_t width = static_cast<int32_t>(StringLength(c.texts[i]) / 2) * kTextSize;
    CreateImageLayer(scene, kPlateLayer + 2 * i + 1, kChoiceTextSlot, 0, kTextLine * i, width,
                     kTextSize, c.left + kTextDx, y + kTextDy, 0, 0, 11);
  }
  if (w != nullptr) RedrawLastMessage(*w, c.lastSpeaker, c.lastText);
  // No option is highlighted until a key or tap picks one.
  c.selected = kChoiceNone;
}

// Returns kChoiceNone while waiting and the chosen index once chosen. It returns 0 when there are
// no options. The first call only builds the screen.
int32_t SceneCommands::RunChoiceScreen(Engine& engine, ScriptState& s, bool first) {
  Scene* scene = SceneOf(engine);
  ChoiceState& c = s.choice;
  if (scene == nullptr || c.count < 1) return c.count < 1 ? 0 : kChoiceNone;
  if (first) {
    BuildChoiceScreen(engine, s, *scene);
    return kChoiceNone;
  }
  InputState& in = engine.input;
  // Opening the quick options takes the whole frame, and no choice input is read.
  if (in.counts[kCountA] == 1) {
    if (MessageWindow* w = engine.messageWindow) w->services->OpenQuickOptions(engine);
    return kChoiceNone;
  }
  const int32_t old = c.selected;
  int32_t now = old;
  // Up from no selection or from 0 wraps to the last option. Down from no selection starts at 0
  // and wraps by modulo: with 3 options, 2 goes to 0.
  if (in.counts[kCountUp] == 1) {
    now = (old == kChoiceNone || old == 0) ? c.count - 1 : old - 1;
  } else if (in.counts[kCountDown] == 1) {
    now = old == kChoiceNone ? 0 : (old + 1) % c.count;
  } else if (in.tap) {
    now = kChoiceNone;
    for (int32_t i = 0; i < c.count; ++i) {
      if (TapInRect(engine, c.left, c.top + i * c.spacing, kPlateW, kPlateH)) now = i;
    }
  }
  if (now != old) {
    c.selected = now;
    SetChoiceHighlight(*scene, c, now);
  }
  // Confirm inputs are cleared, so they cannot act again on the next frame.
  const bool confirm = in.tap || in.counts[kCountC] == 1 || in.counts[kCountRight] == 1;
  if (!confirm) return kChoiceNone;
  in.tap = 0;
  in.counts[kCountC] = 0;
  in.counts[kCountRight] = 0;
  // A tap that moved the highlight only selects. A second tap on the same plate, or a confirm key
  // on a highlighted option, makes the choice. Confirming with nothing highlighted does nothing.
  if (now != old || now == kChoiceNone) return kChoiceNone;
  RemoveChoiceScreen(*scene);
  c.active = 0;
  if (MessageWindow* w = engine.messageWindow) ClearMessage(*w);
  return now;
}

// The snapshot is taken before the screen is built, and ChoiceShown is called after it. After a
// jump the step ends, or is left at once when the state has no stream.
StepFlow SceneCommands::ChoiceShow(Engine& engine, ScriptState& s, const Instruction& ins) {
  const bool first = ins.repeat == 0;
  if (first) connections_.TakeSnapshot(engine);
  const int32_t chosen = RunChoiceScreen(engine, s, first);
  if (first && s.choice.count >= 1) connections_.ChoiceShown(engine, s.choice);
  if (chosen != kChoiceNone) {
    JumpToLabel(engine, s.choice.labels[chosen], "A choice");
    return s.stream ? StepFlow::kEndStep : StepFlow::kLeaveNow;
  }
  return StepFlow::kEndStep;
}
