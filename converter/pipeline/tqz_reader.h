// Reader of the PC game's ".tqz" pictures. Two storage variants: variant 2
// (zlib-compressed rows with per-row prediction filters; 24-bit, 32-bit with
// alpha, or palette) and the older variant 1 (ring LZ77; 24-bit or palette).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/pipeline/pixel_bytes.h"

namespace ferrule {

// A decoded picture: rows top to bottom, exactly width x bytes-per-pixel long,
// bytes blue, green, red (then alpha). 8-bit pictures index the palette, whose
// entries are already in blue, green, red order.
struct TqzPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bitsPerPixel = 0;  // 24, 32, or 8 with palette
  bool hasAlpha = false;      // exactly when the colour mode is 1
  PixelBytes pixels;
  std::vector<uint8_t> palette;  // 3 bytes per entry
};

enum class TqzStatus {
  kOk,
  kTruncated,   // the header, palette or compressed data ends early
  kAbsurdSize,  // zero or implausibly large width or height
  kBadStream,   // the zlib stream does not inflate
  kBadFilter,   // a row filter above 4
};

const char* TqzStatusText(TqzStatus status);

// Limits that keep a damaged header from asking for gigabytes.
constexpr uint32_t kTqzMaxSide = 16384;
constexpr uint64_t kTqzMaxPixels = 32ull * 1024 * 1024;

TqzStatus DecodeTqz(const uint8_t* data, size_t size, TqzPicture* out);

// Writes count pixels of 3 bytes, each the colour its index picks. A colour
// holds blue, green and red in its low three bytes and 0 in the top byte.
void ExpandPaletteIndices(const uint8_t* indices, size_t count, const uint32_t colours[256],
                          uint8_t* out);

}  // namespace ferrule
