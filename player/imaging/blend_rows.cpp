#include "player/imaging/blend_rows.h"

#include <cstring>

// Each kernel is built twice, for AVX2 and for the base instruction set; the
// loader picks the one the processor runs.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define VELVIN_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define VELVIN_KERNEL
#endif

namespace {

inline void BlendRowAlphaSpan(uint16_t* __restrict d, const uint16_t* __restrict s,
                              const uint8_t* __restrict a, int32_t n, uint32_t drawWeight) {
  const uint16_t w = static_cast<uint16_t>(drawWeight);
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t ai = a[i];
    const uint16_t c = ai >= 252 ? w : static_cast<uint16_t>((w * (ai >> 2)) >> 6);
    const uint16_t inv = static_cast<uint16_t>(64 - c);
    const uint16_t dv = d[i], sv = s[i];
    const uint16_t r = static_cast<uint16_t>(((dv >> 11) * inv + (sv >> 11) * c) >> 6);
    const uint16_t g = static_cast<uint16_t>((((dv >> 5) & 63) * inv + ((sv >> 5) & 63) * c) >> 6);
    const uint16_t b = static_cast<uint16_t>(((dv & 31) * inv + (sv & 31) * c) >> 6);
    d[i] = static_cast<uint16_t>((r << 11) | (g << 5) | b);
  }
}

}  // namespace

// Runs of 32 pixels whose alpha bytes are all 0 are passed over; at full
// draw weight, runs whose alpha bytes are all at least 252 are copied.
VELVIN_KERNEL void BlendRowAlpha(uint16_t* __restrict d, const uint16_t* __restrict s,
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

VELVIN_KERNEL void BlendRow(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n,
                            uint32_t weight) {
  const uint16_t c = static_cast<uint16_t>(weight), inv = static_cast<uint16_t>(64 - weight);
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t dv = d[i], sv = s[i];
    const uint16_t r = static_cast<uint16_t>(((dv >> 11) * inv + (sv >> 11) * c) >> 6);
    const uint16_t g = static_cast<uint16_t>((((dv >> 5) & 63) * inv + ((sv >> 5) & 63) * c) >> 6);
    const uint16_t b = static_cast<uint16_t>(((dv & 31) * inv + (sv & 31) * c) >> 6);
    d[i] = static_cast<uint16_t>((r << 11) | (g << 5) | b);
  }
}

VELVIN_KERNEL void AddRowAlpha(uint16_t* __restrict d, const uint16_t* __restrict s,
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

VELVIN_KERNEL void AddRow(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n,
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
