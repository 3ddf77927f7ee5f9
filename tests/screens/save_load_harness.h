// A game in the whole headless player with the save and load screens wired as
// the player wires them: a pack of the screens' pictures, one background and
// two small scenarios, the script player, the saves, the title, the yes/no
// dialog and the save and load screens. Runs share a home folder (and so
// their saves) when the test gives the same one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../scene/frame_png.h"
#include "../weather/picture_pack.h"
#include "player/core/engine.h"
#include "player/game/entry.h"
#include "player/persist/save_game.h"
#include "player/script/interpreter.h"
#include "player/platform/headless/headless_platform.h"
#include "player/game/script_player.h"
#include "player/ui/menu_commands.h"
#include "player/ui/save_load_screen.h"
#include "player/ui/save_screen_yes_no.h"
#include "player/ui/title_screen.h"
#include "screen_harness.h"
#include "tools/mesasm/assembler.h"

// s01_start: three pages over the room; s02_school: one page. The first
// scenario's pages are told apart by their message numbers.
inline const char* const kGameScriptStart =
    "Background bg\\bg01_room\n"
    "MessageNumber 1\nSpeaker *\nText \"Page1\"\nPageWait\n"
    "MessageNumber 2\nSpeaker *\nText \"Page2\"\nPageWait\n"
    "MessageNumber 3\nSpeaker *\nText \"Page3\"\nPageWait\n";

inline const std::string& GamePack() {
  static const std::string path = WriteScreensPack(
      "save_load_pack",
      {{"s01_start", kGameScriptStart},
       {"s02_school", "MessageNumber 7\nSpeaker *\nText \"School\"\nPageWait\n"}},
      {"bg01_room"});
  return path;
}

// What a frame of the run lets a test see, as the previous step left it.
struct GameFrame {
  Engine& engine;
  SaveLoadScreen& screen;
  YesNoDialog& dialog;
  Scene& scene;
  MarkingHooks& hooks;
  int64_t frame;
  const std::vector<uint16_t>& shown;
  // The values handed to the popup menu's save item, in order.
  const std::vector<bool>& saveMenus;
};

struct GameRunOptions {
  std::string input;
  int64_t frames = 0;
  // A new game in this scenario before the first frame; empty: the title.
  std::string scene;
  // Steps run in place of the mode's own at their frames.
  std::map<int64_t, std::function<void(Engine&, SaveLoadScreen&)>> actions;
  // Seconds added to the run's local time (a later run's saves are newer).
  int64_t timeOffset = 0;
};

// Runs the player in the home folder (its saves under "save/").
inline void RunGame(const std::string& home, const GameRunOptions& options,
                    const std::function<void(const GameFrame&)>& observe) {
  ScreensRun run;
  run.pack = GamePack();
  run.home = home;
  run.input = options.input;
  run.frames = options.frames;
  // Saves made in the run carry times from 2026-04-08 09:15:00 on.
  run.fixedLocalTime = 1775639700 + options.timeOffset;
  run.observed = {kModeTitle,     kModeScript,  kModeYesNo,         kModeSaveLoad,
                  kModeIconPanel, kModeLoading, kModeLeavingToTitle};
  std::vector<bool> saveMenus;
  const int32_t code = RunScreens(
      run,
      [&](Engine&, WatchedRoom& room, ScriptPlayer& player) {
        room.enableSaveMenus = [&saveMenus](Engine&, bool on) {
          saveMenus.push_back(on);
        };
        if (!options.scene.empty()) {
          std::string why;
          EXPECT_TRUE(player.StartScene(options.scene, "", &why)) << why;
        }
      },
      [&](const ScreensFrame& f) {
        if (observe) {
          observe({f.engine, *f.screens.saveLoad, *f.screens.dialog, f.scene, f.hooks, f.frame,
                   f.shown, saveMenus});
        }
        const auto action = options.actions.find(f.frame);
        if (action == options.actions.end()) return false;
        action->second(f.engine, *f.screens.saveLoad);
        return true;
      });
  EXPECT_EQ(code, 0);
}
