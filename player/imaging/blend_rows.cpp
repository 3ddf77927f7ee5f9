#include "player/imaging/blend_rows.h"

#include <cstring>

#include "player/imaging/blend_simd.h"

// Each kernel is built twice, for AVX2 and for the base instruction set; the
// loader picks the one the processor runs. Not under the thread sanitizer,
// whose instrumented choosers would run before its runtime is up.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define VELVIN_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define VELVIN_KERNEL
#endif

namespace {

// One channel of the six-bit blend, (d x (64 - c) + s x c) >> 6. That sum is
// 64d + (s - d)c, and an arithmetic shift floors, so it equals
// d + (((s - d) x c) >> 6) with the difference signed: one product instead of
// two, and |(s - d) x c| <= 63 x 64 keeps it in 16-bit lanes.
inline uint16_t Mix(uint16_t d, uint16_t s, uint16_t /*inv*/, uint16_t c) {
  const auto diff = static_cast<int16_t>(s - d);
  const auto product = static_cast<int16_t>(diff * c);
  return static_cast<uint16_t>(d + (product >> 6));
}

inline uint16_t Blend565(uint16_t dv, uint16_t sv, uint16_t inv, uint16_t c) {
  const uint16_t r = Mix(static_cast<uint16_t>(dv >> 11), static_cast<uint16_t>(sv >> 11), inv, c);
  const uint16_t g =
      Mix(static_cast<uint16_t>((dv >> 5) & 63), static_cast<uint16_t>((sv >> 5) & 63), inv, c);
  const uint16_t b = Mix(static_cast<uint16_t>(dv & 31), static_cast<uint16_t>(sv & 31), inv, c);
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// One widened channel of d plus s scaled by f / 256, stopping at 255. The
// product stays below 2^16 (248 x 256).
inline uint16_t AddChannel(uint16_t d, uint16_t s, uint16_t f) {
  const uint16_t sum = static_cast<uint16_t>(d + (static_cast<uint16_t>(s * f) >> 8));
  return sum > 255 ? uint16_t{255} : sum;
}

inline uint16_t Add565(uint16_t dv, uint16_t sv, uint16_t f) {
  const uint16_t r = AddChannel(static_cast<uint16_t>((dv >> 8) & 0xF8),
                                static_cast<uint16_t>((sv >> 8) & 0xF8), f);
  const uint16_t g = AddChannel(static_cast<uint16_t>((dv >> 3) & 0xFC),
                                static_cast<uint16_t>((sv >> 3) & 0xFC), f);
  const uint16_t b = AddChannel(static_cast<uint16_t>((dv << 3) & 0xF8),
                                static_cast<uint16_t>((sv << 3) & 0xF8), f);
  return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

inline void BlendRowAlphaSpan(uint16_t* __restrict d, const uint16_t* __restrict s,
                              const uint8_t* __restrict a, int32_t n, uint32_t drawWeight) {
  const uint16_t w = static_cast<uint16_t>(drawWeight);
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t ai = a[i];
    const uint16_t c =
        ai >= 252 ? w : static_cast<uint16_t>(static_cast<uint16_t>(w * (ai >> 2)) >> 6);
    const uint16_t inv = static_cast<uint16_t>(64 - c);
    d[i] = Blend565(d[i], s[i], inv, c);
  }
}

inline void BlendSpan(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n,
                      uint32_t weight) {
  const uint16_t c = static_cast<uint16_t>(weight), inv = static_cast<uint16_t>(64 - weight);
  for (int32_t i = 0; i < n; ++i) d[i] = Blend565(d[i], s[i], inv, c);
}

// Without vector loops: runs of 32 pixels whose alpha bytes are all 0 are
// passed over; at full draw weight, runs whose alpha bytes are all at least
// 252 are copied (below it, blended with the draw weight alone).
VELVIN_KERNEL void BlendRowAlphaRuns(uint16_t* __restrict d, const uint16_t* __restrict s,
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
    if ((all & 0xFCFCFCFCFCFCFCFCull) == 0xFCFCFCFCFCFCFCFCull) {
      if (drawWeight == 64) {
        std::memcpy(d + i, s + i, kRun * 2);
      } else {
        BlendSpan(d + i, s + i, kRun, drawWeight);
      }
      continue;
    }
    BlendRowAlphaSpan(d + i, s + i, a + i, kRun, drawWeight);
  }
  BlendRowAlphaSpan(d + i, s + i, a + i, n - i, drawWeight);
}

VELVIN_KERNEL void BlendRowSpan(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n,
                                uint32_t weight) {
  BlendSpan(d, s, n, weight);
}

// The vector loops of the processor's widest instruction set, chosen once.
struct VectorLoops {
  int32_t (*blend)(uint16_t*, const uint16_t*, int32_t, uint32_t) = nullptr;
  int32_t (*blendAlpha)(uint16_t*, const uint16_t*, const uint8_t*, int32_t, uint32_t) = nullptr;
};

VectorLoops FindVectorLoops() {
  VectorLoops l;
#if VELVIN_BLEND_X86
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) {
    l.blend = BlendRowAvx2;
    l.blendAlpha = BlendRowAlphaAvx2;
  }
#endif
  return l;
}

VectorLoops& Loops() {
  static VectorLoops loops = FindVectorLoops();
  return loops;
}

}  // namespace

void BlendRowAlpha(uint16_t* __restrict d, const uint16_t* __restrict s,
                   const uint8_t* __restrict a, int32_t n, uint32_t drawWeight) {
  if (drawWeight == 0 || n <= 0) return;
  const int32_t done = Loops().blendAlpha ? Loops().blendAlpha(d, s, a, n, drawWeight) : 0;
  if (done < n) BlendRowAlphaRuns(d + done, s + done, a + done, n - done, drawWeight);
}

void UseBlendVectorLoops(bool on) {
  Loops() = on ? FindVectorLoops() : VectorLoops{};
}

void BlendRow(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n, uint32_t weight) {
  if (weight == 0 || n <= 0) return;
  if (weight >= 64) {
    std::memcpy(d, s, static_cast<size_t>(n) * 2);
    return;
  }
  const int32_t done = Loops().blend ? Loops().blend(d, s, n, weight) : 0;
  if (done < n) BlendRowSpan(d + done, s + done, n - done, weight);
}

VELVIN_KERNEL void AddRowAlpha(uint16_t* __restrict d, const uint16_t* __restrict s,
                               const uint8_t* __restrict a, int32_t n, uint32_t drawAlpha) {
  const uint16_t k = static_cast<uint16_t>(drawAlpha);
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t ai = a[i];
    const uint16_t f = ai == 255 ? k : static_cast<uint16_t>(static_cast<uint16_t>(k * ai) >> 8);
    d[i] = Add565(d[i], s[i], f);
  }
}

VELVIN_KERNEL void AddRow(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n,
                          uint32_t drawAlpha) {
  const uint16_t f = static_cast<uint16_t>(drawAlpha);
  for (int32_t i = 0; i < n; ++i) {
    d[i] = Add565(d[i], s[i], f);
  }
}

VELVIN_KERNEL void BlendColourRow(uint16_t* __restrict d, int32_t n, uint16_t packed,
                                  uint32_t weight) {
  const uint16_t c = static_cast<uint16_t>(weight), inv = static_cast<uint16_t>(64 - weight);
  for (int32_t i = 0; i < n; ++i) d[i] = Blend565(d[i], packed, inv, c);
}

VELVIN_KERNEL void AddColourRow(uint16_t* __restrict d, int32_t n, uint16_t r, uint16_t g,
                                uint16_t b) {
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t dv = d[i];
    uint16_t wr = static_cast<uint16_t>(((dv >> 8) & 0xF8) + r);
    uint16_t wg = static_cast<uint16_t>(((dv >> 3) & 0xFC) + g);
    uint16_t wb = static_cast<uint16_t>(((dv << 3) & 0xF8) + b);
    wr = wr > 255 ? uint16_t{255} : wr;
    wg = wg > 255 ? uint16_t{255} : wg;
    wb = wb > 255 ? uint16_t{255} : wb;
    d[i] = static_cast<uint16_t>(((wr & 0xF8) << 8) | ((wg & 0xFC) << 3) | (wb >> 3));
  }
}
