// The working picture of the image stage: rows top to bottom, no padding,
// 3 bytes (blue, green, red) or 4 bytes (blue, green, red, alpha) per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/pipeline/pixel_bytes.h"

namespace ferrule {

struct RawPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t channels = 3;  // 3 or 4
  PixelBytes pixels;
  // Size on the 800 x 600 screen carried into the record, and the columns
  // the sprite trim removed from each side.
  uint32_t virtualWidth = 0;
  uint32_t virtualHeight = 0;
  uint32_t trim = 0;

  const uint8_t* At(uint32_t x, uint32_t y) const {
    return &pixels[(size_t{y} * width + x) * channels];
  }
};

}  // namespace ferrule
