// Small readers of the PC game's formats, written straight from their
// descriptions and kept independent of the builder's encoders, so that the
// tests check what the builder writes against what the converter expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A decoded picture: blue, green, red (and alpha for 32-bit) per pixel; 8-bit
// pictures (variant-1 palette files) keep indices and a blue-green-red palette.
struct RefPicture {
  bool ok = false;
  int width = 0, height = 0, bitsPerPixel = 0;
  bool hasAlpha = false;
  int variant = 0;
  uint32_t colourMode = 0;
  uint32_t filtersUsed = 0;  // bit f for each variant-2 row filter f met
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;
};
RefPicture RefDecodeTqz(const std::vector<uint8_t>& file);

// The ring-LZ77 stream decoded into at most outSize bytes.
std::vector<uint8_t> RefRingLz77Decode(const uint8_t* src, size_t size, size_t outSize);

// Coded game audio: blocks of 8192 bytes to 16-bit samples, floating point.
std::vector<int16_t> RefDecodeGameAudio(const uint8_t* coded, size_t codedSize, size_t samples);
