// A headless engine with the popup menu built over it, for the menu's tests:
// the whole tree, a panel to draw on, the status fixed so that renders
// repeat, and a fresh home folder with an empty save folder.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/core/test_engine.h"
#include "common/host_path.h"
#include "player/core/engine.h"
#include "player/platform/headless/headless_platform.h"
#include "player/ui/menu_commands.h"
#include "ui/menu_actions.h"
#include "player/ui/popup_menu.h"
#include "player/game/running_game.h"
#include "player/persist/file_persistence.h"
#include "core/inert_hooks.h"

class TempHome {
 public:
  TempHome() {
    // mkdtemp replaces the trailing XXXXXX in place, hence the writable buffer from
    // pattern.data().
    std::string pattern = (std::filesystem::temp_directory_path() / "velvin-ui-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    // With a trailing slash the home, its data/save folder and any file name join by plain
    // concatenation.
    path_ += '/';
    std::filesystem::create_directories(path_ + "data/save");
  }
  ~TempHome() {
    std::error_code ec;
    // The error_code form of remove_all keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string saveFolder() const { return path_ + "data/save/"; }

 private:
  std::string path_;
};

inline PlatformOptions OptionsFor(const std::string& home) {
  PlatformOptions options;
  options.home = home;
  return options;
}

// Fixed figures make the status text and rendered pictures repeat between runs; 512ull << 20 bytes
// is shown as 512MB and 2048ull << 20 as 2048MB.
inline MenuStatusInfo FixedStatus() {
  MenuStatusInfo s;
  s.time.year = 2026;
  s.time.month = 3;
  s.time.day = 7;
  s.time.hour = 9;
  s.time.minute = 5;
  s.batteryPercent = 100;
  s.freeMemoryBytes = 512ull << 20;
  s.memoryLoad = 37;
  s.freeStorageBytes = 2048ull << 20;
  s.oggVersion = "1.0 (built by the tests)";
  s.outputRate = 44100;
  return s;
}

// A base class listed before TestEngine, so its TempHome exists when TestEngine's constructor
// reads home.path().
struct MenuHome {
  TempHome home;
};

struct MenuHarness : MenuHome, TestEngine {
  std::unique_ptr<PopupMenu> menu;
  DisplayProperties display;
  MenuActions actions;
  std::vector<std::string> statusMessages;

  MenuHarness() : TestEngine(EngineParts{}, OptionsFor(home.path())) {
    engine.paths.saveFolder = home.saveFolder();
    FrameBufferInfo info;
    platform.OpenDisplay();
    platform.QueryFrameBuffer(&info);
    // The display properties are kept in the harness too, because Open passes them to the menu at
    // every opening.
    ReadDisplayProperties(info, &display);
    engine.presenter->display = display;
    // Two fonts in the list; the first is the current one.
    engine.fontList->foundCount = 2;
    std::snprintf(engine.fontList->found[0], kFontNameCapacity, "%s", "IPAGothic");
    std::snprintf(engine.fontList->found[1], kFontNameCapacity, "%s", "DejaVu Sans Mono");
    menu = std::make_unique<PopupMenu>(platform.Fonts());
    // The tree is built after the font list is filled, so the font items take those two names.
    BuildMenuTree(*menu, *engine.fontList, BuiltInGameData());
    RefreshSaveItems(*menu, engine.paths.saveFolder);
    // The save submenu starts disabled, as with no game running.
    EnableSaveMenus(*menu, false);
  }

  bool Open() { return menu->Open(display, FixedStatus()); }
  // Status messages from a command are collected in order, so a test can check that nothing was
  // shown.
  void Command(int32_t id) {
    HandleMenuCommand(engine, *menu, actions, id,
                      [this](const std::string& s) { statusMessages.push_back(s); });
  }
  // The root's item whose label is the UTF-8 text, -1 when absent.
  int32_t RootIndex(const char* utf8) const {
    // Menu labels are stored in Shift JIS, so the UTF-8 label is converted before the comparison.
    const std::string sjis = Utf8ToSjis(utf8);
    for (int32_t i = 0; i < menu->root()->count; ++i) {
      if (menu->root()->items[i].text == sjis) return i;
    }
    return -1;
  }
  uint32_t Flags(int32_t id) const {
    // An identifier with no item gives flags 0, so Ticked and Enabled are both false for it.
    const MenuItem* item = menu->ItemById(id);
    return item != nullptr ? item->flags : 0;
  }
  bool Ticked(int32_t id) const { return (Flags(id) & kMenuTicked) != 0; }
  bool Enabled(int32_t id) const { return (Flags(id) & kMenuEnabled) != 0; }
};

// FNV-1a over the upright picture.
inline uint64_t PictureHash(const std::vector<uint16_t>& pixels) {
  uint64_t h = 1469598103934665603ull;
  for (uint16_t p : pixels) {
    // Each pixel is hashed as two bytes, low byte first, so equal pictures give equal hashes on
    // any host.
    h = (h ^ (p & 0xFF)) * 1099511628211ull;
    h = (h ^ (p >> 8)) * 1099511628211ull;
  }
  return h;
}
