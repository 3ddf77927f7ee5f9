/*
 * Drives the engine's key and stylus handling through a test engine whose hooks write menu opens,
 * quick saves and quick loads into a shared HookLog. Each test feeds presses, releases or stylus
 * messages and may run LatchInput and ClearFrameInput as a frame would. It then reads the per-key
 * counts and stylus fields left in engine_.input. The settings in engine_.inputSettings and the
 * HookLog flags choose the path a press takes, so table-driven tests reset InputState and those
 * settings before each case.
 */
#include "tests/core/test_engine.h"
#include "player/core/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/core/engine.h"
#include "player/platform/key_codes.h"
#include "test_support.h"

namespace {

class InputTest : public ::testing::Test {
 protected:
  // The counting hooks and persistence both hold a pointer to log_. log_ is declared before made_,
  // so it exists when the engine is built. Menu opening is refused by default and turned on only
  // in the menu-key test.
  InputTest()
      : made_(EngineParts{std::make_unique<CountingHooks>(&log_),
                          std::make_unique<CountingPersistence>(&log_)}) {
    log_.menuOpensOnRequest = false;
  }
  // A state of 1 is a press and 0 a release, as OnKey takes them.
  void Press(uint16_t code) { OnKey(engine_, code, 1); }
  void Release(uint16_t code) { OnKey(engine_, code, 0); }
  // Points into the engine's live counts, so a read always shows the state after the latest press,
  // latch or reset.
  const int32_t* counts() const { return engine_.input.counts; }

  HookLog log_;
  TestEngine made_;
  // Binds only after made_ is constructed, because members initialise in declaration order.
  Engine& engine_ = made_.engine;
};

// Two-character text is read as two hex digits, and a non-hex character counts as 0: "G5" gives
// 0x00 then 5, so 0x05. Names are matched without regard to case and give the key's default code.
// Any other length, or an unknown name, gives -1.
TEST_F(InputTest, ParseKeyNameReadsNamesAndTwoHexDigits) {
  const KeyMap& map = engine_.keyMap;
  const struct {
    const char* text;
    int32_t code;
  } cases[] = {
      {"", -1},
      {"A", -1},  // one character
      {"1B", 0x1B},
      {"1b", 0x1B},
      {"fF", 0xFF},
      {"up", map.defaults[kKeyUp]},
      {"Down", map.defaults[kKeyDown]},
      {"LEFT", map.defaults[kKeyLeft]},
      {"right", map.defaults[kKeyRight]},
      {"START", map.defaults[kKeyStart]},
      {"key_a", map.defaults[kKeyA]},
      {"KEY_B", map.defaults[kKeyB]},
      {"Key_C", map.defaults[kKeyC]},
      {"KEY_D", -1},  // D has no name of its own
      {"G5", 0x05},   // not a digit: counts 0 in the first place
      {"5G", 0x05},   // and is skipped in the second
      {"GG", 0x00},
      {"ABC", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseKeyName(map, c.text), c.code);
  }
}

// The rejected texts return to kKeyA's own default rather than keeping the code set by the case
// before. "Z" follows "UP" yet still ends on A's default.
TEST_F(InputTest, SetKeyFromConfigFallsBackToTheKeysOwnDefault) {
  const struct {
    const char* text;
    int32_t code;
  } cases[] = {
      {"1B", 0x1B},
      {"UP", engine_.keyMap.defaults[kKeyUp]},
      {"Z", engine_.keyMap.defaults[kKeyA]},
      {"TOO LONG", engine_.keyMap.defaults[kKeyA]},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetKeyFromConfig(&engine_.keyMap, kKeyA, c.text);
    EXPECT_EQ(engine_.keyMap.codes[kKeyA], c.code);
  }
  // A remapped key answers to its new code only.
  SetKeyFromConfig(&engine_.keyMap, kKeyA, "1B");
  // After remapping A to 0x1B, the platform's A button code no longer raises the A count.
  Press(kKeyCodeButtonA);
  EXPECT_EQ(counts()[kCountA], 0);
  Press(0x1B);
  EXPECT_EQ(counts()[kCountA], 1);
}

// A press sequence under given settings and the counts it leaves.
struct KeyCase {
  const char* name;
  int32_t cursorMode;
  int32_t doublePress;
  std::vector<uint16_t> presses;
  int32_t up, down, left, right, start;
};

// Cursor modes, traced from the cases. In mode 1, only the first direction press counts. In mode
// 2, left and right always count, while up or down counts only on a second press in a row, and a
// horizontal press in between cancels the armed one. Mode 3 is the same with the axes swapped. In
// mode 4, any direction counts only on its second consecutive press, so D, D, D gives 2. Double
// press treats start the same way.
TEST_F(InputTest, CursorModesAndDoublePressShapeTheCounts) {
  const uint16_t U = kKeyCodeUp, D = kKeyCodeDown, L = kKeyCodeLeft, R = kKeyCodeRight,
                 S = kKeyCodeButtonStart;
  const KeyCase cases[] = {
      {"normal: every press counts", 0, 0, {U, U, L}, 2, 0, 1, 0, 0},
      {"basic suppression: only the first direction", 1, 0, {U, D, U, R}, 1, 0, 0, 0, 0},
      {"horizontal first: one up does nothing", 2, 0, {U}, 0, 0, 0, 0, 0},
      {"horizontal first: up twice moves once", 2, 0, {U, U}, 1, 0, 0, 0, 0},
      {"horizontal first: left between cancels", 2, 0, {U, L, U}, 0, 0, 1, 0, 0},
      {"horizontal first: left and right always count", 2, 0, {L, R, L}, 0, 0, 2, 1, 0},
      {"vertical first: one left does nothing", 3, 0, {L}, 0, 0, 0, 0, 0},
      {"vertical first: left twice moves once", 3, 0, {L, L}, 0, 0, 1, 0, 0},
      {"vertical first: up between cancels", 3, 0, {L, U, L}, 1, 0, 0, 0, 0},
      {"full suppression: second press in a row", 4, 0, {D, D, D}, 0, 2, 0, 0, 0},
      {"full suppression: another direction disarms", 4, 0, {U, D, U}, 0, 0, 0, 0, 0},
      {"double press: first start does nothing", 0, 1, {S}, 0, 0, 0, 0, 0},
      {"double press: second start counts", 0, 1, {S, S}, 0, 0, 0, 0, 1},
      {"double press: a direction disarms start", 0, 1, {S, U, S}, 1, 0, 0, 0, 0},
      {"single press: every start counts", 0, 0, {S, S}, 0, 0, 0, 0, 2},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears counts and any armed first press left by the previous case.
    engine_.input = InputState{};
    engine_.inputSettings.cursorMode = c.cursorMode;
    engine_.inputSettings.doublePress = c.doublePress;
    engine_.inputSettings.centreKey = 0;  // start must not open the menu here
    for (uint16_t code : c.presses) Press(code);
    EXPECT_EQ(counts()[kCountUp], c.up);
    EXPECT_EQ(counts()[kCountDown], c.down);
    EXPECT_EQ(counts()[kCountLeft], c.left);
    EXPECT_EQ(counts()[kCountRight], c.right);
    EXPECT_EQ(counts()[kCountStart], c.start);
  }
}

// Which key opens the menu depends on centreKey. With 1, both start and B open it. With 0 or 2,
// only B does, and with 0 start is simply counted. With 4 or 5, start quick saves or quick loads
// while B still opens the menu. A press that opens the menu is not counted. When the menu is
// already open, B is counted as a key.
TEST_F(InputTest, MenuKeyOpensTheMenuAndSwallowsItsPress) {
  const struct {
    const char* name;
    int32_t centreKey;
    bool alreadyOpen;
    uint16_t key;
    int menuOpens;
    int32_t start, b;
    int quickSaves, quickLoads;
  } cases[] = {
      {"centre key as menu: start opens", 1, false, kKeyCodeButtonStart, 1, 0, 0, 0, 0},
      {"centre key as menu: B opens", 1, false, kKeyCodeButtonB, 1, 0, 0, 0, 0},
      {"centre key off: start only counts", 0, false, kKeyCodeButtonStart, 0, 1, 0, 0, 0},
      {"centre key off: B opens", 0, false, kKeyCodeButtonB, 1, 0, 0, 0, 0},
      {"centre key hides the window: B opens", 2, false, kKeyCodeButtonB, 1, 0, 0, 0, 0},
      {"menu already open: B stays counted", 1, true, kKeyCodeButtonB, 0, 0, 1, 0, 0},
      {"centre key quick saves", 4, false, kKeyCodeButtonStart, 0, 0, 0, 1, 0},
      {"centre key quick loads", 5, false, kKeyCodeButtonStart, 0, 0, 0, 0, 1},
      {"quick save leaves B to the menu", 4, false, kKeyCodeButtonB, 1, 0, 0, 0, 0},
  };
  // Lets OpenMenu succeed so that menuOpens records each request.
  log_.menuOpensOnRequest = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.input = InputState{};
    engine_.inputSettings.centreKey = c.centreKey;
    log_.menuOpen = c.alreadyOpen;
    log_.menuOpens = 0;
    log_.quickSaves = log_.quickLoads = 0;
    Press(c.key);
    EXPECT_EQ(log_.menuOpens, c.menuOpens);
    EXPECT_EQ(log_.quickSaves, c.quickSaves);
    EXPECT_EQ(log_.quickLoads, c.quickLoads);
    EXPECT_EQ(counts()[kCountStart], c.start);
    EXPECT_EQ(counts()[kCountB], c.b);
  }
}

// Left stays counted across three latch-and-clear frames while it is held, whereas up is cleared
// at the frame end. Only left's own release brings its count back to 0.
TEST_F(InputTest, SkipKeyStaysWhileHeldAndClearsOnRelease) {
  Press(kKeyCodeLeft);
  Press(kKeyCodeUp);
  for (int frame = 0; frame < 3; ++frame) {
    LatchInput(engine_);
    ClearFrameInput(engine_);
  }
  EXPECT_EQ(counts()[kCountLeft], 1);
  EXPECT_EQ(counts()[kCountUp], 0);
  Release(kKeyCodeUp);  // another key's release leaves left alone
  EXPECT_EQ(counts()[kCountLeft], 1);
  Release(kKeyCodeLeft);
  EXPECT_EQ(counts()[kCountLeft], 0);
}

TEST_F(InputTest, ReleaseBeforeAnyPressClearsButDoesNotCount) {
  // The key that started the program comes up first: the counts start clean
  // and the release is not taken for a press.
  engine_.input.counts[kCountC] = 3;
  Release(kKeyCodeButtonC);
  for (int32_t c : engine_.input.counts) EXPECT_EQ(c, 0);
  // The stray release did not advance the press counter either.
  EXPECT_EQ(engine_.keyMap.pressCounter, 0u);
}

// LatchInput sets tap when a stylus-down is pending and clears tapPending. A tap discards every
// key count of that frame. A confirm (C) or cancel (A) press discards only the direction counts.
TEST_F(InputTest, LatchGivesTapsAndConfirmKeysPrecedence) {
  const struct {
    const char* name;
    bool tap;
    std::vector<uint16_t> presses;
    int32_t up, c, a;
  } cases[] = {
      {"a tap discards the frame's key presses", true, {kKeyCodeUp, kKeyCodeButtonC}, 0, 0, 0},
      {"a confirm press discards the directions", false, {kKeyCodeUp, kKeyCodeButtonC}, 0, 1, 0},
      {"a cancel press discards the directions", false, {kKeyCodeUp, kKeyCodeButtonA}, 0, 0, 1},
      {"directions alone stay", false, {kKeyCodeUp}, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.input = InputState{};
    for (uint16_t code : c.presses) Press(code);
    if (c.tap) OnStylusDown(engine_, 10, 10);
    LatchInput(engine_);
    EXPECT_EQ(engine_.input.tap, c.tap ? 1 : 0);
    EXPECT_EQ(engine_.input.tapPending, 0);
    EXPECT_EQ(counts()[kCountUp], c.up);
    EXPECT_EQ(counts()[kCountC], c.c);
    EXPECT_EQ(counts()[kCountA], c.a);
  }
}

// With lockSkip set, a left press turns skip mode on and its count is consumed. Without lockSkip,
// left stays counted as an ordinary press. While skipping, C turns skip off and is consumed. With
// the menu open, skip mode and the C count are left untouched.
TEST_F(InputTest, LatchSwitchesSkipMode) {
  const struct {
    const char* name;
    int32_t lockSkip, skipMode;
    bool menuOpen;
    uint16_t key;
    int32_t skipAfter, leftAfter, cAfter;
  } cases[] = {
      {"locked skip key turns skip on", 1, 0, false, kKeyCodeLeft, 1, 0, 0},
      {"unlocked skip key leaves it off", 0, 0, false, kKeyCodeLeft, 0, 1, 0},
      {"confirm turns skip off and is used up", 0, 1, false, kKeyCodeButtonC, 0, 0, 0},
      {"open menu leaves skip as it is", 0, 1, true, kKeyCodeButtonC, 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.input = InputState{};
    engine_.inputSettings.lockSkip = c.lockSkip;
    engine_.inputSettings.skipMode = c.skipMode;
    log_.menuOpen = c.menuOpen;
    Press(c.key);
    LatchInput(engine_);
    EXPECT_EQ(engine_.inputSettings.skipMode, c.skipAfter);
    EXPECT_EQ(counts()[kCountLeft], c.leftAfter);
    EXPECT_EQ(counts()[kCountC], c.cAfter);
  }
}

// The target is 640 by 480. A portrait panel is rotated, so tx = 639 - y and ty = x: (479, 639)
// becomes (0, 479). A wider screen drops its extra 160 columns from the left. Panels half the size
// are doubled: (100, 50) gives tx = 639 - 100 = 539 and ty = 200.
TEST(StylusTransform, ScreenPointsBecomeTargetPixels) {
  const struct {
    const char* name;
    int32_t screenWidth, screenHeight, x, y, tx, ty;
  } cases[] = {
      {"portrait panel origin", 480, 640, 0, 0, 639, 0},
      {"portrait panel far corner", 480, 640, 479, 639, 0, 479},
      {"landscape panel is direct", 640, 480, 10, 20, 10, 20},
      {"wider landscape screen keeps the right edge", 800, 480, 160, 5, 0, 5},
      {"small portrait panel is doubled", 240, 320, 100, 50, 539, 200},
      {"small landscape panel is doubled", 320, 240, 10, 10, 20, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t tx = -1, ty = -1;
    ScreenToTarget(c.screenWidth, c.screenHeight, 640, 480, c.x, c.y, &tx, &ty);
    EXPECT_EQ(tx, c.tx);
    EXPECT_EQ(ty, c.ty);
  }
}

// A move before the latch updates the position the tap reports. The release flag lasts for one
// latch only, so the next LatchInput clears it.
TEST_F(InputTest, StylusMessagesLatchAsTapAndRelease) {
  OnStylusDown(engine_, 100, 200);
  OnStylusMove(engine_, 110, 210);
  LatchInput(engine_);
  EXPECT_EQ(engine_.input.tap, 1);
  EXPECT_EQ(engine_.input.stylusHeld, 1);
  EXPECT_EQ(engine_.input.stylusX, 110);
  EXPECT_EQ(engine_.input.stylusY, 210);
  OnStylusUp(engine_, 110, 210);
  LatchInput(engine_);
  EXPECT_EQ(engine_.input.tap, 0);
  EXPECT_EQ(engine_.input.release, 1);
  EXPECT_EQ(engine_.input.stylusHeld, 0);
  LatchInput(engine_);
  EXPECT_EQ(engine_.input.release, 0);
}

// The cases show the rectangle being scaled down into stylus pixels rather than the stylus being
// scaled up. Target (100, 75) lands on stylus (80, 60), and a rectangle at (1, 1) reaches stylus
// (0, 0). Edges are inclusive, so a zero-size rectangle still holds its own corner.
TEST_F(InputTest, TapInRectIncludesEdgesInTargetPixels) {
  const struct {
    int32_t sx, sy;
    int32_t x, y, w, h;
    int32_t in;
  } cases[] = {
      {80, 60, 100, 75, 0, 0, 1},  // a zero-size rectangle is its own edge
      {81, 60, 100, 75, 0, 0, 0},
      {640, 480, 0, 0, 800, 600, 1},  // right and bottom edges belong to it
      {0, 0, 1, 1, 10, 10, 1},        // (1, 1) truncates to (0, 0)
      {79, 59, 100, 75, 50, 50, 0},
      // Script values beyond the 32-bit products of the screen sizes.
      {10, 10, -4000000, -4000000, 8000000, 8000000, 1},
      {10, 10, 4000000, 4000000, 8000000, 8000000, 0},
      {639, 479, -2000000000, -2000000000, INT32_MAX, INT32_MAX, 1},
      {0, 0, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sx << "," << c.sy);
    engine_.input.stylusX = c.sx;
    engine_.input.stylusY = c.sy;
    EXPECT_EQ(TapInRect(engine_, c.x, c.y, c.w, c.h), c.in);
  }
}

}  // namespace
