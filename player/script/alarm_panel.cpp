/*
 * Builds the alarm panel layer and its three buttons from one picture in the alarm panel's image
 * slot. Each button's plain and highlighted images sit at x 393 and x 617 of that picture, one
 * 40-row band per button index.
 */
#include "player/script/alarm_panel.h"

#include "player/scene/layer.h"
#include "player/scene/scene.h"
#include "player/script/scene_commands.h"

namespace {

constexpr int32_t kPanelX = 392, kPanelY = 232, kPanelW = 392, kPanelH = 320, kPanelPriority = 32;
constexpr int32_t kButtonW = 224, kButtonH = 40, kButtonPriority = 24;
constexpr int32_t kButtonSourceX = 393, kButtonHighlightX = 617, kButtonX = 528;
constexpr int32_t kButtonY[kAlarmButtonCount] = {324, 396, 464};

}  // namespace

ScreenItemLayer AlarmButton(int32_t index) {
  // Source rows step by kButtonH, so button 2 reads rows 80-119. index must be 0..2, since
  // kButtonY holds three entries.
  return {kAlarmButtonLayer + index, kSlotAlarmPanel, kButtonSourceX, kButtonH * index, kButtonW,
          kButtonH, kButtonHighlightX, kButtonH * index, kButtonX, kButtonY[index],
          kButtonPriority};
}

void ShowAlarmPanel(Scene& scene) {
  CreateImageLayer(scene, kAlarmPanelLayer, kSlotAlarmPanel, 0, 0, kPanelW, kPanelH, kPanelX,
                   kPanelY, 0, 0, kPanelPriority);
  for (int32_t i = 0; i < kAlarmButtonCount; ++i) ShowItemLayer(scene, AlarmButton(i), false);
}

