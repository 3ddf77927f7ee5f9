// Background and figure moves: their speed, the position half way, and the
// early end by a tap, which stays latched for the next command.
#include <gtest/gtest.h>

#include <string>

#include "tests/script/scene_fixture.h"

namespace {

const std::string& Pack() {
  static const std::string path = MakeTestPicturePack(
      "move_pictures", {{"bg\\wide", 1600, 600, 0}, {"chara\\a", 400, 600, 0}});
  return path;
}

TEST(Moves, SpeedHalfWayAndTap) {
  struct Case {
    const char* what;
    const char* setup;
    const char* move;
    int32_t layer;
    bool tap;
    uint32_t duration;      // ms until it completes
    int32_t halfX, halfY;   // position of the layer at half the duration
    int32_t endX, endY;
  } const cases[] = {
      // 800 pixels at 0.32 a millisecond.
      {"background", "Background bg\\wide\n", "BackgroundMove -800 0 2", kSlotBackground, false,
       2500, -400, 0, -800, 0},
      {"background cut short", "Background bg\\wide\n", "BackgroundMove -800 0 2",
       kSlotBackground, true, 16, 0, 0, -800, 0},
      // 300 pixels at 0.75 a millisecond, placed at the current position plus the centre.
      {"figure", "FigurePlace 100 0 0\nFigureMove 100 5 7 16\nFigure 0 chara\\a\nWait 1 0\n",
       "FigureMove 400 0 0 0", kSlotFigureMain, false, 400, 255, 7, 405, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneHarness h(Pack());
    h.Add("t", std::string(c.setup) + "Label start\n" + c.move +
                   "\nLabel after\nLabel hold\nWait 0 0\nGoto hold\n");
    ASSERT_TRUE(h.Start("t"));
    const uint32_t start = h.LabelAt("start"), after = h.LabelAt("after");
    uint32_t t = 1000;
    while (h.s.position <= start && t < 3000) h.FrameAt(t += 16);
    const uint32_t begin = t;  // the move's first execution
    h.FrameAt(t);
    ASSERT_LT(h.s.position, after);
    bool checkedHalf = false;
    while (h.s.position < after && t < begin + 4000) {
      t += 2;
      h.engine.input.tap = c.tap ? 1 : 0;
      h.FrameAt(t);
      if (!c.tap && t - begin == c.duration / 2) {
        const Layer* l = h.L(c.layer);
        ASSERT_NE(l, nullptr);
        EXPECT_NEAR(SceneHarness::PosX(*l), c.halfX, 1);
        EXPECT_EQ(SceneHarness::PosY(*l), c.halfY);
        checkedHalf = true;
      }
    }
    EXPECT_EQ(t - begin, c.tap ? 2u : c.duration);
    EXPECT_EQ(checkedHalf, !c.tap);
    const Layer* l = h.L(c.layer);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(SceneHarness::PosX(*l), c.endX);
    EXPECT_EQ(SceneHarness::PosY(*l), c.endY);
    if (c.tap) {
      EXPECT_EQ(h.engine.input.tap, 1);  // the move leaves the tap latched
    }
  }
}

TEST(Moves, BackgroundModeOneIsAtOnceAndWithoutBackgroundNothingHappens) {
  SceneHarness h(Pack());
  h.Add("t", "BackgroundMove 50 60 1\nBackground bg\\wide\nBackgroundMove -30 -40 1\n"
             "Label hold\nWait 0 0\nGoto hold\n");
  ASSERT_TRUE(h.Start("t"));
  h.FrameAt(1000);
  EXPECT_EQ(h.commands.background.x, -30);
  EXPECT_EQ(h.commands.background.y, -40);
  EXPECT_EQ(SceneHarness::PosX(*h.L(kSlotBackground)), -30);
}

}  // namespace
