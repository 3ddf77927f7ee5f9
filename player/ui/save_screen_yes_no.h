// The yes/no dialog (mode 35) the game asks before returning to the title,
// quitting, saving and loading, and the two leave transitions it starts:
// mode 63 back to the title and mode 62 into a loaded game.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "common/pack_reader.h"
#include "player/core/game_mode.h"
#include "player/text/font.h"
#include "player/ui/screen_selection.h"

class Engine;
class SoundManager;
struct Scene;

constexpr int32_t kYesNoNone = 100;
constexpr int32_t kYes = 0;
constexpr int32_t kNo = 1;

// The question's text (Shift-JIS), or nullptr for a question the dialog does
// not have.
const char* YesNoQuestionText(int32_t question);

struct YesNoServices {
  // Question 120: saves into the chosen index and rebuilds the save page.
  std::function<void(Engine&)> save;
  // Question 125, in mode 62 after the transition: loads the chosen save.
  std::function<void(Engine&)> load;
  // A running weather keeps moving behind the dialog.
  std::function<void(Engine&)> stepWeather;
  // Question 1, in mode 63: the interpreter's ReturnToTitle when empty.
  std::function<void(Engine&)> returnToTitle;
};

class YesNoDialog {
 public:
  YesNoDialog(Scene& scene, SoundManager* sound, YesNoServices services)
      : scene_(scene), sound_(sound), services_(std::move(services)) {}

  // Enters mode 35 with the question over whatever mode runs now.
  void Ask(Engine& engine, int32_t question);
  void Step(Engine& engine);             // mode 35
  void LeaveStep(Engine& engine);        // modes 62 and 63

  int32_t question() const { return question_; }
  int32_t selected() const { return selection_.selected; }
  YesNoServices& services() { return services_; }

 private:
  void Close(Engine& engine);
  void ClearAndShatter(Engine& engine, int32_t kind);

  Scene& scene_;
  SoundManager* sound_;
  YesNoServices services_;
  PackReader pack_;
  GlyphBitmap bitmap_;
  ScreenSelection selection_;
  ScreenReturn return_;
  int32_t question_ = 0;
};

// Registers modes 35, 62 and 63.
std::shared_ptr<YesNoDialog> InstallYesNoDialog(Engine& engine, Scene& scene, SoundManager* sound);
