// The save and load screens in the whole player over a small game: the save
// screen's rows, the icon panel and the dialog writing the save; the load
// screen's pages without saves; a load from the title restoring a game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../scene/scene_harness.h"
#include "player/imaging/image_slots.h"
#include "player/persist/save_file.h"
#include "player/scene/layer.h"
#include "player/script/script_state.h"
#include "player/text/message_window.h"
#include "save_load_harness.h"

namespace {

namespace fs = std::filesystem;

// Scales both coordinates by 4/5 with integer division and writes a tap on `frame` and its release
// on the next frame; for example TapAt(0, 588, 133) gives "0 tap 470 106" then "1 release 470
// 106".
std::string TapAt(int frame, int32_t vx, int32_t vy) {
  const std::string at = std::to_string(vx * 4 / 5) + " " + std::to_string(vy * 4 / 5);
  return std::to_string(frame) + " tap " + at + "\n" + std::to_string(frame + 1) + " release " +
         at + "\n";
}
// The second tap starts six frames after the first, so the four lines fall on frame, frame+1,
// frame+6 and frame+7; the tests use it where a first tap only selects and the second acts on the
// selection.
std::string TwoTaps(int frame, int32_t vx, int32_t vy) {
  return TapAt(frame, vx, vy) + TapAt(frame + 6, vx, vy);
}
// A press and its release on consecutive frames, in the same line format as TapAt.
std::string Key(int frame, const char* key) {
  return std::to_string(frame) + " press " + key + "\n" + std::to_string(frame + 1) + " release " +
         key + "\n";
}

struct Home {
  // The process id and the running test's name keep each test's home apart, so tests run at once
  // or one after another start from different folders; current_test_info() needs a running test,
  // so a Home belongs inside a TEST body.
  std::string path = (fs::path(testing::TempDir()) /
                      ("velvin-saveload-" + std::to_string(::getpid()) + "-" +
                       testing::UnitTest::GetInstance()->current_test_info()->name()))
                         .string();
  // Clears anything left by an earlier run of the same test before the game creates its folders;
  // the destructor removes the folder again.
  Home() { fs::remove_all(path); }
  ~Home() { fs::remove_all(path); }
  // The path of a save index's file in the run's save folder; index 0 is save001.dat, as the first
  // test checks.
  std::string Save(int32_t index) const { return path + "/save/" + SaveFileName(index); }
};

// One step of a run on an open screen: its input, from the step's own frame
// 0, and what the player shows twenty frames later.
struct Step {
  const char* what;
  std::string input;
  std::function<void(const GameFrame&)> check;
};

// Opens the screen of the kind at frame 100 of a new game in s01_start and
// plays the steps from frame 110, thirty frames apart.
void RunSteps(const Home& home, int32_t kind, const std::vector<Step>& steps) {
  GameRunOptions run;
  run.scene = "s01_start";
  run.actions[100] = [kind](Engine& e, SaveLoadScreen& s) { s.Open(e, kind); };
  // Maps a frame number to the index of the step whose check runs on that frame.
  std::map<int64_t, size_t> checks;
  int frame = 110;
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::string& in = steps[i].input;
    size_t pos = 0;
    // Each input line starts with a frame offset counted from the step's own start; the loop
    // rewrites it as an absolute frame and keeps the rest of the line, leading space included.
    // Lines are found by their newlines, which TapAt and Key end every line with.
    while (pos < in.size()) {
      const size_t end = in.find('\n', pos);
      const std::string line = in.substr(pos, end - pos);
      const size_t space = line.find(' ');
      // With the first step at frame 110, "0 tap 470 106" becomes "110 tap 470 106" and "1 release
      // 470 106" becomes "111 release 470 106".
      run.input += std::to_string(frame + std::stoi(line.substr(0, space))) + line.substr(space) +
                   "\n";
      pos = end + 1;
    }
    // The check sees the frame twenty frames after the step began, after a TwoTaps (last line at
    // +7) or a tap with a key six frames later; the next step starts ten frames after the check.
    checks[frame + 20] = i;
    frame += 30;
  }
  // Five frames past the last step's slot so the final check, at its start plus 20, falls inside
  // the run: with n steps the run has 115 + 30n frames.
  run.frames = frame + 5;
  // Counts the checks that ran; a check whose frame is not reached in an observed mode's step does
  // not run, and the final EXPECT catches that.
  size_t done = 0;
  RunGame(home.path, run, [&](const GameFrame& f) {
    auto it = checks.find(f.frame);
    if (it == checks.end()) return;
    // Names the step in any failure its check reports.
    SCOPED_TRACE(steps[it->second].what);
    steps[it->second].check(f);
    ++done;
  });
  EXPECT_EQ(done, steps.size());
}

// Row centres the tests tap: RowCentreY(2) is 97 + 170 + 36 = 303, which TapAt scales to 242.
constexpr int32_t kRowCentreX = 444 + 144;
int32_t RowCentreY(int32_t row) { return 97 + 85 * row + 36; }

TEST(SaveScreen, SavesFromRowTwoOfTheFirstPageIntoFileOneWithTheChosenIcon) {
  Home home;
  const std::vector<Step> steps = {
      {"opens on page 0 with nothing selected; rows 0 and 1 are not for saving",
       TapAt(0, kRowCentreX, RowCentreY(0)),
       [](const GameFrame& f) {
         EXPECT_EQ(f.engine.mode, kModeSaveLoad);
         EXPECT_EQ(f.screen.kind(), kSaveScreen);
         EXPECT_EQ(f.screen.page(), 0);
         EXPECT_EQ(f.screen.selected(), kSaveLoadNone);
         EXPECT_EQ(f.screen.usedRows(), 0u);
         EXPECT_FALSE(f.engine.messageWindow->windowShown);
         // Opening the save screen handed false once to the popup menu's save item, recorded by
         // the probe RunGame sets on the room.
         EXPECT_EQ(f.saveMenus, std::vector<bool>{false});
       }},
      {"down starts at row 2", Key(0, "DOWN"),
       [](const GameFrame& f) { EXPECT_EQ(f.screen.selected(), 2); }},
      {"up from the first row it can save in goes to back", Key(0, "UP"),
       [](const GameFrame& f) { EXPECT_EQ(f.screen.selected(), kSaveLoadBack); }},
      {"down from back wraps past rows 0 and 1", Key(0, "DOWN"),
       [](const GameFrame& f) { EXPECT_EQ(f.screen.selected(), 2); }},
      {"confirming the row opens the icon panel", Key(0, "C"),
       [](const GameFrame& f) {
         EXPECT_EQ(f.engine.mode, kModeIconPanel);
         EXPECT_EQ(f.screen.iconSelected(), 100);
         DumpFrame("save_icon_panel.png", f.shown);
         // FrameChecksum pins the whole picture of the panel; DumpFrame writes it only when
         // VELVIN_DUMP_FRAMES names a folder.
         EXPECT_EQ(FrameChecksum(f.shown), 500706800151476026ull) << "save_icon_panel";
       }},
      {"a tap outside the panel selects cancel, up from it goes back to icon 15",
       TapAt(0, 600, 60) + Key(6, "UP"),
       [](const GameFrame& f) {
         EXPECT_EQ(f.engine.mode, kModeIconPanel);
         EXPECT_EQ(f.screen.iconSelected(), 15);
       }},
      {"icon 5 twice: stored with its menu tick, then the question",
       TwoTaps(0, 80 + 65 + 28, 192 + 64 + 28),
       [](const GameFrame& f) {
         EXPECT_EQ(f.engine.mode, kModeYesNo);
         EXPECT_EQ(f.dialog.question(), kQuestionSave);
         EXPECT_EQ(f.engine.settings.saveMascotIcon, 5);
         ASSERT_FALSE(f.hooks.marks.empty());
         // MarkingHooks keeps every MarkSetting call in order, so the last one shows the icon
         // choice was passed on as a setting.
         EXPECT_EQ(f.hooks.marks.back(), std::make_pair(kSettingSaveMascotIcon, 5));
       }},
      {"a first tap on yes only selects it", TapAt(0, 296 + 52, 315 + 16),
       [&home](const GameFrame& f) {
         EXPECT_EQ(f.engine.mode, kModeYesNo);
         EXPECT_EQ(f.dialog.selected(), kYes);
         // No file yet: the save is written only on the second tap on yes.
         EXPECT_FALSE(fs::exists(home.Save(0)));
       }},
      {"the second saves into file 001 and shows the row with its thumbnail",
       TapAt(0, 296 + 52, 315 + 16),
       [&home](const GameFrame& f) {
         EXPECT_EQ(f.engine.mode, kModeSaveLoad);
         EXPECT_EQ(home.Save(0), home.path + "/save/save001.dat");
         SaveSummary summary;
         ASSERT_TRUE(ReadSaveSummary(home.Save(0), &summary));
         EXPECT_EQ(summary.mascotIcon, 5u);
         EXPECT_STREQ(summary.script, "s01_start");
         // usedRows is a bit mask of the rows holding a save: 1u << 2 is 4, row 2 only.
         EXPECT_EQ(f.screen.usedRows(), 1u << 2);
         EXPECT_EQ(f.screen.selected(), 2);
         // The icon layer follows the row, 222 + 2 for row 2; its source left edge 56 * 5 * 4 / 5
         // = 224 picks icon 5 in the scaled picture.
         const Layer* icon = f.scene.GetLayer(222 + 2);
         ASSERT_NE(icon, nullptr);
         EXPECT_EQ(icon->item.src.left, 56 * 5 * 4 / 5);
         EXPECT_NE(f.scene.GetLayer(227), nullptr) << "thumbnail";
         DumpFrame("save_page_with_save.png", f.shown);
         EXPECT_EQ(FrameChecksum(f.shown), 7617970476231774975ull) << "save_page_with_save";
       }},
      {"cancel closes: the game, its window and the menu's save item are back", Key(0, "A"),
       [](const GameFrame& f) {
         EXPECT_EQ(f.engine.mode, kModeScript);
         EXPECT_TRUE(f.engine.messageWindow->windowShown);
         EXPECT_EQ(f.saveMenus.back(), true);
         // Closing the screen leaves each image slot from 220 to 229 empty.
         for (int32_t slot = 220; slot <= 229; ++slot) {
           EXPECT_EQ(f.scene.images.Get(slot), nullptr) << slot;
         }
       }},
  };
  RunSteps(home, kSaveScreen, steps);
}

// Up and down over the page: the save screen skips page 0's rows 0 and 1,
// the load screen steps over the rows that hold a save.
struct NavigationCase {
  const char* what;
  int32_t kind;
  int32_t page;
  // Bit n set means row n holds a save; 0b01010 is rows 1 and 3.
  uint32_t used;
  std::vector<int32_t> down;  // from nothing, each press
  std::vector<int32_t> up;
};

TEST(SaveLoadScreen, NavigationByTheKeys) {
  const NavigationCase cases[] = {
      {"save, page 0", kSaveScreen, 0, 0, {2, 3, 4, 5, 6, 7, 2}, {7, 6, 5, 4, 3, 2, 7}},
      {"save, page 3", kSaveScreen, 3, 0, {0, 1, 2, 3, 4, 5, 6, 7, 0}, {7, 6, 5, 4, 3, 2, 1, 0, 7}},
      {"load, rows 1 and 3", kLoadScreen, 0, 0b01010, {1, 3, 5, 6, 7, 1}, {7, 6, 5, 3, 1, 7}},
      {"load, row 4 only", kLoadScreen, 2, 0b10000, {4, 5, 6, 7, 4}, {7, 6, 5, 4, 7}},
      {"load, no save", kLoadScreen, 1, 0, {5, 6, 7, 5}, {7, 6, 5, 7}},
  };
  for (const NavigationCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto down = [&](int32_t s) {
      return c.kind == kSaveScreen ? SaveScreenDown(c.page, s) : LoadScreenDown(c.used, s);
    };
    auto up = [&](int32_t s) {
      return c.kind == kSaveScreen ? SaveScreenUp(c.page, s) : LoadScreenUp(c.used, s);
    };
    std::vector<int32_t> got;
    // Starts from kSaveLoadNone and feeds each answer back in, so the list is the selection after
    // each press; for rows 1 and 3, down goes 1, 3, then 5, 6, 7 and round to 1.
    for (int32_t s = kSaveLoadNone; got.size() < c.down.size();) got.push_back(s = down(s));
    EXPECT_EQ(got, c.down);
    got.clear();
    for (int32_t s = kSaveLoadNone; got.size() < c.up.size();) got.push_back(s = up(s));
    EXPECT_EQ(got, c.up);
  }
}

// The page number's layers: the tens digit only on the tenth page.
void ExpectPageNumber(const Scene& scene, int32_t number) {
  const Layer* tens = scene.GetLayer(234);
  // page() counts from 0 and the number shown from 1, so only the tenth page, page() 9, has a tens
  // digit.
  if (number == 10) {
    ASSERT_NE(tens, nullptr);
    EXPECT_EQ(tens->item.src.left, 17 * 4 / 5);
  } else {
    EXPECT_EQ(tens, nullptr);
  }
  const Layer* units = scene.GetLayer(235);
  ASSERT_NE(units, nullptr);
  // The units digit's source left edge is (16 * digit + 1) * 4 / 5: 9 gives 145 * 4 / 5 = 116, and
  // the 0 of 10 gives 1 * 4 / 5 = 0.
  EXPECT_EQ(units->item.src.left, (16 * (number % 10) + 1) * 4 / 5);
}

TEST(LoadScreen, APageWithoutSavesOffersOnlyItsButtons) {
  Home home;
  // Button centres in the same unscaled coordinates as the rows; TapAt scales them.
  const int32_t previousX = 172 + 36, nextX = 280 + 36, buttonY = 437 + 20;
  const std::vector<Step> steps = {
      {"down from nothing goes to the previous-page button", Key(0, "DOWN"),
       [](const GameFrame& f) {
         EXPECT_EQ(f.screen.kind(), kLoadScreen);
         EXPECT_EQ(f.screen.usedRows(), 0u);
         EXPECT_EQ(f.screen.selected(), kSaveLoadPrevious);
         ExpectPageNumber(f.scene, 1);
       }},
      {"then next", Key(0, "DOWN"),
       [](const GameFrame& f) { EXPECT_EQ(f.screen.selected(), kSaveLoadNext); }},
      {"then back", Key(0, "DOWN"),
       [](const GameFrame& f) { EXPECT_EQ(f.screen.selected(), kSaveLoadBack); }},
      {"and round to previous", Key(0, "DOWN"),
       [](const GameFrame& f) { EXPECT_EQ(f.screen.selected(), kSaveLoadPrevious); }},
      {"a tap on a row without a save selects nothing", TapAt(0, kRowCentreX, RowCentreY(2)),
       [](const GameFrame& f) {
         EXPECT_EQ(f.screen.selected(), kSaveLoadNone);
         EXPECT_EQ(f.engine.mode, kModeSaveLoad);
       }},
      {"previous from the first page turns to the tenth: 10/10", TwoTaps(0, previousX, buttonY),
       [](const GameFrame& f) {
         // The first tap of the pair selects previous and the second turns the page, wrapping from
         // page 0 to page 9.
         EXPECT_EQ(f.screen.page(), 9);
         EXPECT_EQ(f.screen.selected(), kSaveLoadPrevious);
         ExpectPageNumber(f.scene, 10);
         DumpFrame("load_page_ten.png", f.shown);
       }},
      {"the button stays selected: one more tap turns again", TapAt(0, previousX, buttonY),
       [](const GameFrame& f) {
         EXPECT_EQ(f.screen.page(), 8);
         ExpectPageNumber(f.scene, 9);
       }},
      {"next twice from the ninth page: the tenth, then the first",
       TwoTaps(0, nextX, buttonY) + TapAt(12, nextX, buttonY),
       [](const GameFrame& f) {
         // Previous is still selected when this step starts, so the first tap on next selects it,
         // the second turns to page 9 and the third, twelve frames in, wraps to page 0.
         EXPECT_EQ(f.screen.page(), 0);
         ExpectPageNumber(f.scene, 1);
       }},
  };
  RunSteps(home, kLoadScreen, steps);
}

TEST(LoadScreen, LoadsTheNewestSaveFromTheTitleOrReturnsThereWhenItIsGone) {
  Home home;
  // A first game: an ordinary save into index 3 on the second page and a
  // quick save on the third.
  GameRunOptions first;
  first.scene = "s01_start";
  // Taps at frames 80 and 160 move the game on, so the save at 150 is made at message 2 and the
  // quick save at 230 at message 3, as the checks below confirm.
  first.input = TapAt(80, 400, 300) + TapAt(160, 400, 300);
  first.frames = 240;
  // Actions run in place of that frame's own step, saving through the engine's saves object rather
  // than through the screens.
  first.actions[150] = [](Engine& e, SaveLoadScreen&) { EXPECT_TRUE(e.saves->SaveGame(e, 3)); };
  first.actions[230] = [](Engine& e, SaveLoadScreen&) { EXPECT_TRUE(e.saves->QuickSave(e)); };
  RunGame(home.path, first, [](const GameFrame& f) {
    if (f.frame == 150) {
      EXPECT_EQ(f.engine.script->messageNumber, 2);
    }
    if (f.frame == 230) {
      EXPECT_EQ(f.engine.script->messageNumber, 3);
    }
  });
  ASSERT_TRUE(fs::exists(home.Save(3)));
  ASSERT_TRUE(fs::exists(home.Save(kQuickSaveSlot)));

  // From the title's item 1: the load screen, page 0's rows 0 and 1 the
  // quick save and the save of index 3; the second row loaded. A file that
  // is gone by the time the transition has cleared the screen leaves the
  // player on the title, not in the loading mode.
  struct LoadCase {
    const char* what;
    bool removedBeforeYes;
    std::vector<int32_t> modes;
  };
  const LoadCase cases[] = {
      {"loaded", false, {kModeTitle, kModeSaveLoad, kModeYesNo, kModeLoading, kModeScript}},
      {"file gone", true, {kModeTitle, kModeSaveLoad, kModeYesNo, kModeLoading, kModeTitle}},
  };
  const ScreenBox item = TitleItemBox(0, 1);
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameRunOptions second;
    // Moves the second run's clock an hour past the first's.
    second.timeOffset = 3600;
    // The taps on title item 1 open the load screen, checked at 540; two downs select row 0 by 570
    // and row 1 by 600; C asks the load question, checked at 630; the two taps on yes select it
    // and confirm.
    second.input = Key(500, "C") +
                   TwoTaps(510, item.x + item.width / 2, item.y + item.height / 2) +
                   Key(545, "DOWN") + Key(575, "DOWN") + Key(605, "C") +
                   TwoTaps(635, 296 + 52, 315 + 16);
    second.frames = 700;
    if (c.removedBeforeYes) {
      // The removal replaces the step of frame 630, after that frame's checks and before the taps
      // on yes at 635.
      second.actions[630] = [&home](Engine&, SaveLoadScreen&) { fs::remove(home.Save(3)); };
    }
    std::vector<int32_t> modes;
    bool resumed = false;
    RunGame(home.path, second, [&](const GameFrame& f) {
      // Keeps one entry per stretch of frames in the same mode, so the list is the order of modes
      // the player went through.
      if (modes.empty() || modes.back() != f.engine.mode) modes.push_back(f.engine.mode);
      // Only the first frame back in script mode is checked: the loaded game resumes s01_start at
      // message 2, where the save of index 3 was made.
      if (f.engine.mode == kModeScript && !resumed) {
        resumed = true;
        EXPECT_EQ(std::string(f.engine.script->name), "s01_start");
        EXPECT_EQ(f.engine.script->messageNumber, 2);
      }
      if (f.frame == 540) {
        EXPECT_EQ(f.engine.mode, kModeSaveLoad);
        EXPECT_EQ(f.screen.kind(), kLoadScreen);
        EXPECT_EQ(f.screen.usedRows(), 0b11u);
      }
      if (f.frame == 570) {
        EXPECT_EQ(f.screen.selected(), 0);
      }
      if (f.frame == 600) {
        EXPECT_EQ(f.screen.selected(), 1);
        EXPECT_NE(f.scene.GetLayer(227), nullptr) << "thumbnail";
        DumpFrame("load_page_newest.png", f.shown);
      }
      if (f.frame == 630) {
        EXPECT_EQ(f.engine.mode, kModeYesNo);
        EXPECT_EQ(f.dialog.question(), kQuestionLoad);
        // Row 1 of page 0 maps to save index 3, the file the removal case deletes.
        EXPECT_EQ(f.screen.chosenIndex(), 3);
      }
    });
    // Both cases pass through the loading mode; only where the file is gone does the run end on
    // the title instead of script mode.
    EXPECT_EQ(modes, c.modes);
    // resumed stays false when the file was removed, since that run does not reach script mode.
    EXPECT_EQ(resumed, !c.removedBeforeYes);
  }
}

}  // namespace
