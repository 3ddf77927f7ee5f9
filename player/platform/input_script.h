// The input script of a scripted run: a text file of lines
//   FRAME press KEY        FRAME release KEY
//   FRAME tap X Y          FRAME move X Y          FRAME release X Y
//   FRAME deactivate       FRAME activate          FRAME close
//   FRAME wheel up         FRAME wheel down
// FRAME counts frame ticks from 0; the events of frame N reach the player
// before its tick N. KEY is a key name (UP, DOWN, LEFT, RIGHT, A, B, C, START,
// ENTER, SPACE, ESCAPE, BACKSPACE, TAB), two hexadecimal digits, or one of the
// desktop's own inputs (RBUTTON, MBUTTON, CTRL, CTRL+C, F11, F12, ALT+ENTER), which reach the
// player as a desktop backend turns them (player/platform/key_codes.h). X, Y are
// pixels of the upright 640 x 480 picture, whatever the panel's orientation.
// '#' starts a comment; blank lines are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ScriptAction {
  kKeyDown,
  kKeyUp,
  kStylusDown,
  kStylusMove,
  kStylusUp,
  kDeactivate,
  kActivate,
  kClose
};

struct ScriptedEvent {
  uint32_t frame = 0;
  ScriptAction action = ScriptAction::kClose;
  int32_t key = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// Parses the whole text; the events come out sorted by frame, in file order
// within a frame. On a bad line returns false with "line N: what" in error.
bool ParseInputScript(const std::string& text, std::vector<ScriptedEvent>* events,
                      std::string* error);

// The key code a script or command line names, -1 for an unknown name.
int32_t KeyCodeFromScriptName(const std::string& name);
