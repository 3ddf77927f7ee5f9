// Writer of the PC game's ".tqz" pictures. A 20-byte header (width, height,
// variant, colour mode), a palette when the mode names one, then the data:
// variant 2 is a zlib stream of filtered rows (24-bit, 32-bit with alpha) or
// of index rows padded to four bytes (palette); variant 1 is the byte-oriented
// LZ77 stream of unpadded rows (24-bit or palette).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/samplegame/picture.h"

enum class TqzMode {
  k24,       // blue, green, red
  k32,       // with alpha
  kPalette,  // up to 256 colours, from the picture's own (it must have few enough)
};

// Row filters of variant 2. kCycle rotates through 0-4 row by row, starting the
// first row with 0 (filters 1-3 need a row above).
enum TqzFilter : int {
  kFilterLeft = 0,
  kFilterUp = 1,
  kFilterUpLeft = 2,
  kFilterUpRight = 3,
  kFilterRunPlanes = 4,
  kFilterCycle = -1
};

// Returns an empty vector when the picture does not fit the mode (a palette
// of more than 256 colours, a size beyond 16 bits, a 32-bit variant 1).
std::vector<uint8_t> EncodeTqzVariant2(const Picture& pic, TqzMode mode, int filter);
std::vector<uint8_t> EncodeTqzVariant1(const Picture& pic, TqzMode mode);

// The distinct colours of a picture in first-seen order (alpha ignored), or an
// empty list when there are more than limit.
std::vector<Rgba> PictureColours(const Picture& pic, size_t limit);
