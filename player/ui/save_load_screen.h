// The save and load screens (mode 60): ten pages of five rows, each row with
// the icon, scene title and time of its save and, while highlighted, its
// thumbnail and in-game date; and the icon panel (mode 61) where a save picks
// the character icon it will carry before the yes/no dialog asks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/pack_reader.h"
#include "player/core/game_mode.h"
#include "player/text/font.h"
#include "player/ui/screen_selection.h"

class Engine;
class GameActions;
class YesNoDialog;
struct Scene;


// Screen kinds.
constexpr int32_t kSaveScreen = 0;
constexpr int32_t kLoadScreen = 1;

constexpr int32_t kSaveLoadPageCount = 10;
constexpr int32_t kSaveLoadRowCount = 5;
// Selections besides the rows 0..4.
constexpr int32_t kSaveLoadPrevious = 5;
constexpr int32_t kSaveLoadNext = 6;
constexpr int32_t kSaveLoadBack = 7;
constexpr int32_t kSaveLoadNone = 100;
// The icon panel: icons 0..15, 16 outside the panel.
constexpr int32_t kIconCount = 16;
constexpr int32_t kIconOutside = 16;

// Where the rows of page 0 on the load screen come from: the newest quick
// save and the newest of the popup menu's fifteen saves.
struct NewestSaves {
  int32_t quick = -1;     // save index 500..502, or -1
  int32_t ordinary = -1;  // save index 0..14, or -1
};
NewestSaves FindNewestSaves(const std::string& saveFolder);

// The save index a row stands for: page * 5 + row - 2, on page 0 of the load
// screen rows 0 and 1 the newest saves; -1 where a row has none (page 0 rows
// 0 and 1 of the save screen, or no such save).
int32_t SaveIndexOfRow(int32_t kind, int32_t page, int32_t row, const NewestSaves& newest);

// Navigation of the save screen over its selectable rows (2..4 on page 0).
int32_t SaveScreenUp(int32_t page, int32_t selected);
int32_t SaveScreenDown(int32_t page, int32_t selected);
// Navigation of the load screen over the rows that hold a save (bit i of
// used for row i) and the three buttons.
int32_t LoadScreenUp(uint32_t used, int32_t selected);
int32_t LoadScreenDown(uint32_t used, int32_t selected);

class SaveLoadScreen {
 public:
  SaveLoadScreen(Scene& scene, GameActions& actions)
      : scene_(scene), actions_(actions) {}

  // Enters mode 60 over whatever mode runs now, on page 0 with no selection.
  void Open(Engine& engine, int32_t kind);
  // Rebuilds every layer and text of the page.
  void BuildPage(Engine& engine, int32_t page);
  void Step(Engine& engine);      // mode 60
  void IconStep(Engine& engine);  // mode 61

  // The yes/no dialog's actions: question 120 saves into the chosen index
  // and rebuilds the page; question 125 (in mode 62) loads the chosen save.
  void SaveChosen(Engine& engine);
  void LoadChosen(Engine& engine);

  bool open() const { return open_; }
  int32_t kind() const { return kind_; }
  int32_t page() const { return page_; }
  int32_t selected() const { return selection_.selected; }
  int32_t iconSelected() const { return icons_.selected; }
  uint32_t usedRows() const { return used_; }
  int32_t chosenIndex() const { return chosenIndex_; }

 private:
  void ClearPage();
  void Close(Engine& engine);
  void Highlight(Engine& engine, int32_t item, bool on);
  ScreenItemLayer ItemLayer(int32_t item) const;
  int32_t RowStyle(int32_t row) const;
  bool Selectable(int32_t row) const;
  void OpenIcons(Engine& engine);
  void CloseIcons(Engine& engine);
  bool LoadPicture(Engine& engine, int32_t slot, const char* name);

  Scene& scene_;
  GameActions& actions_;
  PackReader pack_;
  GlyphBitmap bitmap_;
  ScreenSelection selection_;
  ScreenSelection icons_;
  ScreenReturn return_;
  bool open_ = false;
  bool madeThumbnail_ = false;
  int32_t kind_ = kSaveScreen;
  int32_t page_ = 0;
  uint32_t used_ = 0;
  NewestSaves newest_;
  int32_t chosenIndex_ = -1;
};

// Registers modes 60 and 61. The title's load item and the quick-option
// panel open the screens through the returned object: Open(engine,
// kSaveScreen or kLoadScreen); the dialog's yes reaches SaveChosen and
// LoadChosen through the game's actions.
std::shared_ptr<SaveLoadScreen> InstallSaveLoadScreen(Engine& engine, Scene& scene,
                                                      GameActions& actions);
