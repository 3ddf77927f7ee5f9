// Whole zlib streams of the game's files (wrapped voices, compressed
// pictures) inflated into a buffer of a known size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ferrule {

enum class InflateResult {
  kEnded,    // the stream ended, its checksum right, within the buffer
  kFilled,   // the buffer is full and the stream goes on; what is there is right
  kDamaged,  // anything else
};

// Inflates the zlib stream in[0..inSize) into out[0..outSize), setting
// *produced to the bytes written. Bytes after the stream's end are ignored.
InflateResult InflateInto(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize,
                          size_t* produced);

}  // namespace ferrule
