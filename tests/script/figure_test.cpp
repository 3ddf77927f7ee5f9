// Figure slots: where a picture hangs from (its origin) for trimmed,
// full-screen and tall pictures with and without a zoom centre, the overlay
// of a tall picture, the '@' and '*' tints, slots above 3, and the
// look-ahead that groups display commands under one transition.
#include <gtest/gtest.h>

#include <string>

#include "player/imaging/screen_units.h"
#include "tests/script/scene_fixture.h"

namespace {

// The pack is built on the first call only, since a function-local static is initialised once, and
// every harness in this file then opens the same path. Each entry gives a picture name, its width
// and height, then further fields the fixture reads.
const std::string& Pack() {
  static const std::string path = MakeTestPicturePack(
      "figure_pictures", {
                             {"bg\\room", 800, 600, 0},
                             {"bg\\hall", 800, 600, 0},
                             {"chara\\plain", 400, 600, 40},  // trim 50 virtual a side
                             {"chara\\full", 700, 600, 40},   // 700 + 2 x 50 = 800
                             {"chara\\tall", 400, 900, 0},
                             {"chara\\face", 200, 300, 8, 90, 90, 90, true},
                         });
  return path;
}

// An endless loop that waits on each turn. Appended to each script so the stream never runs off
// its end, which stops the scene with a fault. The Wait keeps the loop under the instruction
// limit.
std::string Hold() { return "Label hold\nWait 0 0\nGoto hold\n"; }

// One expected placement: the picture's origin in virtual units, the layer position, its
// horizontal scale and the slot's tall flag.
struct OriginCase {
  const char* what;
  const char* picture;
  const char* zoomLine;  // a FigureMove 16 line, or ""
  int32_t originX, originY;
  int32_t posX, posY;
  int32_t scale;
  int32_t tall;
};

// Worked cases. Without a centre, "plain" hangs at x -50 and sits at the FigurePlace point (100,
// 50). With centre (10, 20), the origin moves to x 200, the middle of the 400-wide picture, and
// the position becomes (110, 70). The tall picture's origin y is 20 + 128 = 148, and zoom 150
// gives scale 1500. The last FigureMove operand 16 addresses slot 0.
TEST(FigureOrigin, TrimmedFullScreenAndTallPictures) {
  const OriginCase cases[] = {
      {"trimmed, no centre: the untrimmed corner", "plain", "", -50, 0, 100, 50, 1000, 0},
      {"trimmed with a centre: the middle", "plain", "FigureMove 100 10 20 16", 200, 20, 110,
       70, 1000, 0},
      {"centre x 0 hangs from the corner", "plain", "FigureMove 100 0 20 16", -50, 20, 100, 70,
       1000, 0},
      {"full-screen with a centre: the corner", "full", "FigureMove 100 10 20 16", -40, 20, 110,
       70, 1000, 0},
      {"tall with a centre: 128 lower", "tall", "FigureMove 150 10 20 16", 200, 148, 110, 70,
       1500, 1},
      {"tall without a centre: the corner", "tall", "", 0, 0, 100, 50, 1000, 1},
  };
  for (const OriginCase& c : cases) {
    SCOPED_TRACE(c.what);
    SceneHarness h(Pack());
    // An empty zoomLine leaves only a blank line between FigurePlace and Figure.
    h.Add("t", std::string("FigurePlace 100 50 0\n") + c.zoomLine + "\nFigure 0 chara\\" +
                   c.picture + "\n" + Hold());
    ASSERT_TRUE(h.Start("t"));
    h.FrameAt(1000);
    const Layer* l = h.L(kSlotFigureMain);
    ASSERT_NE(l, nullptr);
    // Origins are compared after ToTargetX/ToTargetY, because the layer holds its anchor in target
    // units, not virtual ones.
    EXPECT_EQ(l->anchorX, ToTargetX(c.originX));
    EXPECT_EQ(l->anchorY, ToTargetY(c.originY));
    EXPECT_EQ(SceneHarness::PosX(*l), c.posX);
    EXPECT_EQ(SceneHarness::PosY(*l), c.posY);
    EXPECT_EQ(l->scaleX, c.scale);
    EXPECT_EQ(l->priority, 32);
    EXPECT_EQ(h.commands.figures[0].tall, c.tall);
    EXPECT_EQ(h.commands.figures[0].shown, 1);
    EXPECT_STREQ(h.commands.figures[0].mainName, (std::string("chara\\") + c.picture).c_str());
  }
}

// Selector 17 addresses slot 1, and the overlay is placed before its main part. The zoom 120 gives
// the main part scale 1200, and the overlay 120 * 145 / 10 = 1740, 1.45 times as large. Its anchor
// is (100, 20), and the slot records an overlay trim of 10.
TEST(FigureOrigin, OverlayOfATallPictureIsDrawnAt145Percent) {
  SceneHarness h(Pack());
  // The overlay placed before and after its tall main part.
  h.Add("t",
        "FigurePlace 300 0 1\nFigureMove 120 10 20 17\nFigureOverlay 1 chara\\face\n"
        "Figure 1 chara\\tall\n" +
            Hold());
  ASSERT_TRUE(h.Start("t"));
  h.FrameAt(1000);
  const Layer* over = h.L(kSlotFigureOverlay + 1);
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->scaleX, 120 * 145 / 10);
  EXPECT_EQ(over->anchorX, ToTargetX(100));
  EXPECT_EQ(over->anchorY, ToTargetY(20));
  // The overlay of slot 1 sits at priority 29, apart from the 32 of slot 0's main part.
  EXPECT_EQ(over->priority, 29);
  EXPECT_EQ(h.L(kSlotFigureMain + 1)->scaleX, 1200);
  EXPECT_EQ(h.commands.figures[1].overlayTrimX, 10);
}

// A FigureMove after the Figure only stores zoom 150 and centre (10, 20) in slot 1. The shown
// layer keeps position 10 and scale 1000.
TEST(FigureOrigin, ZoomSelectorSetsTheSlotAndMovesNothing) {
  SceneHarness h(Pack());
  h.Add("t", "FigurePlace 10 10 1\nFigure 1 chara\\plain\nFigureMove 150 10 20 17\n" + Hold());
  ASSERT_TRUE(h.Start("t"));
  h.FrameAt(1000);
  const FigureSlot& f = h.commands.figures[1];
  EXPECT_EQ(f.zoom, 150);
  EXPECT_EQ(f.centreX, 10);
  EXPECT_EQ(f.centreY, 20);
  EXPECT_EQ(SceneHarness::PosX(*h.L(kSlotFigureMain + 1)), 10);
  EXPECT_EQ(h.L(kSlotFigureMain + 1)->scaleX, 1000);  // until the next Figure
}

// Channels of an RGB565 pixel as 8-bit values.
void Channels(uint16_t p, int32_t* r, int32_t* g, int32_t* b) {
  *r = (p >> 11) * 8;
  *g = ((p >> 5) & 63) * 4;
  *b = (p & 31) * 8;
}

// Each case is measured against pixel 0 of the untinted picture, loaded straight into image slot
// 5. The expected channel is the reference times the percentage, capped at 255 and cut down to the
// channel's step: 8 for the 5-bit red and blue, 4 for the 6-bit green. For example, red 200 at
// 122% gives 244, stored as 240.
TEST(FigureTint, SuffixesChooseTheNightOrSunsetTint) {
  struct Case {
    const char* name;
    int32_t r, g, b;  // percent
  } const cases[] = {
      {"chara\\plain", 100, 100, 100},
      {"chara\\plain@", 75, 86, 93},
      {"chara\\plain*", 122, 100, 100},
      {"chara\\plain*@", 122, 100, 100},  // sunset replaces night
  };
  SceneHarness plain(Pack());
  // LoadPicture returns 1 when the picture loaded. Without that, the reference channels would mean
  // nothing.
  ASSERT_EQ(plain.commands.LoadPicture(plain.engine, 5, "chara\\plain", nullptr, nullptr), 1);
  int32_t r0 = 0, g0 = 0, b0 = 0;
  Channels(plain.scene.images.Get(5)->pixels[0], &r0, &g0, &b0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneHarness h(Pack());
    h.Add("t", std::string("Figure 0 ") + c.name + "\n" + Hold());
    ASSERT_TRUE(h.Start("t"));
    h.FrameAt(1000);
    // A tint suffix must not raise an error flag, so the suffixed names are accepted as pictures.
    EXPECT_EQ(h.engine.errorFlags, 0u);
    const Image* img = h.scene.images.Get(kSlotFigureMain);
    ASSERT_NE(img, nullptr);
    // The member without the suffix; once tinted, the picture no longer
    // stands for it.
    const bool plainColours = c.r == 100 && c.g == 100 && c.b == 100;
    EXPECT_STREQ(img->name, plainColours ? "AdvData\\GRP\\chara\\plain.rbp" : "");
    int32_t r = 0, g = 0, b = 0;
    Channels(img->pixels[0], &r, &g, &b);
    auto tinted = [](int32_t v, int32_t pct, int32_t step) {
      return std::min(255, v * pct / 100) / step * step;
    };
    EXPECT_EQ(r, tinted(r0, c.r, 8));
    EXPECT_EQ(g, tinted(g0, c.g, 4));
    EXPECT_EQ(b, tinted(b0, c.b, 8));
    // The slot keeps the name as written, suffix included, even though the tinted image itself
    // carries an empty name.
    EXPECT_STREQ(h.commands.figures[0].mainName, c.name);
  }
}

// Figure slot 7 and overlay slot 200 both land in slot 3, each with one stderr notice. The
// trailing bytes form a label "h" and a jump back to it, so the scene keeps running as with Hold.
TEST(FigureSlots, SlotAboveThreeIsTakenAsThree) {
  SceneHarness h(Pack());
  // The assembler refuses such slots: the instructions are written byte by byte.
  std::vector<uint8_t> stream = {0x64, 10, 0, 0, 0, 9, 0, 0, 0, 0x2B, 7};
  for (char ch : std::string("chara\\plain")) stream.push_back(static_cast<uint8_t>(ch));
  stream.insert(stream.end(), {0, 0x2C, 200});
  for (char ch : std::string("chara\\face")) stream.push_back(static_cast<uint8_t>(ch));
  stream.insert(stream.end(), {0, 0x35, 'h', 0, 0x12, 0, 0, 0x3A, 'h', 0});
  h.AddStream("t", stream);
  ASSERT_TRUE(h.Start("t"));
  // Only the frame that runs the instructions is captured, so the two notices must come from it.
  testing::internal::CaptureStderr();
  h.FrameAt(1000);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("figure slot 7 is taken as slot 3"), std::string::npos) << err;
  EXPECT_NE(err.find("figure slot 200 is taken as slot 3"), std::string::npos) << err;
  EXPECT_NE(h.L(kSlotFigureMain + 3), nullptr);
  EXPECT_NE(h.L(kSlotFigureOverlay + 3), nullptr);
  EXPECT_EQ(h.commands.figures[3].baseX, 10);
  EXPECT_EQ(h.L(kSlotBackground), nullptr);  // slot 28 untouched
}

// A "-" after Figure clears both the main part and the overlay. After FigureOverlay it clears only
// the overlay, and the slot's overlay name becomes empty.
TEST(FigureSlots, DashRemovesBothPartsOrOnlyTheOverlay) {
  struct Case {
    const char* line;
    bool main, overlay;
  } const cases[] = {
      {"Figure 0 -", false, false},
      {"FigureOverlay 0 -", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SceneHarness h(Pack());
    h.Add("t", std::string("Figure 0 chara\\plain\nFigureOverlay 0 chara\\face\nWait 1 0\n") +
                   c.line + "\n" + Hold());
    ASSERT_TRUE(h.Start("t"));
    // Frames every 16 ms for two seconds, so the Wait and any crossfade have ended before the
    // layers are checked.
    for (uint32_t t = 1000; t < 3000; t += 16) h.FrameAt(t);
    EXPECT_EQ(h.L(kSlotFigureMain) != nullptr, c.main);
    EXPECT_EQ(h.L(kSlotFigureOverlay) != nullptr, c.overlay);
    EXPECT_EQ(h.commands.figures[0].overlayName[0] != 0, c.overlay);
  }
}

// What the first frame of each display group shows, and whether it waits
// on a crossfade (the capture on layer 0).
TEST(DisplayLookAhead, GroupsAndFadesToBlack) {
  // windowShown is the state forced before the first frame, and windowAfter is the state expected
  // after it. The other flags say which layers that first frame holds.
  struct Case {
    const char* what;
    const char* script;
    bool windowShown;
    bool fig0, fig1, background, capture, windowAfter;
  } const cases[] = {
      {"two figures then a fade to black show neither",
       "Figure 0 chara\\plain\nFigure 1 chara\\tall\nEffect 2 0\n", false, false, false, false,
       true, false},
      {"a figure then a fade to black is dropped", "Figure 0 chara\\plain\nEffect 2 0\n", false,
       false, false, false, true, false},
      {"a group ends in one crossfade",
       "Background bg\\room\nFigure 0 chara\\plain\nFigure 1 chara\\tall\n", false, true, true,
       true, true, false},
      {"background before a figure hides the window and leaves the step",
       "Background bg\\room\nFigure 0 chara\\plain\n", true, false, false, false, false, false},
      {"figure, figure, background hides the window first",
       "Figure 0 chara\\plain\nFigure 1 chara\\tall\nBackground bg\\room\n", true, false, false,
       false, false, false},
      {"background alone with the window shown goes on", "Background bg\\room\nLabel x\n", true,
       false, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneHarness h(Pack());
    h.Add("t", std::string(c.script) + Hold());
    ASSERT_TRUE(h.Start("t"));
    // Set after Start and before the first frame, so the first display command of the group sees
    // this window state.
    h.s.windowShown = c.windowShown ? 1 : 0;
    h.FrameAt(1000);
    EXPECT_EQ(h.L(kSlotFigureMain) != nullptr, c.fig0);
    EXPECT_EQ(h.L(kSlotFigureMain + 1) != nullptr, c.fig1);
    EXPECT_EQ(h.L(kSlotBackground) != nullptr, c.background);
    EXPECT_EQ(h.L(kSlotCapture) != nullptr, c.capture);
    EXPECT_EQ(h.s.windowShown != 0, c.windowAfter);
  }
}

// With the window shown, the first frame only hides it (hides is 1) and puts no background up. The
// background and the figure appear on the next frame, 16 ms later.
TEST(DisplayLookAhead, HiddenWindowShowsThePicturesOnTheNextFrame) {
  SceneHarness h(Pack());
  h.Add("t", "Background bg\\room\nFigure 0 chara\\plain\n" + Hold());
  ASSERT_TRUE(h.Start("t"));
  h.s.windowShown = 1;
  h.FrameAt(1000);
  EXPECT_EQ(h.hides, 1);
  EXPECT_EQ(h.L(kSlotBackground), nullptr);
  h.FrameAt(1016);
  EXPECT_NE(h.L(kSlotBackground), nullptr);
  EXPECT_NE(h.L(kSlotFigureMain), nullptr);
}

// With effects on and no tap, the Figure completes 350 to 400 ms after the start. A tap, or
// effects off, completes it on the first following frame, 16 ms later. The loop stops at two
// seconds in any case.
TEST(FigureCrossfade, TapEndsItAndEffectsOffEndsItOnTheSecondExecution) {
  struct Case {
    int32_t effectUse;
    bool tap;
    uint32_t earliest, latest;  // ms after the start at which the Figure completes
  } const cases[] = {{1, false, 350, 400}, {1, true, 16, 16}, {0, false, 16, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "EFFECT_USE " << c.effectUse << " tap " << c.tap);
    SceneHarness h(Pack());
    h.engine.settings.effectUse = c.effectUse;
    h.Add("t", "Figure 0 chara\\plain\nLabel after\n" + Hold());
    ASSERT_TRUE(h.Start("t"));
    h.FrameAt(1000);
    ASSERT_NE(h.L(kSlotCapture), nullptr);
    // Reaching the position of label "after" means the Figure instruction has completed.
    const uint32_t after = h.LabelAt("after");
    uint32_t t = 1000;
    while (t < 2000 && h.s.position < after) {
      t += 16;
      h.engine.input.tap = c.tap ? 1 : 0;
      h.FrameAt(t);
    }
    EXPECT_GE(t - 1000, c.earliest);
    EXPECT_LE(t - 1000, c.latest);
    EXPECT_EQ(h.L(kSlotCapture), nullptr);
    if (c.tap) {
      // The crossfade consumes the tap, so it cannot also act on a later instruction.
      EXPECT_EQ(h.engine.input.tap, 0);
    }
  }
}

}  // namespace
