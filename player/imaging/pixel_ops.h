// Per-pixel arithmetic of the RGB565 blitters. Everything is integer; the
// results are exact functions of their inputs so that tests can compare
// whole frames.
#pragma once

#include <cstdint>

// Six-bit blend: weight c (0-64) of s over d. Red and blue are blended as one
// pair: blue times 64 stays below 2048, so it never reaches the lowest bit of
// red, and the pair costs one multiply per side.
inline uint16_t Blend6(uint32_t d, uint32_t s, uint32_t c) {
  uint32_t inv = 64 - c;
  uint32_t rb = ((d & 0xF81F) * inv + (s & 0xF81F) * c) >> 6;
  uint32_t g = ((d & 0x07E0) * inv + (s & 0x07E0) * c) >> 6;
  return static_cast<uint16_t>((rb & 0xF81F) | (g & 0x07E0));
}

// Channels widened to 8 bits: red and blue times 8, green times 4.
inline uint32_t WideR(uint32_t p) {
  return (p >> 8) & 0xF8;
}
inline uint32_t WideG(uint32_t p) {
  return (p >> 3) & 0xFC;
}
inline uint32_t WideB(uint32_t p) {
  return (p << 3) & 0xF8;
}

inline uint16_t PackWide(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

// 0xRRGGBB to RGB565.
inline uint16_t PackRgb(uint32_t rgb) {
  return PackWide((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Adds (r, g, b), in widened units, to d; each channel stops at 255.
inline uint16_t AddSaturate(uint32_t d, uint32_t r, uint32_t g, uint32_t b) {
  r += WideR(d);
  g += WideG(d);
  b += WideB(d);
  return PackWide(r > 255 ? 255 : r, g > 255 ? 255 : g, b > 255 ? 255 : b);
}

// Adds s scaled by f / 256 (f 0-256).
inline uint16_t AddScaled(uint32_t d, uint32_t s, uint32_t f) {
  return AddSaturate(d, (WideR(s) * f) >> 8, (WideG(s) * f) >> 8, (WideB(s) * f) >> 8);
}

// A picture pixel with its own alpha a (0-255) drawn at draw alpha 0-256.
// At draw alpha 256 this is the opaque rule (a <= 3 skipped, weight 63 taken
// as a copy), since (64 x (a >> 2)) >> 6 = a >> 2.
inline uint16_t PutAlphaPixel(uint32_t d, uint32_t s, uint32_t a, uint32_t drawAlpha) {
  if (a <= 3) return static_cast<uint16_t>(d);
  if (a >= 252) {
    return drawAlpha >= 256 ? static_cast<uint16_t>(s) : Blend6(d, s, drawAlpha >> 2);
  }
  return Blend6(d, s, ((drawAlpha >> 2) * (a >> 2)) >> 6);
}

// Additive counterpart: a = 0 skipped, a = 255 takes the draw alpha whole.
inline uint16_t AddAlphaPixel(uint32_t d, uint32_t s, uint32_t a, uint32_t drawAlpha) {
  if (a == 0) return static_cast<uint16_t>(d);
  uint32_t f = a == 255 ? drawAlpha : (drawAlpha * a) >> 8;
  return AddScaled(d, s, f);
}
