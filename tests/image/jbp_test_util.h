// Shared helpers of the picture tests: synthetic pictures and a floating-point
// reference of the block transform and colour conversion.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace jbptest {

// A 24- or 32-bit picture in the converter's byte order (blue, green, red[, alpha]).
struct TestPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  int bitsPerPixel = 24;
  std::vector<uint8_t> bytes;
  uint8_t* At(uint32_t x, uint32_t y) {
    return bytes.data() + (static_cast<size_t>(y) * width + x) * (bitsPerPixel / 8);
  }
};

enum class Pattern { kGradient, kNoise, kFlat, kText, kPhoto };

inline TestPicture MakePicture(Pattern pattern, uint32_t w, uint32_t h, int bpp = 24,
                               uint32_t seed = 1) {
  TestPicture p;
  p.width = w;
  p.height = h;
  p.bitsPerPixel = bpp;
  p.bytes.assign(static_cast<size_t>(w) * h * (bpp / 8), 0);
  std::mt19937 rng(seed);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* px = p.At(x, y);
      int r = 0, g = 0, b = 0;
      switch (pattern) {
        case Pattern::kGradient:
          r = static_cast<int>(x * 255 / (w > 1 ? w - 1 : 1));
          g = static_cast<int>(y * 255 / (h > 1 ? h - 1 : 1));
          b = (r + g) / 2;
          break;
        case Pattern::kNoise:
          // Grey, so that chroma subsampling loses nothing.
          r = g = b = static_cast<int>(rng() & 255);
          break;
        case Pattern::kFlat:
          r = 200, g = 90, b = 30;
          break;
        case Pattern::kText: {
          // Dark strokes on a light page: one-pixel and two-pixel lines.
          bool ink = (x % 7 == 0 && y % 16 < 12) || (y % 16 == 5 && x % 24 < 18) ||
                     ((x + y) % 11 == 0 && y % 16 < 12);
          r = g = b = ink ? 16 : 240;
          break;
        }
        case Pattern::kPhoto: {
          // Smooth shapes with fine texture and mild noise, like a scanned scene.
          double fx = x / 640.0, fy = y / 480.0;
          double base = 128 + 60 * std::sin(fx * 9 + fy * 4) + 40 * std::cos(fy * 13 - fx * 3);
          double tex = 12 * std::sin(x * 0.9) * std::cos(y * 0.7);
          int n = static_cast<int>(rng() % 9) - 4;
          r = static_cast<int>(base + tex) + n;
          g = static_cast<int>(base * 0.8 + 30 * std::sin(fx * 20)) + n;
          b = static_cast<int>(255 - base * 0.7 + tex) + n;
          break;
        }
      }
      px[0] = static_cast<uint8_t>(std::clamp(b, 0, 255));
      px[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
      px[2] = static_cast<uint8_t>(std::clamp(r, 0, 255));
      if (bpp == 32) px[3] = static_cast<uint8_t>((x * 3 + y) & 255);
    }
  }
  return p;
}

// PSNR of decoded RGB565 pixels (row stride in pixels) against the source
// truncated to RGB565, over the source's own width and height, per channel
// scaled to 8 bits.
inline double Psnr565(const TestPicture& src, const uint16_t* px, size_t stridePixels) {
  double sum = 0;
  size_t n = 0;
  for (uint32_t y = 0; y < src.height; ++y) {
    for (uint32_t x = 0; x < src.width; ++x) {
      const uint8_t* s =
          src.bytes.data() + (static_cast<size_t>(y) * src.width + x) * (src.bitsPerPixel / 8);
      uint16_t v = px[y * stridePixels + x];
      int dr = ((v >> 11) << 3) - (s[2] & 0xF8);
      int dg = (((v >> 5) & 63) << 2) - (s[1] & 0xFC);
      int db = ((v & 31) << 3) - (s[0] & 0xF8);
      sum += dr * dr + dg * dg + db * db;
      n += 3;
    }
  }
  if (sum == 0) return 99.0;
  return 10 * std::log10(255.0 * 255.0 * n / sum);
}

// The textbook 8 x 8 inverse DCT in doubles over dequantised coefficients.
inline void FloatInverseTransform(const int16_t* coef, const uint8_t* quant, double* out) {
  const double kPi = 3.14159265358979323846;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      double s = 0;
      for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u) {
          double cu = u == 0 ? std::sqrt(0.5) : 1.0;
          double cv = v == 0 ? std::sqrt(0.5) : 1.0;
          s += cu * cv * coef[v * 8 + u] * quant[v * 8 + u] * std::cos((2 * x + 1) * u * kPi / 16) *
               std::cos((2 * y + 1) * v * kPi / 16);
        }
      }
      out[y * 8 + x] = s / 4;
    }
  }
}

}  // namespace jbptest
