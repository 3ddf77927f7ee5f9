/*
 * Checks ParseInputScript, which turns text of "frame action arguments" lines into ScriptedEvents
 * sorted by frame. It also checks KeyCodeFromScriptName, which maps a key name in a script to the
 * player's key code.
 */
#include "player/platform/input_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SDL.h>

#include "player/platform/key_codes.h"
#include "player/platform/sdl/sdl_platform.h"

namespace {

TEST(InputScript, ReadsEveryActionAndOrdersByFrame) {
  // '#' starts a comment anywhere on a line, and blank lines are skipped. "release" with a key is
  // a key release, but with two numbers it is a stylus lift; coordinates may be negative.
  const std::string text =
      "# a comment line\n"
      "5 press up\n"
      "\n"
      "2 tap 100 200   # trailing comment\n"
      "5 release 1B\n"
      "3 move -4 7\n"
      "4 release 10 20\n"
      "6 deactivate\n7 activate\n8 close\n"
      "2 press START\n";
  std::vector<ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript(text, &events, &error)) << error;
  // Events on one frame keep the order of their lines. At frame 2 the tap stays before the START
  // press written later, and at frame 5 the up press stays before the 1B release.
  const std::vector<ScriptedEvent> expected = {
      {2, ScriptAction::kStylusDown, 0, 100, 200},
      {2, ScriptAction::kKeyDown, kKeyCodeButtonStart, 0, 0},
      {3, ScriptAction::kStylusMove, 0, -4, 7},
      {4, ScriptAction::kStylusUp, 0, 10, 20},
      {5, ScriptAction::kKeyDown, kKeyCodeUp, 0, 0},
      {5, ScriptAction::kKeyUp, 0x1B, 0, 0},
      {6, ScriptAction::kDeactivate, 0, 0, 0},
      {7, ScriptAction::kActivate, 0, 0, 0},
      {8, ScriptAction::kClose, 0, 0, 0},
  };
  ASSERT_EQ(events.size(), expected.size());
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].frame, expected[i].frame);
    EXPECT_EQ(events[i].action, expected[i].action);
    EXPECT_EQ(events[i].key, expected[i].key);
    EXPECT_EQ(events[i].x, expected[i].x);
    EXPECT_EQ(events[i].y, expected[i].y);
  }
}

// A key named in a script does what the key of that name does in a window,
// so a script written from a reader's habits plays the same.
TEST(InputScript, NamedKeysActAsTheyDoInAWindow) {
  const struct {
    const char* name;
    int32_t sdlKey;
  } cases[] = {
      {"ENTER", SDLK_RETURN},       {"SPACE", SDLK_SPACE}, {"ESCAPE", SDLK_ESCAPE},
      {"BACKSPACE", SDLK_BACKSPACE}, {"TAB", SDLK_TAB},     {"HOME", SDLK_HOME},
      {"up", SDLK_UP},
  };
  for (const auto& c : cases) {
    // Each name must give the same nonzero code as its SDL key does in a window, and lower-case
    // "up" is accepted too.
    EXPECT_EQ(KeyCodeFromScriptName(c.name), KeyCodeForSdlKey(c.sdlKey)) << c.name;
    EXPECT_NE(KeyCodeFromScriptName(c.name), 0) << c.name;
  }
  // The keyboard's own codes stay reachable by their two digits.
  EXPECT_EQ(KeyCodeFromScriptName("0D"), kKeyCodeEnter);
}

TEST(InputScript, RejectsBadLinesNamingTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"x press UP\n", "line 1: frame number expected, got 'x'"},
      {"-1 press UP\n", "line 1: frame number expected, got '-1'"},
      {"1 press UP\n\n3\n", "line 3: action expected after the frame number"},
      {"1 press WARP\n", "line 1: unknown key 'WARP'"},
      {"1 tap 5\n", "line 1: cannot read 'tap' with 1 argument(s)"},
      {"1 tap 5 y\n", "line 1: x and y must be numbers"},
      {"1 jump\n", "line 1: cannot read 'jump' with 0 argument(s)"},
      {"1 close now\n", "line 1: cannot read 'close' with 1 argument(s)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<ScriptedEvent> events;
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.text, &events, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(events.empty());
  }
}

}  // namespace
