// The mini-game screen (mode 20): up to four choices over a full-screen
// picture; a choice opens a panel with one or two option cards and a back
// button; a card fades to black and loads the scene of the variant, the
// choice and the card. Visits are counted in the scene variables, a choice
// once visited is not offered again, and the third entry loads the variant's
// closing scene at once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "common/pack_reader.h"
#include "player/ui/screen_selection.h"

class Engine;
class GameActions;
struct Scene;

constexpr int32_t kMiniGameNone = 100;
constexpr int32_t kMiniGameChoiceCount = 4;
constexpr int32_t kMiniGameMusic = 32;
constexpr uint32_t kMiniGameFadeMs = 1000;

// Scene variables of the screen, bank 8.
constexpr uint16_t kCellMiniGameVisits = 8 * 256 + 5;
constexpr uint16_t kCellMiniGameChoice1 = 8 * 256 + 6;
constexpr uint16_t kCellMiniGameChoice2 = 8 * 256 + 7;
constexpr uint16_t kCellMiniGameChoice3A = 8 * 256 + 8;
constexpr uint16_t kCellMiniGameChoice3B = 8 * 256 + 9;
constexpr uint16_t kCellMiniGameChoice0 = 8 * 256 + 11;

// Sub-states of mode 20.
enum MiniGameState : int32_t {
  kMiniGameBuild = 0,
  kMiniGameChoose = 2,
  kMiniGameOptions = 3,
  kMiniGameFade = 4,
  kMiniGameLeave = 5,
};

// Layers of the screen.
constexpr int32_t kMiniGameFadeLayer = 0;
constexpr int32_t kMiniGameBackgroundLayer = 10;
constexpr int32_t kMiniGameFirstButtonLayer = 11;  // choices 0..3 on 11..14
constexpr int32_t kMiniGamePanelLayer = 11;
constexpr int32_t kMiniGameBackLayer = 12;
constexpr int32_t kMiniGameCardLayer = 13;  // 13, and 14 for the second card
constexpr int32_t kMiniGameCardHighlightLayer = 15;

// Choice i's button (its layer, normal and highlighted source, position).
ScreenItemLayer MiniGameButton(int32_t choice);

class MiniGameScreen {
 public:
  MiniGameScreen(Scene& scene, GameActions& actions)
      : scene_(scene), actions_(actions) {}

  // One frame of mode 20.
  void Step(Engine& engine);

  // The highlighted choice (sub-state 2) or entry (sub-state 3: the cards,
  // then the back button), or kMiniGameNone.
  int32_t highlighted() const { return selection_.selected; }
  bool available(int32_t choice) const { return available_[static_cast<size_t>(choice)]; }
  // The cards shown for the chosen choice (1 or 2) and the first card's
  // option: 0 for A, 1 for B.
  int32_t cardCount() const { return cards_; }
  int32_t firstCardOption() const { return firstOption_; }

 private:
  void Build(Engine& engine);
  void ShowButtons();
  void Choose(Engine& engine);
  void OpenOptions(int32_t choice);
  void Options(Engine& engine);
  void HighlightOption(int32_t old, int32_t now);
  void Fade(Engine& engine);
  void Leave(Engine& engine);
  int32_t StepChoice(int32_t from, int32_t direction) const;
  ScreenBox CardBox(int32_t card) const;

  Scene& scene_;
  GameActions& actions_;
  PackReader pack_;
  ScreenSelection selection_;
  int32_t variant_ = 0;
  std::array<int32_t, 5> done_{};
  std::array<bool, kMiniGameChoiceCount> available_{};
  int32_t choice_ = 0;
  int32_t cards_ = 1;
  int32_t firstOption_ = 0;
  int32_t card_ = 0;
  uint32_t fadeStart_ = 0;
};
