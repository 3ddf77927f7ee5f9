// The synopsis switch ("あらすじ機能", TEXT_CUT_MODE in velvin.cfg) reaches the
// scripts: every script load writes it into cell (99, 17), where a script
// branches on it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "player/game/script_player.h"
#include "player/script/script_state.h"
#include "player/script/script_variables.h"
#include "screen_harness.h"

namespace {

// Marks cell (10, 0) when the switch is on at the load of the script.
constexpr const char* kBranch =
    "Compare 99, 17, 1, 0\nIf 1\nCalc 10, 0, 1, 0\nEndIf 1\n"
    "Label end\nWait 0 0\nGoto end\n";

TEST(SynopsisSwitch, TheConfigurationFileReachesTheScriptsCell) {
  const std::string pack = WriteScreensPack("synopsis_pack", {{"synopsis", kBranch}});
  const struct {
    const char* config;
    int32_t marked;
  } cases[] = {
      {"[MESSAGE_CONFIG]\nTEXT_CUT_MODE=1\n", 1},
      {"[MESSAGE_CONFIG]\nTEXT_CUT_MODE=0\n", 0},
      {"", 0},  // the default: off
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    ScreensHome home;
    std::ofstream(home.path / "velvin.cfg") << c.config;
    ScreensRun run;
    run.pack = pack;
    run.home = home.path.string();
    run.frames = 20;
    int32_t cut = -1, marked = -1;
    run.shown = [&](const Engine& engine, const std::vector<uint16_t>&) {
      if (engine.mode != kModeScript || engine.script == nullptr) return;
      cut = engine.script->variables.Get(kCellTextCut);
      marked = engine.script->variables.Get(CellOf(10, 0));
    };
    const int32_t code = RunScreens(
        run,
        [](Engine&, WatchedRoom&, ScriptPlayer& player) {
          std::string why;
          EXPECT_TRUE(player.StartScene("synopsis", "", &why)) << why;
        },
        nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(cut, c.marked);
    EXPECT_EQ(marked, c.marked);
  }
}

}  // namespace
