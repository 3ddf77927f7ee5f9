// The title screen (mode 0): the logo once after start, then the animated
// title picture of the variant the reader's progress earned, the start prompt
// and the picture menu that leaves to a new game (three first scenarios), the
// load screen, the gallery of event pictures, the system configuration
// screen or the exit question.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/pack_reader.h"
#include "player/core/game_mode.h"
#include "player/ui/screen_selection.h"

class Engine;
class GameActions;
struct Scene;
struct ScriptVariables;

constexpr int32_t kTitleLogoState = 0;
constexpr int32_t kTitleMenuState = 12;


// Questions of the yes/no dialog.
constexpr int32_t kQuestionTitle = 1;
constexpr int32_t kQuestionExit = 10;
constexpr int32_t kQuestionSave = 120;
constexpr int32_t kQuestionLoad = 125;

// The variant (0..3) and the menu layout (0 or 2) earned by the global
// variables of bank 50; a nonzero override replaces the variant by
// (override - 1) mod 3 and leaves the layout.
struct TitleVariantChoice {
  int32_t variant = 0;
  int32_t layout = 0;
};
TitleVariantChoice ChooseTitleVariant(const ScriptVariables& variables, int32_t override);

// Menu items of a layout: the three first items, then for layout 2 the second
// and third scenario, then exit.
constexpr int32_t kTitleItemNone = 100;
int32_t TitleItemCount(int32_t layout);
// The item's layer (layer slot 15 + index), pictures from image 12.
ScreenItemLayer TitleItemLayer(int32_t layout, int32_t index);
// The item's pen box (not always the picture's size).
ScreenBox TitleItemBox(int32_t layout, int32_t index);

class TitleScreen {
 public:
  TitleScreen(Scene& scene, GameActions& actions) : scene_(scene), actions_(actions) {}

  // One frame of mode 0.
  void Step(Engine& engine);

  // Nothing in the player sets it; 0 leaves the computed variant.
  int32_t variantOverride = 0;

  const TitleVariantChoice& choice() const { return choice_; }
  int32_t selected() const { return selection_.selected; }

 private:
  void Next(Engine& engine, int32_t subState);
  bool Load(Engine& engine, int32_t slot, const std::string& name);
  void BuildItems();
  void Menu(Engine& engine);
  void Activate(Engine& engine, int32_t item);
  void LeaveForGame(Engine& engine, int32_t voice);
  // The system voice of the mascot chosen by MASCOT_VOICE.
  void Voice(Engine& engine, int32_t number);

  Scene& scene_;
  GameActions& actions_;
  PackReader pack_;
  uint32_t stepTime_ = 0;
  TitleVariantChoice choice_;
  int32_t scenario_ = 0;  // 0..2, the new game being started
  ScreenSelection selection_;
};

// The title over the player's scene, registered as mode 0; the mode handler
// keeps it alive, and so may the caller.
std::shared_ptr<TitleScreen> InstallTitleScreen(Engine& engine, Scene& scene, GameActions& actions);
