// The two coordinate spaces of the player: scripts and screens place things on
// an 800 x 600 virtual screen; the back buffer, pictures and layers use the
// 640 x 480 target. Conversions truncate.
#pragma once

#include <cstdint>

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
