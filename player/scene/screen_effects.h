// Screen effects of the scripts and screens: each is started by one call and
// then polled once per frame until it reports that it is done.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Scene;

// The running effect's own state, kept in the scene.
struct EffectState {
  uint32_t start = 0;       // flash: time of the start
  uint32_t lastChange = 0;  // shake: time of the last turn
  int32_t counter = 0;      // shake: turns left
};

// What an effect call needs from the engine around it.
struct EffectEnv {
  uint32_t now = 0;            // the frame time
  bool first = true;           // the script is not yet waiting on this effect
  bool effectsEnabled = true;  // EFFECT_USE
  bool skipInput = false;      // a tap, a confirm count of 1, the skip key or skip mode
  bool skipKeyOrMode = false;  // the skip key's count is nonzero or skip mode is on
  bool messageWindowShown = false;
  std::function<void()> hideMessageWindow;
  std::function<void()> clearSkipInputs;  // called when a skip input ended an effect
  // Sets the background picture (image slot 28 shown on layer 28).
  std::function<void(const char* name)> showBackground;
  // Reads the shatter's mask; false when there is none to use.
  std::function<bool(std::vector<uint8_t>* mask, int32_t* width, int32_t* height)> loadShatterMask;
};

// Effect codes: the low 8 bits of the command's operand, the next 8 bits a
// sub-code.
enum EffectCode : int32_t {
  kEffectCrossfade0 = 0,
  kEffectCrossfade1 = 1,
  kEffectFadeToBlack = 2,
  kEffectFlash = 3,
  kEffectShakeX = 4,
  kEffectShakeY = 6,
  kEffectSoftWipe = 13,
  kEffectShatter = 14,
};

// Runs one call of an effect: 1 when it is done, 0 while it runs. *retry is
// set when the call only prepared the effect (hid the message window) and the
// effect starts on the next call, which counts as a first call again.
int RunScreenEffect(Scene& scene, const EffectEnv& env, int32_t code, bool* retry);

// Frees image slot 0 and layer 0, copies the back buffer into image slot 0
// and shows it on layer 0 in front of everything.
void CaptureToFrontLayer(Scene& scene);
// Captures the screen and starts the shatter of kind 1 or 2 with the mask
// (25 frames of a block's outline side by side). Without a usable mask layer 0
// draws nothing and the shatter ends at once.
void StartShatter(Scene& scene, int32_t kind, std::vector<uint8_t> mask, int32_t maskWidth,
                  int32_t maskHeight);
// Whether a wipe (soft wipe or shatter) is still running.
bool ScreenWipeRunning(const Scene& scene);
