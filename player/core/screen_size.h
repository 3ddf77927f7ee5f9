// The two coordinate spaces, fixed at start: the 800 x 600 virtual screen of
// scripts and screens, and the target (the back buffer's size).
#pragma once

#include <cstdint>

struct ScreenSizes {
  int32_t virtualWidth = 800;
  int32_t virtualHeight = 600;
  int32_t targetWidth = 640;
  int32_t targetHeight = 480;
};

inline ScreenSizes g_screen;

// Virtual to target, truncating.
inline int32_t VirtualToTargetX(int32_t x) {
  return x * g_screen.targetWidth / g_screen.virtualWidth;
}
inline int32_t VirtualToTargetY(int32_t y) {
  return y * g_screen.targetHeight / g_screen.virtualHeight;
}
