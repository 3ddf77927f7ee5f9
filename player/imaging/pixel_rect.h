// Rectangles and pixel destinations shared by the blitters and the compositor.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Right and bottom are exclusive.
struct PixelRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool operator==(const PixelRect&) const = default;
};

inline PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// An RGB565 destination: the first pixel, the row length in pixels and the
// size that may be written.
struct Surface {
  uint16_t* pixels = nullptr;
  int32_t stride = 0;
  int32_t width = 0;
  int32_t height = 0;

  uint16_t* Row(int32_t y) const { return pixels + static_cast<ptrdiff_t>(y) * stride; }
  PixelRect Bounds() const { return {0, 0, width, height}; }
};
