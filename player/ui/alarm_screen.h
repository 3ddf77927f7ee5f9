// The alarm screen (mode 15): the panel a day's end builds with its three
// buttons, each showing its description when highlighted; the button
// confirmed fades the picture to black and the script resumes at its label,
// "fast", "normal" or "slow".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "player/script/alarm_panel.h"
#include "player/ui/screen_selection.h"

class Engine;
struct Scene;

constexpr int32_t kAlarmNone = 100;
constexpr int32_t kAlarmDescriptionLayer = 14;
constexpr int32_t kAlarmFadeLayer = 0;
constexpr uint32_t kAlarmFadeMs = 1000;

// Sub-states of mode 15.
enum AlarmState : int32_t { kAlarmStart = 0, kAlarmChoose = 1, kAlarmFade = 3, kAlarmLeave = 4 };

// The label the script resumes at for button i.
const char* AlarmLabel(int32_t index);

// What the screen reaches outside itself; an empty service does nothing.
struct AlarmServices {
  // The quick-option panel over this screen (the cancel key).
  std::function<void(Engine&)> openQuickOptions;
  // The script's ClearScene: figures and background.
  std::function<void(Engine&)> clearScene;
  // The music channel stopped, the current track -1 and its loop flag 0.
  std::function<void(Engine&)> stopMusic;
};

class AlarmScreen {
 public:
  AlarmScreen(Scene& scene, AlarmServices services)
      : scene_(scene), services_(std::move(services)) {}

  // One frame of mode 15.
  void Step(Engine& engine);

  int32_t selected() const { return selection_.selected; }
  AlarmServices& services() { return services_; }

 private:
  void Choose(Engine& engine);
  void Highlight(int32_t old, int32_t now);
  void Fade(Engine& engine);

  Scene& scene_;
  AlarmServices services_;
  ScreenSelection selection_;
  uint32_t fadeStart_ = 0;
};
