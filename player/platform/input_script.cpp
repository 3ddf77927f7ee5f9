/*
 * Turns an input script's text into ScriptedEvents and maps key names to codes. ParseInputScript
 * strips '#' comments, splits each line into words, and reads a frame number and a verb whose
 * argument count picks the event kind. Keys resolve through KeyCodeFromScriptName, which tries
 * handheld names, then desktop inputs, then two hex digits. A bad line clears the output and
 * reports its number; a good script ends sorted by frame.
 */
#include "player/platform/input_script.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "player/platform/key_codes.h"

namespace {

struct NamedKey {
  const char* name;
  uint16_t code;
};

// Names match after upper-casing; the keyboard names give the button they stand for, so ENTER
// yields 0xC3, not 0x0D.
constexpr NamedKey kScriptKeys[] = {
    {"UP", kKeyCodeUp},       {"DOWN", kKeyCodeDown},         {"LEFT", kKeyCodeLeft},
    {"RIGHT", kKeyCodeRight}, {"A", kKeyCodeButtonA},         {"B", kKeyCodeButtonB},
    {"C", kKeyCodeButtonC},   {"START", kKeyCodeButtonStart}, {"ENTER", kRoleOfEnter},
    {"SPACE", kRoleOfSpace},  {"ESCAPE", kRoleOfEscape},      {"BACKSPACE", kRoleOfBackspace},
    {"TAB", kRoleOfTab},      {"HOME", kRoleOfHome},          {"PAGEUP", kKeyCodePageUp},
    {"PAGEDOWN", kKeyCodePageDown},
};

// The desktop's own inputs, named as a reader knows them.
struct NamedInput {
  const char* name;
  int32_t input;
};
constexpr NamedInput kDesktopInputs[] = {
    {"RBUTTON", kDesktopRightButton}, {"CTRL", kDesktopCtrl},           {"F11", kDesktopF11},
    {"F12", kDesktopF12},             {"ALT+ENTER", kDesktopAltEnter}, {"MBUTTON", kDesktopMiddleButton},
    {"CTRL+C", kDesktopCopyPage},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Nine characters at most, a sign with eight digits or nine digits, keeps v below 10^9 and within
// int32_t; a lone '-', a '+' or any other character is refused.
bool ParseInt(const std::string& text, int32_t* value) {
  if (text.empty() || text.size() > 9) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  int32_t v = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    v = v * 10 + (text[i] - '0');
  }
  *value = text[0] == '-' ? -v : v;
  return true;
}

}  // namespace

int32_t KeyCodeFromScriptName(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const NamedKey& k : kScriptKeys) {
    if (upper == k.name) return k.code;
  }
  for (const NamedInput& k : kDesktopInputs) {
    if (upper == k.name) return k.input;
  }
  // The two-digit form is tried only after both tables, and HexDigit takes either case, so "0d"
  // and "0D" both give 13.
  if (name.size() == 2 && HexDigit(name[0]) >= 0 && HexDigit(name[1]) >= 0) {
    return HexDigit(name[0]) * 16 + HexDigit(name[1]);
  }
  return -1;
}

bool ParseInputScript(const std::string& text, std::vector<ScriptedEvent>* events,
                      std::string* error) {
  events->clear();
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    const size_t hash = line.find('#');
    // Cutting at '#' before splitting lets a comment follow an event on the same line.
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    // Every failure empties events, so a caller never sees part of a script.
    auto fail = [&](const std::string& what) {
      *error = "line " + std::to_string(lineNumber) + ": " + what;
      events->clear();
      return false;
    };
    ScriptedEvent e;
    int32_t frame = 0;
    // Negative numbers parse but are refused here as frames.
    if (!ParseInt(w[0], &frame) || frame < 0)
      return fail("frame number expected, got '" + w[0] + "'");
    e.frame = static_cast<uint32_t>(frame);
    if (w.size() < 2) return fail("action expected after the frame number");
    const std::string& verb = w[1];
    const size_t args = w.size() - 2;
    // "release" takes either form: one argument makes it a key release, two a stylus release, so
    // "10 release 100 200" becomes kStylusUp at frame 10.
    if ((verb == "press" || verb == "release") && args == 1) {
      e.action = verb == "press" ? ScriptAction::kKeyDown : ScriptAction::kKeyUp;
      e.key = KeyCodeFromScriptName(w[2]);
      if (e.key < 0) return fail("unknown key '" + w[2] + "'");
    } else if ((verb == "tap" || verb == "move" || verb == "release") && args == 2) {
      e.action = verb == "tap"    ? ScriptAction::kStylusDown
                 : verb == "move" ? ScriptAction::kStylusMove
                                  : ScriptAction::kStylusUp;
      if (!ParseInt(w[2], &e.x) || !ParseInt(w[3], &e.y)) return fail("x and y must be numbers");
    } else if (verb == "wheel" && args == 1 && (w[2] == "up" || w[2] == "down")) {
      e.action = ScriptAction::kKeyDown;
      e.key = w[2] == "up" ? kDesktopWheelUp : kDesktopWheelDown;
    } else if ((verb == "deactivate" || verb == "activate" || verb == "close") && args == 0) {
      e.action = verb == "deactivate" ? ScriptAction::kDeactivate
                 : verb == "activate" ? ScriptAction::kActivate
                                      : ScriptAction::kClose;
    } else {
      return fail("cannot read '" + verb + "' with " + std::to_string(args) + " argument(s)");
    }
    events->push_back(e);
  }
  // Stable sorting keeps file order within a frame: "5 press A", "2 tap 1 1", "5 release A" come
  // out as tap, press, release.
  std::stable_sort(
      events->begin(), events->end(),
      [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
  return true;
}
