// Row kernels of the blitters, written per channel in 16-bit arithmetic so
// that the compiler can run eight pixels per vector step. Every product fits
// 16 bits: a 6-bit field times a weight of at most 64, a widened channel
// times a factor of at most 256 (248 x 256 < 65536). Per channel, the
// six-bit blend gives the same bits as the paired red-blue form of Blend6.
#pragma once

#include <cstdint>
#include <cstring>

// Blends s over d with the weight c (0-64) of each pixel: c(a) for a pixel
// alpha a at draw weight w (= draw alpha >> 2, 0-64) is w for a >= 252 and
// (w x (a >> 2)) >> 6 below; a <= 3 gives 0, which leaves d exactly, and a
// weight of 64 copies s exactly.
inline void BlendRowAlphaSpan(uint16_t* __restrict d, const uint16_t* __restrict s,
                              const uint8_t* __restrict a, int32_t n, uint32_t drawWeight) {
  const uint16_t w = static_cast<uint16_t>(drawWeight);
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t ai = a[i];
    const uint16_t c = ai >= 252 ? w : static_cast<uint16_t>((w * (ai >> 2)) >> 6);
    const uint16_t inv = static_cast<uint16_t>(64 - c);
    const uint16_t dv = d[i], sv = s[i];
    const uint16_t r = static_cast<uint16_t>(((dv >> 11) * inv + (sv >> 11) * c) >> 6);
    const uint16_t g =
        static_cast<uint16_t>((((dv >> 5) & 63) * inv + ((sv >> 5) & 63) * c) >> 6);
    const uint16_t b = static_cast<uint16_t>(((dv & 31) * inv + (sv & 31) * c) >> 6);
    d[i] = static_cast<uint16_t>((r << 11) | (g << 5) | b);
  }
}

// As BlendRowAlphaSpan, passing over runs of 32 clear pixels and copying
// runs of 32 opaque ones at full draw weight: figures are mostly one or the
// other, with edges between.
inline void BlendRowAlpha(uint16_t* __restrict d, const uint16_t* __restrict s,
                          const uint8_t* __restrict a, int32_t n, uint32_t drawWeight) {
  constexpr int32_t kRun = 32;
  int32_t i = 0;
  for (; i + kRun <= n; i += kRun) {
    uint64_t any = 0, all = ~uint64_t{0};
    for (int32_t k = 0; k < kRun; k += 8) {
      uint64_t v;
      std::memcpy(&v, a + i + k, 8);
      any |= v;
      all &= v;
    }
    if (any == 0) continue;
    if (drawWeight == 64 && (all & 0xFCFCFCFCFCFCFCFCull) == 0xFCFCFCFCFCFCFCFCull) {
      std::memcpy(d + i, s + i, kRun * 2);
      continue;
    }
    BlendRowAlphaSpan(d + i, s + i, a + i, kRun, drawWeight);
  }
  BlendRowAlphaSpan(d + i, s + i, a + i, n - i, drawWeight);
}

// Blends s over d with one weight c (0-64).
inline void BlendRow(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n,
                     uint32_t weight) {
  const uint16_t c = static_cast<uint16_t>(weight), inv = static_cast<uint16_t>(64 - weight);
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t dv = d[i], sv = s[i];
    const uint16_t r = static_cast<uint16_t>(((dv >> 11) * inv + (sv >> 11) * c) >> 6);
    const uint16_t g =
        static_cast<uint16_t>((((dv >> 5) & 63) * inv + ((sv >> 5) & 63) * c) >> 6);
    const uint16_t b = static_cast<uint16_t>(((dv & 31) * inv + (sv & 31) * c) >> 6);
    d[i] = static_cast<uint16_t>((r << 11) | (g << 5) | b);
  }
}

// Adds s, scaled per pixel by f / 256, to d with each widened channel
// stopping at 255. f(a) at draw alpha k is k for a = 255 and (k x a) >> 8
// otherwise (0 for a = 0, which leaves d exactly). Without an alpha plane
// (a == nullptr) f is the draw alpha.
inline void AddRowAlpha(uint16_t* __restrict d, const uint16_t* __restrict s,
                        const uint8_t* __restrict a, int32_t n, uint32_t drawAlpha) {
  const uint16_t k = static_cast<uint16_t>(drawAlpha);
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t ai = a[i];
    const uint16_t f = ai == 255 ? k : static_cast<uint16_t>((k * ai) >> 8);
    const uint16_t dv = d[i], sv = s[i];
    // Sums stay below 511, so signed 16-bit lanes (and their min) serve.
    int16_t r = static_cast<int16_t>(((dv >> 8) & 0xF8) + ((((sv >> 8) & 0xF8) * f) >> 8));
    int16_t g = static_cast<int16_t>(((dv >> 3) & 0xFC) + ((((sv >> 3) & 0xFC) * f) >> 8));
    int16_t b = static_cast<int16_t>(((dv << 3) & 0xF8) + ((((sv << 3) & 0xF8) * f) >> 8));
    r = r > 255 ? int16_t{255} : r;
    g = g > 255 ? int16_t{255} : g;
    b = b > 255 ? int16_t{255} : b;
    d[i] = static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
  }
}

inline void AddRow(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n,
                   uint32_t drawAlpha) {
  const uint16_t f = static_cast<uint16_t>(drawAlpha);
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t dv = d[i], sv = s[i];
    // Sums stay below 511, so signed 16-bit lanes (and their min) serve.
    int16_t r = static_cast<int16_t>(((dv >> 8) & 0xF8) + ((((sv >> 8) & 0xF8) * f) >> 8));
    int16_t g = static_cast<int16_t>(((dv >> 3) & 0xFC) + ((((sv >> 3) & 0xFC) * f) >> 8));
    int16_t b = static_cast<int16_t>(((dv << 3) & 0xF8) + ((((sv << 3) & 0xF8) * f) >> 8));
    r = r > 255 ? int16_t{255} : r;
    g = g > 255 ? int16_t{255} : g;
    b = b > 255 ? int16_t{255} : b;
    d[i] = static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
  }
}
