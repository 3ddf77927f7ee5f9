// The two coordinate spaces of the player: scripts and screens place things on
// an 800 x 600 virtual screen; the back buffer, pictures and layers use the
// 640 x 480 target. These are the player's only conversions between them.
// They truncate, and work in 64 bits so that any script value converts
// without overflow.
#pragma once

#include <algorithm>
#include <cstdint>

#include "player/imaging/pixel_rect.h"

constexpr int32_t kVirtualWidth = 800;
constexpr int32_t kVirtualHeight = 600;
constexpr int32_t kTargetWidth = 640;
constexpr int32_t kTargetHeight = 480;

constexpr int32_t ToTargetX(int32_t v) {
  return static_cast<int32_t>(static_cast<int64_t>(v) * kTargetWidth / kVirtualWidth);
}
constexpr int32_t ToTargetY(int32_t v) {
  return static_cast<int32_t>(static_cast<int64_t>(v) * kTargetHeight / kVirtualHeight);
}
constexpr int32_t ToVirtualX(int32_t t) {
  return static_cast<int32_t>(static_cast<int64_t>(t) * kVirtualWidth / kTargetWidth);
}
constexpr int32_t ToVirtualY(int32_t t) {
  return static_cast<int32_t>(static_cast<int64_t>(t) * kVirtualHeight / kTargetHeight);
}
// In thousandths of a target pixel, for positions that move by fractions.
constexpr int64_t ToTargetMilliX(int32_t v) {
  return int64_t{v} * 1000 * kTargetWidth / kVirtualWidth;
}
constexpr int64_t ToTargetMilliY(int32_t v) {
  return int64_t{v} * 1000 * kTargetHeight / kVirtualHeight;
}

// The target rectangle of a virtual one: the corner and the size converted
// each on its own (so a size truncates as a size), the far edges held within
// the 32-bit range.
constexpr PixelRect VirtualToTargetRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  auto fit = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  const int32_t left = ToTargetX(x), top = ToTargetY(y);
  return {left, top, fit(int64_t{left} + ToTargetX(width)),
          fit(int64_t{top} + ToTargetY(height))};
}
