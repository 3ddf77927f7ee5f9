// The background, waits, the end of a day, the choice screen's layouts and
// selection, the movie and save-snapshot seams, and a picture that cannot be
// loaded.
#include <gtest/gtest.h>

#include <string>

#include "player/core/input.h"
#include "player/imaging/screen_units.h"
#include "tests/script/scene_fixture.h"

namespace {

// Built once, on first call, and shared by every test; the backgrounds and the alarm chip are
// opaque, while chara\face is grey with alpha.
const std::string& Pack() {
  static const std::string path = MakeTestPicturePack(
      "scene_pictures", {
                            {"bg\\room", 800, 600, 0},
                            {"bg\\hall", 800, 600, 0},
                            {"chara\\a", 400, 600, 0},
                            {"chara\\face", 200, 300, 0, 90, 90, 90, true},
                            {"system\\alarm_chip00", 1240, 320, 0},
                        });
  return path;
}

// Every script ends in this loop, so the position stays put after the commands under test and
// later frames only advance time and layers.
std::string Hold() { return "Label hold\nWait 0 0\nGoto hold\n"; }

// Wait 1 0 lets the figures appear before the second Background. bg\ROOM differs only in case, so
// it counts as the same name: the main figures of slots 0 and 1 go, and the slot 0 overlay, slot 2
// and the background stay.
TEST(Background, SameNameRemovesOnlyTheMainPartsOfSlotsZeroAndOne) {
  SceneHarness h(Pack());
  h.Add("t",
        "Background bg\\room\n"
        "Figure 0 chara\\a\nFigureOverlay 0 chara\\face\nFigure 1 chara\\a\nFigure 2 chara\\a\n"
        "Wait 1 0\nBackground bg\\ROOM\n" +
            Hold());
  ASSERT_TRUE(h.Start("t"));
  for (uint32_t t = 1000; t < 2000; t += 16) h.FrameAt(t);
  EXPECT_EQ(h.L(kSlotFigureMain), nullptr);
  EXPECT_EQ(h.L(kSlotFigureMain + 1), nullptr);
  EXPECT_NE(h.L(kSlotFigureOverlay), nullptr);
  EXPECT_NE(h.L(kSlotFigureMain + 2), nullptr);
  EXPECT_NE(h.L(kSlotBackground), nullptr);
  // The seen list keeps the base name without its folder.
  EXPECT_TRUE(h.s.systemData.IsSeen(SeenList::kPictures, "room"));
}

// A different background name removes figures and overlays of every slot, and the background image
// is loaded as the .rbp member the pack writer stored.
TEST(Background, AnotherNameClearsTheWholeScene) {
  SceneHarness h(Pack());
  h.Add("t", "Background bg\\room\nFigure 2 chara\\a\nFigureOverlay 3 chara\\face\n"
             "Wait 1 0\nBackground bg\\hall\n" + Hold());
  ASSERT_TRUE(h.Start("t"));
  for (uint32_t t = 1000; t < 2000; t += 16) h.FrameAt(t);
  EXPECT_EQ(h.L(kSlotFigureMain + 2), nullptr);
  EXPECT_EQ(h.L(kSlotFigureOverlay + 3), nullptr);
  EXPECT_STREQ(h.commands.background.name, "bg\\hall");
  EXPECT_STREQ(h.scene.images.Get(kSlotBackground)->name, "AdvData\\GRP\\bg\\hall.rbp");
}

// The message box quotes both the .tqz path asked for and the pack file that was searched.
TEST(Pictures, OneThatCannotBeLoadedIsNamedBeforeTheProgramEnds) {
  SceneHarness h(Pack());
  h.Add("t", "Background bg\\missing\n" + Hold());
  ASSERT_TRUE(h.Start("t"));
  h.FrameAt(1000);
  EXPECT_NE(h.engine.errorFlags & kImageLoadErrorFlag, 0u);
  ASSERT_EQ(h.Boxes().size(), 1u);
  EXPECT_NE(h.Boxes()[0].find("AdvData\\GRP\\bg\\missing.tqz"), std::string::npos)
      << h.Boxes()[0];
  EXPECT_NE(h.Boxes()[0].find(Pack()), std::string::npos);
}

// Wait 0 0 runs 1000 ms and ignores taps; Wait 5 1 runs 500 ms and a tap ends it.
TEST(Wait, DurationAndInterruption) {
  struct Case {
    const char* line;
    bool tap;
    uint32_t doneAt;  // ms after the first execution
  } const cases[] = {
      {"Wait 0 0", false, 1000}, {"Wait 0 0", true, 1000}, {"Wait 5 1", false, 500},
      {"Wait 5 1", true, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.line << (c.tap ? " tapped" : ""));
    SceneHarness h(Pack());
    h.Add("t", std::string(c.line) + "\nLabel after\n" + Hold());
    ASSERT_TRUE(h.Start("t"));
    const uint32_t after = h.LabelAt("after");
    // This first frame executes the Wait, so its timer starts at 1000.
    h.FrameAt(1000);
    uint32_t t = 1000;
    while (t < 3000 && h.s.position < after) {
      t += 4;
      h.engine.input.tap = c.tap ? 1 : 0;
      h.FrameAt(t);
    }
    // Frames are 4 ms apart, so an interrupted wait ends on the first tapped frame, 4 ms in; the
    // 16 in the table only picks out that case.
    EXPECT_EQ(t - 1000, c.tap && c.doneAt == 16 ? 4u : c.doneAt);
  }
}

// Phase 0 goes to the map with a snapshot, and phase 2 raises the alarm panel and stays on DayEnd.
// Phase 1, or operand 1 in phase 0, continues the script with no snapshot.
TEST(DayEnd, MapAlarmPanelOrOnward) {
  struct Case {
    int32_t phase;
    int32_t operand;
    int32_t mode;
    bool movedOn;
    int snapshots;
    bool panel;
  } const cases[] = {
      {0, 0, kModeMap, true, 1, false},
      {2, 0, kModeAlarm, false, 1, true},
      {1, 0, kModeScript, true, 0, false},
      {0, 1, kModeScript, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "phase " << c.phase << " operand " << c.operand);
    SceneHarness h(Pack());
    h.Add("t", "FigureOverlay 1 chara\\face\nSetDayPhase " + std::to_string(c.phase) +
                   "\nWait 1 0\nDayEnd " + std::to_string(c.operand) + "\nLabel after\n" +
                   Hold());
    ASSERT_TRUE(h.Start("t"));
    // The position of DayEnd itself, taken as three bytes before the label that follows it.
    const uint32_t dayEnd = h.LabelAt("after") - 3;
    // Stops as soon as the mode changes or the position passes DayEnd, so each case is judged at
    // the frame that decided it.
    for (uint32_t t = 1000; t < 3000 && h.engine.mode == kModeScript && h.s.position <= dayEnd;
         t += 16) {
      h.FrameAt(t);
    }
    h.s.windowShown = 0;
    EXPECT_EQ(h.engine.mode, c.mode);
    EXPECT_EQ(h.s.position > dayEnd, c.movedOn);
    EXPECT_EQ(h.snapshots, c.snapshots);
    EXPECT_EQ(h.L(kAlarmPanelLayer) != nullptr, c.panel);
    EXPECT_EQ(h.L(kAlarmButtonLayer + 2) != nullptr, c.panel);
    // The alarm panel takes the overlay of slot 1 away but keeps its name.
    EXPECT_EQ(h.L(kSlotFigureOverlay + 1) == nullptr, c.panel);
    EXPECT_STREQ(h.commands.figures[1].overlayName, "chara\\face");
    if (c.panel) {
      const Layer* b = h.L(kAlarmButtonLayer + 1);
      ASSERT_NE(b, nullptr);
      // The second button's place and priority pin down the panel layout.
      EXPECT_EQ(SceneHarness::PosY(*b), 396);
      EXPECT_EQ(b->priority, 24);
    }
  }
}

// Each option jumps to a label that stores its 1-based number in cell (10, 0), so the cell reads 0
// until something is chosen.
std::string ChoiceScript(int options) {
  std::string s = "ChoiceBegin\n";
  for (int i = 0; i < options; ++i) {
    s += "ChoiceLabel opt" + std::to_string(i) + "\nChoiceText \"選択肢\"\n";
  }
  s += "ChoiceShow\n";
  for (int i = 0; i < options; ++i) {
    s += "Label opt" + std::to_string(i) + "\nCalc 10 0 " + std::to_string(i + 1) + " 0\nGoto hold\n";
  }
  return s + Hold();
}

// Plates sit at layers 480 + 2i and their texts at 481 + 2i, 56 apart; with three options the
// third plate is at y 180 + 112 = 292 and its text at 298.
TEST(ChoiceScreen, LayoutsForOneToFourOptions) {
  struct Case {
    int options;
    int32_t top;
  } const cases[] = {{1, 224}, {2, 224}, {3, 180}, {4, 180}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.options << " options");
    SceneHarness h(Pack());
    h.Add("t", ChoiceScript(c.options));
    ASSERT_TRUE(h.Start("t"));
    h.FrameAt(1000);
    for (int i = 0; i < 4; ++i) {
      const Layer* plate = h.L(480 + 2 * i);
      const Layer* text = h.L(481 + 2 * i);
      ASSERT_EQ(plate != nullptr, i < c.options);
      if (plate == nullptr) continue;
      EXPECT_EQ(SceneHarness::PosX(*plate), 160);
      EXPECT_EQ(SceneHarness::PosY(*plate), c.top + 56 * i);
      EXPECT_EQ(plate->priority, 12);
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(SceneHarness::PosX(*text), 208);
      EXPECT_EQ(SceneHarness::PosY(*text), c.top + 56 * i + 6);
    }
    // Showing the screen selects nothing by itself.
    EXPECT_EQ(h.s.choice.selected, kChoiceNone);
  }
}

// A tap first highlights, a second tap on the same plate chooses; the keys
// move the highlight and a confirm key chooses it.
TEST(ChoiceScreen, TapsAndKeysChoose) {
  struct Input {
    int32_t tapOption;  // -1: no tap
    int32_t count;      // kCount... or -1
  };
  struct Case {
    const char* what;
    int options;
    std::vector<Input> inputs;
    int16_t chosen;  // 1-based, 0 for none yet
    int32_t highlighted;
  } const cases[] = {
      {"one tap highlights", 2, {{1, -1}}, 0, 1},
      {"two taps choose", 2, {{1, -1}, {1, -1}}, 2, -1},
      {"a tap on another option moves the highlight", 3, {{0, -1}, {2, -1}}, 0, 2},
      {"up from nothing is the last", 4, {{-1, kCountUp}}, 0, 3},
      {"down wraps to the first", 3, {{-1, kCountDown}, {-1, kCountDown}, {-1, kCountDown},
                                      {-1, kCountDown}}, 0, 0},
      {"confirm chooses the highlight", 3, {{-1, kCountDown}, {-1, kCountC}}, 1, -1},
      {"confirm without a highlight does nothing", 2, {{-1, kCountC}}, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneHarness h(Pack());
    h.Add("t", ChoiceScript(c.options));
    ASSERT_TRUE(h.Start("t"));
    h.FrameAt(1000);
    // The same layout the screen uses, so the taps below land inside the intended plate.
    const ChoiceLayout layout = ChoiceLayoutFor(c.options);
    uint32_t t = 1000;
    for (const Input& in : c.inputs) {
      t += 16;
      if (in.tapOption >= 0) {
        h.engine.input.tap = 1;
        // Points 100 to the right and 20 down from a plate's corner, converted into stylus units.
        h.engine.input.stylusX = ToTargetX(layout.left + 100);
        h.engine.input.stylusY = ToTargetY(layout.top + layout.spacing * in.tapOption + 20);
      }
      if (in.count >= 0) h.engine.input.counts[in.count] = 1;
      h.FrameAt(t);
      // Clearing the input after each frame makes every tap or key count once.
      h.engine.input = InputState{};
    }
    // One more frame lets a chosen option's jump and Calc run before the cell is read.
    h.FrameAt(t + 16);
    EXPECT_EQ(h.Cell(10, 0), c.chosen);
    // Layer 489 is the highlight; it exists only while an option is highlighted.
    const Layer* highlight = h.L(489);
    EXPECT_EQ(highlight != nullptr, c.highlighted >= 0);
    if (highlight != nullptr) {
      EXPECT_EQ(SceneHarness::PosY(*highlight), layout.top + layout.spacing * c.highlighted);
    }
    // Once an option is chosen, the plates are removed and the screen is no longer active.
    if (c.chosen != 0) {
      EXPECT_EQ(h.L(480), nullptr);
      EXPECT_EQ(h.s.choice.active, 0);
    }
  }
}

TEST(Seams, SnapshotsAtTextChoiceAndMovieThatCannotStart) {
  SceneHarness h(Pack());
  bool movieAsked = false;
  std::string movieFile;
  // The hook refuses to start, which the script treats as a movie that has already ended.
  h.sv.startMovie = [&](Engine&, const std::string& file, int32_t, int32_t) {
    movieAsked = true;
    movieFile = file;
    return false;
  };
  h.Add("t", "Text \"あいうえお\"\nText \"かきくけこ\"\nMovie mov\\op01\nLabel after\n" +
                 ChoiceScript(2));
  ASSERT_TRUE(h.Start("t"));
  h.s.windowShown = 1;
  for (uint32_t t = 1000; t < 1100; t += 16) h.FrameAt(t);
  EXPECT_TRUE(movieAsked);
  // The hook gets the name without its folder.
  EXPECT_EQ(movieFile, "op01");
  EXPECT_GT(h.s.position, h.LabelAt("after"));  // the script went on
  // One snapshot per Text and one for the choice, however many frames they take.
  EXPECT_EQ(h.snapshots, 3);
}

}  // namespace
