/*
 * Runs mode 15 one frame at a time. The start state resets the selection. The choose state moves
 * the highlight by keys or pen and acts on confirm or cancel. The fade state darkens a black layer
 * for one second, then frees the panel's layers and image and stops the music. The leave state
 * hands control back to the script. Highlighting a button also shows its description, cut from the
 * alarm panel image.
 */
#include "player/ui/alarm_screen.h"

#include <algorithm>

#include "player/core/engine.h"
#include "player/core/input.h"
#include "player/imaging/image_slots.h"
#include "player/persist/configuration.h"
#include "player/scene/layer.h"
#include "player/scene/scene.h"
#include "player/script/alarm_panel.h"
#include "player/script/interpreter.h"
#include "player/script/scene_commands.h"
#include "player/ui/game_actions.h"

namespace {

constexpr int32_t kDescriptionPriority = 28;

struct Description {
  int32_t srcX, srcY, width, height, x, y;
};
// Each entry is the source rectangle in the panel image, followed by its on-screen position, by
// button index.
constexpr Description kDescriptions[kAlarmButtonCount] = {{393, 120, 271, 184, 252, 156},
                                                          {665, 120, 287, 160, 239, 259},
                                                          {953, 120, 287, 143, 237, 353}};
constexpr const char* kLabels[kAlarmButtonCount] = {"fast", "normal", "slow"};

}  // namespace

// The index is not checked and must lie in 0..kAlarmButtonCount-1.
const char* AlarmLabel(int32_t index) { return kLabels[index]; }

void AlarmScreen::Step(Engine& engine) {
  switch (engine.subState) {
    case kAlarmStart:
      selection_.Reset(kAlarmNone);
      engine.subState = kAlarmChoose;
      break;
    case kAlarmChoose:
      Choose(engine);
      break;
    case kAlarmFade:
      Fade(engine);
      break;
    case kAlarmLeave:
      engine.mode = kModeScript;
      engine.subState = 0;
      break;
    default:
      break;
  }
}

void AlarmScreen::Highlight(int32_t old, int32_t now) {
  // The old description is freed before the new one is created in the same layer slot.
  if (old != kAlarmNone) {
    HighlightItemLayer(scene_, AlarmButton(old), false);
    FreeLayer(scene_, kAlarmDescriptionLayer, true);
  }
  if (now != kAlarmNone) {
    HighlightItemLayer(scene_, AlarmButton(now), true);
    const Description& d = kDescriptions[now];
    CreateImageLayer(scene_, kAlarmDescriptionLayer, kSlotAlarmPanel, d.srcX, d.srcY, d.width,
                     d.height, d.x, d.y, 0, 0, kDescriptionPriority);
  }
}

void AlarmScreen::Choose(Engine& engine) {
  SelectionRules rules;
  rules.none = kAlarmNone;
  rules.up = [](int32_t s) { return StepBack(s, kAlarmNone, 0, kAlarmButtonCount - 1); };
  rules.down = [](int32_t s) { return StepForward(s, kAlarmNone, kAlarmButtonCount, 0); };
  // The pen selects the first button whose box it hits, or none.
  rules.pen = [](const Engine& e) {
    for (int32_t i = 0; i < kAlarmButtonCount; ++i) {
      if (PenHit(e, BoxOf(AlarmButton(i)))) return i;
    }
    return kAlarmNone;
  };
  const ScreenAction action = selection_.Step(engine, rules);
  if (selection_.Changed()) Highlight(selection_.previous, selection_.selected);
  // Cancel opens the quick-option panel and leaves the sub-state unchanged.
  if (action == ScreenAction::kCancel) {
    actions_.OpenQuickOptions(engine);
    return;
  }
  if (action != ScreenAction::kConfirm) return;
  // A script without the label stops the scene and returns to the title.
  if (!JumpToLabel(engine, kLabels[selection_.selected], "The alarm screen")) return;
  // The black layer starts fully transparent, and Fade raises its alpha from the time stored here.
  CreateColorLayer(scene_, kAlarmFadeLayer, 0, 0, 800, 600, 0x000000, 0);
  if (Layer* black = scene_.GetLayer(kAlarmFadeLayer)) SetLayerAlpha(*black, 0);
  fadeStart_ = engine.frameTime;
  engine.subState = kAlarmFade;
}

void AlarmScreen::Fade(Engine& engine) {
  // The unsigned difference stays right across a wrap of frameTime; 500 ms in gives an alpha of
  // 500*256/1000 = 128.
  const uint32_t t = engine.frameTime - fadeStart_;
  if (t < kAlarmFadeMs) {
    if (Layer* black = scene_.GetLayer(kAlarmFadeLayer)) {
      SetLayerAlpha(*black, std::min<int32_t>(256, static_cast<int32_t>(t * 256 / kAlarmFadeMs)));
    }
    return;
  }
  actions_.ClearScene(engine);
  FreeLayer(scene_, kAlarmFadeLayer, true);
  // Frees every layer from the panel layer through the description layer.
  for (int32_t layer = kAlarmPanelLayer; layer <= kAlarmDescriptionLayer; ++layer) {
    FreeLayer(scene_, layer, true);
  }
  FreeImageSlot(scene_.images, kSlotAlarmPanel);
  actions_.StopMusic(engine);
  engine.subState = kAlarmLeave;
}
