// The alarm screen (mode 15): the panel a day's end builds with its three
// buttons, each showing its description when highlighted; the button
// confirmed fades the picture to black and the script resumes at its label,
// "fast", "normal" or "slow".
#pragma once

#include <cstdint>
#include <memory>

#include "player/script/alarm_panel.h"
#include "player/ui/screen_selection.h"

class Engine;
class GameActions;
struct Scene;

constexpr int32_t kAlarmNone = 100;
constexpr int32_t kAlarmDescriptionLayer = 14;
constexpr int32_t kAlarmFadeLayer = 0;
constexpr uint32_t kAlarmFadeMs = 1000;

// Sub-states of mode 15.
enum AlarmState : int32_t { kAlarmStart = 0, kAlarmChoose = 1, kAlarmFade = 3, kAlarmLeave = 4 };

// The label the script resumes at for button i.
const char* AlarmLabel(int32_t index);

class AlarmScreen {
 public:
  AlarmScreen(Scene& scene, GameActions& actions)
      : scene_(scene), actions_(actions) {}

  // One frame of mode 15.
  void Step(Engine& engine);

  int32_t selected() const { return selection_.selected; }

 private:
  void Choose(Engine& engine);
  void Highlight(int32_t old, int32_t now);
  void Fade(Engine& engine);

  Scene& scene_;
  GameActions& actions_;
  ScreenSelection selection_;
  uint32_t fadeStart_ = 0;
};
