#include "player/core/input.h"

#include "player/core/engine.h"
#include "player/imaging/screen_units.h"
#include "player/platform/key_codes.h"

const char* const kKeyConfigSection = "KEY_CONFIG";
const char* const kKeyConfigNames[kLogicalKeyCount] = {
    "KEY_UP", "KEY_DOWN", "KEY_LEFT", "KEY_RIGHT", "KEY_A",
    "KEY_B",  "KEY_C",    "KEY_D",    "KEY_E",     "KEY_START"};

namespace {

// The default key list's order (up, down, left, right, A, B, C, start) into
// the KeyMap's.
constexpr LogicalKey kDefaultListKeys[8] = {kKeyUp, kKeyDown, kKeyLeft, kKeyRight,
                                            kKeyA,  kKeyB,    kKeyC,    kKeyStart};

// Names that stand for the default code of a logical key.
struct KeyName {
  const char* name;
  LogicalKey key;
};
constexpr KeyName kKeyNames[] = {{"UP", kKeyUp},       {"DOWN", kKeyDown},   {"LEFT", kKeyLeft},
                                 {"RIGHT", kKeyRight}, {"START", kKeyStart}, {"KEY_A", kKeyA},
                                 {"KEY_B", kKeyB},     {"KEY_C", kKeyC}};

bool EqualAsciiNoCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    char ca = *a, cb = *b;
    if (ca >= 'a' && ca <= 'z') ca = static_cast<char>(ca - 'a' + 'A');
    if (cb >= 'a' && cb <= 'z') cb = static_cast<char>(cb - 'a' + 'A');
    if (ca != cb) return false;
  }
  return *a == *b;
}

int32_t HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The count slot of each logical key.
constexpr InputCount kCountOf[kLogicalKeyCount] = {kCountUp, kCountDown, kCountLeft, kCountRight,
                                                   kCountA,  kCountB,    kCountC,    kCountD,
                                                   kCountE,  kCountStart};

bool IsDirection(LogicalKey key) {
  return key <= kKeyRight;
}

void ClearDirectionsAndStart(InputState& s) {
  s.counts[kCountUp] = s.counts[kCountDown] = s.counts[kCountLeft] = s.counts[kCountRight] = 0;
  s.counts[kCountStart] = 0;
  for (int32_t& a : s.armed) a = 0;
}

void PressDirection(InputState& s, const InputSettings& settings, LogicalKey key) {
  // Directions and their armed flags share the order up, down, left, right.
  const int32_t d = key;
  int32_t& count = s.counts[kCountOf[key]];
  const bool horizontal = key == kKeyLeft || key == kKeyRight;
  switch (settings.cursorMode) {
    case 0:
    default:
      ++count;
      break;
    case 1:
      if (s.counts[kCountUp] == 0 && s.counts[kCountDown] == 0 && s.counts[kCountLeft] == 0 &&
          s.counts[kCountRight] == 0) {
        ++count;
      }
      break;
    case 2:
    case 3: {
      // Mode 2 lets the horizontal keys through, mode 3 the vertical ones;
      // the other pair needs a second press in a row.
      const bool free = horizontal == (settings.cursorMode == 2);
      if (free) {
        ++count;
        if (horizontal) {
          s.armed[kArmedUp] = s.armed[kArmedDown] = 0;
        } else {
          s.armed[kArmedLeft] = s.armed[kArmedRight] = 0;
        }
      } else {
        if (s.armed[d]) ++count;
        s.armed[d] = 1;
      }
      break;
    }
    case 4:
      if (s.armed[d]) ++count;
      for (int32_t i = kArmedUp; i <= kArmedRight; ++i) s.armed[i] = i == d ? 1 : 0;
      break;
  }
  if (settings.doublePress) s.armed[kArmedStart] = 0;
}

void PressKey(Engine& engine, LogicalKey key) {
  InputState& s = engine.input;
  const InputSettings& settings = engine.inputSettings;
  if (IsDirection(key)) {
    PressDirection(s, settings, key);
  } else if (key == kKeyStart) {
    if (settings.doublePress) {
      if (s.armed[kArmedStart]) ++s.counts[kCountStart];
      s.armed[kArmedStart] = 1;
    } else {
      ++s.counts[kCountStart];
      s.armed[kArmedStart] = 0;
    }
  } else {
    ++s.counts[kCountOf[key]];
  }
}

void MenuKey(Engine& engine) {
  InputState& s = engine.input;
  const int32_t centre = engine.inputSettings.centreKey;
  // Quick save and quick load can be chosen for the centre key in the menu;
  // the press then does what its name says.
  if ((centre == 4 || centre == 5) && s.counts[kCountStart] == 1) {
    const bool done =
        centre == 4 ? engine.hooks().QuickSave(engine) : engine.hooks().QuickLoad(engine);
    if (done) s.counts[kCountStart] = 0;
  }
  if (centre == 1) {
    if (s.counts[kCountStart] == 1 || s.counts[kCountB] == 1) {
      if (engine.hooks().OpenMenu(engine)) s.counts[kCountStart] = s.counts[kCountB] = 0;
    }
  } else if (s.counts[kCountB] == 1) {
    if (engine.hooks().OpenMenu(engine)) s.counts[kCountB] = 0;
  }
}

}  // namespace

void InitKeyMap(KeyMap* map, const uint16_t defaultKeys[8]) {
  *map = KeyMap{};
  for (int i = 0; i < 8; ++i) map->codes[kDefaultListKeys[i]] = defaultKeys[i];
  for (int i = 0; i < kLogicalKeyCount; ++i) map->defaults[i] = map->codes[i];
}

int32_t ParseKeyName(const KeyMap& map, const char* text) {
  if (text == nullptr || text[0] == '\0' || text[1] == '\0') return -1;
  for (const KeyName& k : kKeyNames) {
    if (EqualAsciiNoCase(text, k.name)) return map.defaults[k.key];
  }
  if (text[2] != '\0') return -1;
  // Two characters: hexadecimal digits. A character that is not one counts 0
  // in the first place and is skipped in the second, so "G5" is 0x05 and "5G"
  // is 0x05 as well.
  const int32_t high = HexValue(text[0]);
  const int32_t low = HexValue(text[1]);
  if (low < 0) return high < 0 ? 0 : high;
  return (high < 0 ? 0 : high) * 16 + low;
}

void SetKeyFromConfig(KeyMap* map, int32_t logicalKey, const char* text) {
  if (logicalKey < 0 || logicalKey >= kLogicalKeyCount) return;
  const int32_t code = ParseKeyName(*map, text);
  map->codes[logicalKey] = code < 0 ? map->defaults[logicalKey] : static_cast<uint16_t>(code);
}

void OnKey(Engine& engine, int32_t code, int32_t pressed) {
  KeyMap& map = engine.keyMap;
  InputState& s = engine.input;
  if (pressed) {
    ++map.pressCounter;
  } else {
    if (map.pressCounter != 0) {
      if (code != 0 && code == map.codes[kKeyLeft]) s.counts[kCountLeft] = 0;
      if (code != 0 && code == map.codes[kKeyRight]) s.counts[kCountRight] = 0;
      return;
    }
    // A release with no press since start (the key that launched the player)
    // clears the counts. It is not a press and does not count as one.
    for (int32_t& c : s.counts) c = 0;
    return;
  }
  if (code == 0) return;  // D and E without a code must not catch stray events
  if (code == kKeyCodePageUp || code == kKeyCodePageDown) {
    const int32_t step = code == kKeyCodePageUp ? -1 : 1;
    // At the newest page, Page Down reads on like the confirm key.
    if (!engine.hooks().TurnPage(engine, step) && step > 0) ++s.counts[kCountC];
    return;
  }
  for (int32_t k = 0; k < kLogicalKeyCount; ++k) {
    if (map.codes[k] == code) PressKey(engine, static_cast<LogicalKey>(k));
  }
  MenuKey(engine);
}

void ScreenToTarget(int32_t screenWidth, int32_t screenHeight, int32_t targetWidth,
                    int32_t targetHeight, int32_t x, int32_t y, int32_t* tx, int32_t* ty) {
  const bool portrait = screenHeight > screenWidth;
  if (targetWidth == 640 && targetHeight == 480 && screenWidth < 480 && screenHeight < 480) {
    x *= 2;
    y *= 2;
    screenWidth *= 2;
  }
  if (portrait) {
    *tx = (targetWidth - 1) - y;
    *ty = x;
  } else {
    *tx = x - screenWidth + targetWidth;
    *ty = y;
  }
}

namespace {

void StoreStylus(Engine& engine, int32_t x, int32_t y) {
  ScreenToTarget(engine.platform().ScreenWidth(), engine.platform().ScreenHeight(),
                 kTargetWidth, kTargetHeight, x, y, &engine.input.stylusX,
                 &engine.input.stylusY);
}

}  // namespace

void OnStylusDown(Engine& engine, int32_t x, int32_t y) {
  engine.input.tapPending = 1;
  engine.input.stylusHeld = 1;
  StoreStylus(engine, x, y);
}

void OnStylusMove(Engine& engine, int32_t x, int32_t y) {
  StoreStylus(engine, x, y);
}

void OnStylusUp(Engine& engine, int32_t, int32_t) {
  engine.input.tapPending = 0;
  engine.input.stylusHeld = 0;
  engine.input.releasePending = 1;
}

void LatchInput(Engine& engine) {
  InputState& s = engine.input;
  s.tap = s.tapPending;
  s.release = s.releasePending;
  s.tapPending = 0;
  s.releasePending = 0;
  if (s.tap) {
    s.counts[kCountA] = s.counts[kCountB] = s.counts[kCountC] = 0;
    ClearDirectionsAndStart(s);
  } else if (s.counts[kCountC] == 1 || s.counts[kCountA] == 1 || s.counts[kCountB] == 1) {
    ClearDirectionsAndStart(s);
  }
  if (engine.hooks().MenuOpen(engine)) return;
  InputSettings& settings = engine.inputSettings;
  if (settings.lockSkip && s.counts[kCountLeft] == 1) {
    s.counts[kCountLeft] = 0;
    settings.skipMode = 1;
  } else if (settings.skipMode && (s.counts[kCountC] == 1 || s.tap || s.counts[kCountRight] == 1)) {
    settings.skipMode = 0;
    s.counts[kCountC] = 0;
    s.tap = 0;
    s.counts[kCountRight] = 0;
  }
}

void ClearFrameInput(Engine& engine) {
  InputState& s = engine.input;
  for (InputCount c :
       {kCountUp, kCountDown, kCountStart, kCountC, kCountA, kCountB, kCountD, kCountE}) {
    s.counts[c] = 0;
  }
}

int32_t TapInRect(const Engine& engine, int32_t x, int32_t y, int32_t width, int32_t height) {
  const PixelRect r = VirtualToTargetRect(x, y, width, height);
  const int32_t sx = engine.input.stylusX, sy = engine.input.stylusY;
  return sx >= r.left && sx <= r.right && sy >= r.top && sy <= r.bottom ? 1 : 0;
}

bool SkipRequested(const Engine& engine) {
  const InputState& s = engine.input;
  return s.tap || s.counts[kCountC] == 1 || s.counts[kCountRight] == 1 ||
         s.counts[kCountLeft] != 0 || engine.inputSettings.skipMode;
}
