// The quick-option panel (mode 30) at the right of the game picture: save,
// load, the system configuration screen, back to the title and close. It
// opens over the page (from the message window's button and the choice
// screen's cancel key) and over the map, alarm and mini-game screens (their
// cancel key), keeps a save thumbnail of the screen it opened over while it
// is open, and shows the in-game date of the running script.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/pack_reader.h"
#include "player/text/font.h"
#include "player/ui/screen_selection.h"

class Engine;
class GameActions;
struct GameData;
struct Scene;

// Items 0..5 of the panel; 7 is the pen outside it, 100 nothing.
enum QuickOptionItem : int32_t {
  kQuickOptionHeading = 0,  // confirming it does nothing
  kQuickOptionSave = 1,
  kQuickOptionLoad = 2,
  kQuickOptionConfig = 3,
  kQuickOptionTitle = 4,
  kQuickOptionClose = 5,
  kQuickOptionItemCount = 6,
  kQuickOptionOutside = 7,
  kQuickOptionNone = 100,
};

// The in-game date of a script, "[MM月DD日]" (Shift-JIS), or "[？月？日]"
// when the scene table gives it none (no row, or month 0).
std::string QuickOptionDate(const GameData& data, const char* script);

// The item's picture and position (layer slot 200 + item, image 200).
ScreenItemLayer QuickOptionItemLayer(int32_t item);

class QuickOptionPanel {
 public:
  QuickOptionPanel(Scene& scene, GameActions& actions)
      : scene_(scene), actions_(actions) {}

  // Takes the save thumbnail from the screen as it is, enters mode 30 over
  // the mode that runs now (hiding the message window) and shows the panel.
  void Open(Engine& engine);
  // One frame of mode 30.
  void Step(Engine& engine);

  int32_t selected() const { return selection_.selected; }
  // The mode the panel returns to.
  int32_t interruptedMode() const { return return_.mode; }

 private:
  void Close(Engine& engine);
  void DrawDate(Engine& engine);
  void FreePictures();

  Scene& scene_;
  GameActions& actions_;
  PackReader pack_;
  GlyphBitmap bitmap_;
  ScreenSelection selection_;
  ScreenReturn return_;
};

// Registers mode 30 and makes the panel the engine's opener of that mode
// (Engine::OpenScreen), which the message window and the choice screen use.
std::shared_ptr<QuickOptionPanel> InstallQuickOptionPanel(Engine& engine, Scene& scene,
                                                          GameActions& actions);
