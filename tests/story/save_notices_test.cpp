// A save tells the reader it happened: a short notice over the picture in the
// window and in the run's screenshots, never in the game's own picture, gone
// after two seconds; a save that fails says so the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/game_run.h"
#include "player/platform/emulated_platform.h"

namespace {

using game_run::GameRun;

std::string Key(int frame, const char* key) {
  return std::to_string(frame) + " press " + key + "\n" + std::to_string(frame + 1) +
         " release " + key + "\n";
}

// Two pages read with taps from the start of the first scene.
std::string TwoPages() {
  std::string text;
  for (int f : {100, 180}) {
    text += std::to_string(f) + " tap 320 200\n" + std::to_string(f + 1) + " release 320 200\n";
  }
  return text;
}

struct NoticeCase {
  const char* name;
  std::string input;
  // A quick save's file made a folder first, so that the save cannot be written.
  bool blockQuickSave;
  const char* notice;  // how the notice begins
};

TEST(SaveNotices, EverySaveIsAnnouncedOverThePictureForTwoSeconds) {
  const std::vector<NoticeCase> cases = {
      {"a quick save on the centre key", TwoPages() + Key(250, "START"), false, "Quick saved"},
      {"a save through the popup menu's first slot",
       TwoPages() + Key(250, "B") + Key(260, "DOWN") + Key(270, "DOWN") + Key(280, "C") +
           Key(290, "DOWN") + Key(300, "C"),
       false, "Saved to slot 1"},
      {"a quick save that cannot be written", TwoPages() + Key(250, "START"), true,
       "The game was not saved: "},
  };
  GameRun run;
  for (const NoticeCase& c : cases) {
    SCOPED_TRACE(c.name);
    run.Reset();
    std::ofstream(run.home() / "velvin.cfg") << "[SYSTEM_CONFIG]\nKEY_CEN_CTRL=4\n";
    if (c.blockQuickSave) std::filesystem::create_directories(run.saveFolder() / "save501.dat");
    uint32_t firstSeen = 0, lastSeen = 0;
    int framesSeen = 0, framesDrawn = 0, framesAfter = 0, framesClean = 0;
    const game_run::Outcome out = run.Play(
        500, c.input,
        [](Engine&, ScriptPlayer& player) {
          std::string why;
          EXPECT_TRUE(player.StartScene("s01_start", "", &why)) << why;
        },
        [&](Engine& e, int64_t) {
          auto& platform = dynamic_cast<EmulatedPlatform&>(e.platform());
          const bool shown = platform.ShownPicture() != platform.UprightPicture();
          if (platform.NoticeVisible()) {
            if (framesSeen++ == 0) firstSeen = platform.Milliseconds();
            lastSeen = platform.Milliseconds();
            framesDrawn += shown;
          } else if (framesSeen > 0) {
            ++framesAfter;
            framesClean += !shown;
          }
        });
    ASSERT_EQ(out.notices.size(), 1u);
    EXPECT_EQ(out.notices[0].rfind(c.notice, 0), 0u) << out.notices[0];
    EXPECT_GT(framesSeen, 0);
    EXPECT_EQ(framesDrawn, framesSeen);
    EXPECT_GE(lastSeen - firstSeen + 16, 1984u);
    EXPECT_LT(lastSeen - firstSeen, 2000u);
    EXPECT_GT(framesAfter, 0);
    EXPECT_EQ(framesClean, framesAfter);
    if (!c.blockQuickSave) {
      EXPECT_TRUE(std::filesystem::is_regular_file(run.saveFolder() / "save501.dat") ||
                  std::filesystem::is_regular_file(run.saveFolder() / "save001.dat"));
    }
  }
}

}  // namespace
