// The yes/no dialog (mode 35) the game asks before returning to the title,
// quitting, saving and loading, and the two leave transitions it starts:
// mode 63 back to the title and mode 62 into a loaded game.
#pragma once

#include <cstdint>
#include <memory>

#include "common/pack_reader.h"
#include "player/core/game_mode.h"
#include "player/text/font.h"
#include "player/ui/screen_selection.h"

class Engine;
class GameActions;
class SoundManager;
struct Scene;

constexpr int32_t kYesNoNone = 100;
constexpr int32_t kYes = 0;
constexpr int32_t kNo = 1;

// The question's text (Shift-JIS), or nullptr for a question the dialog does
// not have.
const char* YesNoQuestionText(int32_t question);

class YesNoDialog {
 public:
  YesNoDialog(Scene& scene, SoundManager* sound, GameActions& actions)
      : scene_(scene), sound_(sound), actions_(actions) {}

  // Enters mode 35 with the question over whatever mode runs now.
  void Ask(Engine& engine, int32_t question);
  void Step(Engine& engine);             // mode 35
  void LeaveStep(Engine& engine);        // modes 62 and 63

  int32_t question() const { return question_; }
  int32_t selected() const { return selection_.selected; }

 private:
  void Close(Engine& engine);
  void ClearAndShatter(Engine& engine, int32_t kind);

  Scene& scene_;
  SoundManager* sound_;
  GameActions& actions_;
  PackReader pack_;
  GlyphBitmap bitmap_;
  ScreenSelection selection_;
  ScreenReturn return_;
  int32_t question_ = 0;
};

// Registers modes 35, 62 and 63.
std::shared_ptr<YesNoDialog> InstallYesNoDialog(Engine& engine, Scene& scene, SoundManager* sound,
                                                GameActions& actions);
