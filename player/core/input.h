// Keys and stylus turned into per-frame input counts.
#pragma once

#include <cstdint>

class Engine;

// Logical keys in the KeyMap's order.
enum LogicalKey : int32_t {
  kKeyUp = 0,
  kKeyDown,
  kKeyLeft,
  kKeyRight,
  kKeyA,
  kKeyB,
  kKeyC,
  kKeyD,
  kKeyE,
  kKeyStart,
  kLogicalKeyCount
};

struct KeyMap {
  uint16_t codes[kLogicalKeyCount] = {};
  uint16_t defaults[kLogicalKeyCount] = {};
  uint32_t pressCounter = 0;  // key presses since start
};

// Index of each key's count in InputState::counts (the counts' own order).
enum InputCount : int32_t {
  kCountUp = 0,
  kCountDown,
  kCountLeft,
  kCountRight,
  kCountStart,
  kCountC,
  kCountA,
  kCountB,
  kCountD,
  kCountE,
  kInputCountCount
};

// Armed flags of the cursor modes and the double press.
enum ArmedKey : int32_t {
  kArmedUp = 0,
  kArmedDown,
  kArmedLeft,
  kArmedRight,
  kArmedStart,
  kArmedCount
};

struct InputState {
  int32_t counts[kInputCountCount] = {};
  int32_t armed[kArmedCount] = {};
  int32_t stylusX = 0;  // target pixels
  int32_t stylusY = 0;
  int32_t tap = 0;  // this frame
  int32_t tapPending = 0;
  int32_t stylusHeld = 0;
  int32_t release = 0;  // this frame
  int32_t releasePending = 0;
};

// The settings that shape the keys (filled from the configuration).
struct InputSettings {
  int32_t cursorMode = 0;   // 0 normal .. 4 full suppression
  int32_t doublePress = 0;  // 1: the centre key counts on its second press
  int32_t centreKey = 1;    // 0 none, 1 menu, 2 hide window, 3 text log, 4 quick save, 5 quick load
  int32_t lockSkip = 0;     // 1: the skip key switches skip mode on
  int32_t skipMode = 0;
};

// The configuration section and key names, in the KeyMap's order.
extern const char* const kKeyConfigSection;
extern const char* const kKeyConfigNames[kLogicalKeyCount];

// Takes the default codes from the platform's default key list (up, down,
// left, right, A, B, C, start); D and E get none.
void InitKeyMap(KeyMap* map, const uint16_t defaultKeys[8]);
int32_t ParseKeyName(const KeyMap& map, const char* text);
void SetKeyFromConfig(KeyMap* map, int32_t logicalKey, const char* text);

void OnKey(Engine& engine, int32_t code, int32_t pressed);
void OnStylusDown(Engine& engine, int32_t x, int32_t y);
void OnStylusMove(Engine& engine, int32_t x, int32_t y);
void OnStylusUp(Engine& engine, int32_t x, int32_t y);
void LatchInput(Engine& engine);
void ClearFrameInput(Engine& engine);
int32_t TapInRect(const Engine& engine, int32_t x, int32_t y, int32_t width, int32_t height);

// The stylus transform alone: screen point to target pixels.
void ScreenToTarget(int32_t screenWidth, int32_t screenHeight, int32_t targetWidth,
                    int32_t targetHeight, int32_t x, int32_t y, int32_t* tx, int32_t* ty);
// Skip inputs of this frame, read by waiting effects.
bool SkipRequested(const Engine& engine);
