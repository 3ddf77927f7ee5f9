#include "converter/pipeline/scalers.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace ferrule {

namespace {

// For each output position, the source pixels of its span and their weights.
struct Taps {
  std::vector<uint32_t> begin;  // outSize + 1 offsets into index/weight
  std::vector<uint32_t> index;
  std::vector<uint32_t> weight;
};

// The span of output j starts at j x f in 1/1024 units, f = in x 1024 / out.
// It visits (f >> 10) pixels, one more when f has a fraction; the first gets
// what is left of its pixel (at most f), each later one at most a whole pixel
// of what remains of f. With a starting fraction the last partial pixel may
// fall outside the visited ones; it is then not counted, and neither are
// pixels beyond the source.
Taps MakeTaps(uint32_t in, uint32_t out) {
  Taps t;
  const uint64_t f = uint64_t{in} * 1024 / out;
  const uint64_t n = (f >> 10) + ((f & 1023) ? 1 : 0);
  t.begin.reserve(out + 1);
  for (uint32_t j = 0; j < out; ++j) {
    t.begin.push_back(static_cast<uint32_t>(t.index.size()));
    const uint64_t start = j * f;
    const uint64_t first = start >> 10;
    const uint64_t frac = start & 1023;
    uint64_t assigned = 0;
    for (uint64_t q = 0; q < n; ++q) {
      const uint64_t w = q == 0 ? std::min<uint64_t>(1024 - frac, f)
                                : std::min<uint64_t>(1024, f - std::min(f, assigned));
      assigned += w;
      const uint64_t px = first + q;
      if (px >= in || w == 0) continue;
      t.index.push_back(static_cast<uint32_t>(px));
      t.weight.push_back(static_cast<uint32_t>(w));
    }
  }
  t.begin.push_back(static_cast<uint32_t>(t.index.size()));
  return t;
}

// The same taps with a fixed count per output, padded with zero weights on
// the last source pixel, so that the row pass runs a loop of known length.
struct FixedTaps {
  uint32_t perOutput = 0;
  std::vector<uint32_t> index;   // outSize x perOutput
  std::vector<uint32_t> weight;  // the same layout
};

FixedTaps MakeFixedTaps(const Taps& taps, uint32_t in) {
  FixedTaps f;
  const size_t outs = taps.begin.size() - 1;
  for (size_t j = 0; j < outs; ++j) {
    f.perOutput = std::max(f.perOutput, taps.begin[j + 1] - taps.begin[j]);
  }
  f.index.assign(outs * f.perOutput, in - 1);
  f.weight.assign(outs * f.perOutput, 0);
  for (size_t j = 0; j < outs; ++j) {
    for (uint32_t k = taps.begin[j], q = 0; k < taps.begin[j + 1]; ++k, ++q) {
      f.index[j * f.perOutput + q] = taps.index[k];
      f.weight[j * f.perOutput + q] = taps.weight[k];
    }
  }
  return f;
}

enum class Mode {
  kKeyed,     // 3 -> 3: key pixels skipped; nothing left gives key colour
  kCoverage,  // 3 -> 4: every pixel weighs; non-key adds colour and alpha 255
  kPlain,     // n -> n: weighted average; nothing gives zero
};

bool IsKey(const uint8_t* p) {
  return (p[0] == 255) & (p[1] == 0) & (p[2] == 255);
}

// floor(acc * 1024 / total) without a division per channel, for an acc of
// at most total x 255 / 1024 (which every span gives).
//
// Totals up to kFloatTotals use a float reciprocal: the quotient is at most
// 255 and the product is off by less than 2^-15, so a bias of 2^-13 lifts
// whole quotients that came out a hair low, while a quotient that is not
// whole lies at least 1 / total >= 2^-12 below the next integer and stays
// below it.
//
// Larger totals (at most 2^24, a span of 16384 pixels) use a double: a
// quotient that is not whole lies at least 2^-24 below the next integer,
// while the product with the rounded reciprocal is off by less than 2^-44;
// the bias of 2^-30 does the same there.
constexpr uint32_t kFloatTotals = 4096;

struct Divider {
  uint32_t total = 0;
  float narrow = 0;
  double wide = 0;
  void Set(uint32_t t) {
    if (t != total) {
      total = t;
      narrow = 1024.0f / static_cast<float>(t);
      wide = 1024.0 / t;
    }
  }
  uint8_t Apply(uint32_t acc) const {
    if (total <= kFloatTotals) return ApplyNarrow(acc, narrow);
    const uint32_t q = static_cast<uint32_t>(acc * wide + 1.0 / (1 << 30));
    return static_cast<uint8_t>(q > 255 ? 255 : q);
  }
  static uint8_t ApplyNarrow(uint32_t acc, float scale) {
    const int32_t q = static_cast<int32_t>(static_cast<float>(acc) * scale + 0x1p-13f);
    return static_cast<uint8_t>(q > 255 ? 255 : q);
  }
};

#if defined(__SSE2__) && defined(__x86_64__)
// (w x p) / 1024 rounded down in 16-bit lanes, for w <= 1024 and p <= 255:
// the product needs 18 bits, taken from its low and high halves.
inline __m128i MulShift(__m128i p, __m128i w) {
  const __m128i lo = _mm_mullo_epi16(p, w);
  const __m128i hi = _mm_mulhi_epu16(p, w);
  return _mm_or_si128(_mm_srli_epi16(lo, 10), _mm_slli_epi16(hi, 6));
}

// The same for a weight given as w / 4 (w a multiple of 4): the product
// then fits 16 bits.
inline __m128i MulShiftQuarter(__m128i p, __m128i quarter) {
  return _mm_srli_epi16(_mm_mullo_epi16(p, quarter), 8);
}

// Divider::ApplyNarrow on four 32-bit lanes; the result saturates to 255 when
// the lanes are packed to bytes.
inline __m128i ApplyNarrow4(__m128i acc, __m128 scale) {
  const __m128 q = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(acc), scale), _mm_set1_ps(0x1p-13f));
  return _mm_cvttps_epi32(q);
}

// Sixteen values (u16 lanes lo, hi) divided by one total, packed to bytes.
inline __m128i ApplyNarrow16(__m128i lo, __m128i hi, __m128 scale) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_packs_epi32(ApplyNarrow4(_mm_unpacklo_epi16(lo, zero), scale),
                                    ApplyNarrow4(_mm_unpackhi_epi16(lo, zero), scale));
  const __m128i b = _mm_packs_epi32(ApplyNarrow4(_mm_unpacklo_epi16(hi, zero), scale),
                                    ApplyNarrow4(_mm_unpackhi_epi16(hi, zero), scale));
  return _mm_packus_epi16(a, b);
}

// Bit 3p set when 3-byte pixel p of the sixteen bytes is key colour.
inline uint32_t KeyPixels(__m128i v) {
  const auto ff = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(-1))));
  const auto z = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
  return ff & (z >> 1) & (ff >> 2);
}
#endif

// A 16-bit multiplier m with (acc x m) >> 16 equal to the divider's result
// for every acc a span of this total can give (up to total x 255 / 1024), or
// 0 when there is none. Whether one exists depends on the total (1280, the
// 80 % span, has one), so each is checked value by value when first asked.
uint16_t ExactMultiplier(uint32_t total) {
  if (total < 1024 || total > kFloatTotals) return 0;
  const uint64_t m = ((uint64_t{1024} << 16) + total - 1) / total;
  if (m > 65535) return 0;
  Divider divide;
  divide.Set(total);
  for (uint32_t acc = 0; acc <= total * 255 / 1024; ++acc) {
    if (((acc * m) >> 16) != divide.Apply(acc)) return 0;
  }
  return static_cast<uint16_t>(m);
}

// ExactMultiplier for the few totals of one pass.
class Multipliers {
 public:
  uint16_t For(uint32_t total) {
    for (const auto& [t, m] : known_) {
      if (t == total) return m;
    }
    known_.emplace_back(total, ExactMultiplier(total));
    return known_.back().second;
  }

 private:
  std::vector<std::pair<uint32_t, uint16_t>> known_;
};

uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

bool IsKeyWord(uint32_t v) {
  return (v & 0xFFFFFFu) == 0xFF00FFu;  // blue 255, green 0, red 255
}

// The row pass: each output pixel from kTaps source pixels of its row (or
// from the tap count at run time when kTaps is 0). A span whose pixels all
// count (no key colour among them) has the span's full weight as its total,
// whose reciprocal is worked out once per output column.
template <Mode kMode, uint32_t kInCh, uint32_t kOutCh, uint32_t kTaps>
void RowPass(const uint8_t* src, uint8_t* dst, uint32_t rows, uint32_t inWidth,
             const FixedTaps& taps, uint32_t outWidth, uint8_t* keyedRows) {
  const uint32_t n = kTaps ? kTaps : taps.perOutput;
  std::vector<uint32_t> offset(taps.index.size());
  for (size_t k = 0; k < offset.size(); ++k) offset[k] = taps.index[k] * kInCh;
  std::vector<uint32_t> full(outWidth, 0);
  std::vector<float> fullScale(outWidth, 0);
  for (uint32_t j = 0; j < outWidth; ++j) {
    for (uint32_t q = 0; q < n; ++q) full[j] += taps.weight[j * n + q];
    if (full[j] != 0) fullScale[j] = 1024.0f / static_cast<float>(full[j]);
  }
  Divider divide;
  // Whether the row came out with a key-colour pixel, for the column pass.
  uint32_t keyOut = 0;
  const auto compute = [&](const uint8_t* s, uint8_t* d, uint32_t j) {
    const uint32_t* at = &offset[size_t{j} * n];
    const uint32_t* weight = &taps.weight[size_t{j} * n];
    uint32_t acc[4] = {0, 0, 0, 0};
    uint32_t total = 0;
    for (uint32_t q = 0; q < n; ++q) {
      const uint8_t* p = s + at[q];
      const uint32_t w = weight[q];
      const uint32_t keep = kMode == Mode::kPlain ? w : w & (0u - !IsKey(p));
      total += kMode == Mode::kCoverage ? w : keep;
      if constexpr (kMode == Mode::kCoverage) acc[3] += keep * 255 / 1024;
      for (uint32_t c = 0; c < kInCh; ++c) acc[c] += keep * p[c] / 1024;
    }
    if (total == full[j] && total <= kFloatTotals) {
      for (uint32_t c = 0; c < kOutCh; ++c) d[c] = Divider::ApplyNarrow(acc[c], fullScale[j]);
      return;
    }
    if (total == 0) {
      for (uint32_t c = 0; c < kOutCh; ++c) d[c] = 0;
      if constexpr (kMode == Mode::kKeyed) d[0] = d[2] = 255;
      return;
    }
    divide.Set(total);
    for (uint32_t c = 0; c < kOutCh; ++c) d[c] = divide.Apply(acc[c]);
  };
  const auto one = [&](const uint8_t* s, uint8_t* d, uint32_t j) {
    compute(s, d, j);
    if constexpr (kOutCh == 3) keyOut |= IsKey(d);
  };
  uint32_t pairs = 0;
#if defined(__SSE2__) && defined(__x86_64__)
  // Two outputs at a time, four 16-bit lanes each, a 3-byte pixel read as 4
  // bytes. A pair goes one output at a time when a tap would read past the
  // picture that way, when its totals are out of the float range, or (in
  // the rows) when one of its pixels is key colour.
  std::vector<uint8_t> pairOk;
  std::vector<int16_t> pairWeights;       // eight lanes per pair and tap
  std::vector<float> pairScales;          // four lanes per output
  std::vector<uint16_t> pairMultipliers;  // eight lanes per pair, or none
  std::vector<uint32_t> pairOffsets;
  if (kTaps != 0 && n <= 4) {
    pairs = outWidth / 2;
    pairOk.assign(pairs, 1);
    pairWeights.resize(size_t{pairs} * n * 8);
    pairScales.resize(size_t{pairs} * 2 * 4);
    pairMultipliers.resize(size_t{pairs} * 8);
    pairOffsets.resize(size_t{pairs} * 2 * n);
    Multipliers multipliers;
    for (uint32_t k = 0; k < pairs; ++k) {
      for (uint32_t h = 0; h < 2; ++h) {
        const uint32_t j = 2 * k + h;
        if (full[j] == 0 || full[j] > kFloatTotals) pairOk[k] = 0;
        std::fill_n(&pairScales[(2 * k + h) * 4], 4, fullScale[j]);
        std::fill_n(&pairMultipliers[(2 * k + h) * 4], 4, multipliers.For(full[j]));
        for (uint32_t q = 0; q < n; ++q) {
          const size_t t = size_t{j} * n + q;
          const bool safe = kInCh == 4 || taps.index[t] + 1 < inWidth;
          if (!safe && taps.weight[t] != 0) pairOk[k] = 0;
          pairOffsets[(size_t{k} * 2 + h) * n + q] = safe ? offset[t] : 0;
        }
      }
      for (uint32_t q = 0; q < n; ++q) {
        const auto w0 = static_cast<int16_t>(taps.weight[size_t{2 * k} * n + q]);
        const auto w1 = static_cast<int16_t>(taps.weight[size_t{2 * k + 1} * n + q]);
        std::fill_n(&pairWeights[(size_t{k} * n + q) * 8], 4, w0);
        std::fill_n(&pairWeights[(size_t{k} * n + q) * 8 + 4], 4, w1);
      }
    }
  }
  // At exactly 80 % (a span of 1.25 pixels) in the keyed 24-bit rows, five
  // pixels give four outputs with the weights (1024, 256), (768, 512),
  // (512, 768) and (256, 1024) on neighbouring pixels, all of total 1280:
  // such a group is one 16-byte load. A group with a key-colour pixel goes
  // one output at a time.
  uint32_t groups = 0;
  uint16_t groupMultiplier = 0;
  constexpr bool kGroups24 = kMode == Mode::kKeyed && kInCh == 3 && kOutCh == 3;
  constexpr bool kGroups32 = kMode == Mode::kPlain && kInCh == 4 && kOutCh == 4;
  if constexpr ((kGroups24 || kGroups32) && kTaps == 2) {
    groupMultiplier = ExactMultiplier(1280);
    // The 24-bit load reads one byte of the next group.
    const uint32_t groupBytes = kGroups24 ? 16 : 20;
    uint32_t g = 0;
    for (; groupMultiplier != 0 && 4 * g + 3 < outWidth &&
           5 * kInCh * g + groupBytes <= inWidth * kInCh;
         ++g) {
      bool same = true;
      for (uint32_t k = 0; k < 4; ++k) {
        const size_t t = size_t{4 * g + k} * 2;
        same &= taps.index[t] == 5 * g + k && taps.index[t + 1] == 5 * g + k + 1 &&
                taps.weight[t] == 1024 - 256 * k && taps.weight[t + 1] == 256 + 256 * k;
      }
      if (!same) break;
    }
    groups = g;
  }
  // The weights over 4.
  alignas(16) static constexpr int16_t kGroupFirst[16] = {256, 256, 256, 192, 192, 192,
                                                          128, 128, 128, 64,  64,  64};
  alignas(16) static constexpr int16_t kGroupSecond[16] = {64,  64,  64,  128, 128, 128,
                                                           192, 192, 192, 256, 256, 256};
#endif
  for (uint32_t y = 0; y < rows; ++y) {
    const uint8_t* s = src + size_t{y} * inWidth * kInCh;
    uint8_t* d = dst + size_t{y} * outWidth * kOutCh;
    keyOut = 0;
#if defined(__SSE2__) && defined(__x86_64__)
    const __m128i zero = _mm_setzero_si128();
    if constexpr (kInCh == 4) {
      // Pixels 0-3 and 1-4 of the group: the two pixels of each span.
      // The weights over 4.
      alignas(16) static constexpr int16_t kFirst[16] = {256, 256, 256, 256, 192, 192, 192, 192,
                                                         128, 128, 128, 128, 64,  64,  64,  64};
      alignas(16) static constexpr int16_t kSecond[16] = {64,  64,  64,  64,  128, 128, 128, 128,
                                                          192, 192, 192, 192, 256, 256, 256, 256};
      const auto* first = reinterpret_cast<const __m128i*>(kFirst);
      const auto* second = reinterpret_cast<const __m128i*>(kSecond);
      const __m128i m8 = _mm_set1_epi16(static_cast<int16_t>(groupMultiplier));
      for (uint32_t g = 0; g < groups && kOutCh == 4; ++g) {
        const uint8_t* in = s + 20 * g;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4));
        const __m128i sumLo =
            _mm_add_epi16(MulShiftQuarter(_mm_unpacklo_epi8(a, zero), _mm_load_si128(first)),
                          MulShiftQuarter(_mm_unpacklo_epi8(b, zero), _mm_load_si128(second)));
        const __m128i sumHi =
            _mm_add_epi16(MulShiftQuarter(_mm_unpackhi_epi8(a, zero), _mm_load_si128(first + 1)),
                          MulShiftQuarter(_mm_unpackhi_epi8(b, zero), _mm_load_si128(second + 1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * g),
                         _mm_packus_epi16(_mm_mulhi_epu16(sumLo, m8), _mm_mulhi_epu16(sumHi, m8)));
      }
    }
    for (uint32_t g = 0; g < groups && kInCh == 3; ++g) {
      const uint8_t* in = s + 15 * g;
      uint8_t* out = d + 12 * g;
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      if (KeyPixels(v) & 0x1249u) {  // pixels 0 to 4
        for (uint32_t k = 0; k < 4; ++k) one(s, out + 3 * k, 4 * g + k);
        continue;
      }
      const __m128i lo = _mm_unpacklo_epi8(v, zero);  // bytes 0-7
      const __m128i hi = _mm_unpackhi_epi8(v, zero);  // bytes 8-15
      // The second pixel of each span: the same bytes three further on.
      const __m128i nextLo = _mm_or_si128(_mm_srli_si128(lo, 6), _mm_slli_si128(hi, 10));
      const __m128i nextHi = _mm_srli_si128(hi, 6);
      const auto* first = reinterpret_cast<const __m128i*>(kGroupFirst);
      const auto* second = reinterpret_cast<const __m128i*>(kGroupSecond);
      const __m128i sumLo = _mm_add_epi16(MulShiftQuarter(lo, _mm_load_si128(first)),
                                          MulShiftQuarter(nextLo, _mm_load_si128(second)));
      const __m128i sumHi = _mm_add_epi16(MulShiftQuarter(hi, _mm_load_si128(first + 1)),
                                          MulShiftQuarter(nextHi, _mm_load_si128(second + 1)));
      const __m128i m8 = _mm_set1_epi16(static_cast<int16_t>(groupMultiplier));
      const __m128i values =
          _mm_packus_epi16(_mm_mulhi_epu16(sumLo, m8), _mm_mulhi_epu16(sumHi, m8));
      keyOut |= KeyPixels(values) & 0x249u;  // outputs 0 to 3
      const auto low = static_cast<uint64_t>(_mm_cvtsi128_si64(values));
      const auto high = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(values, 8)));
      std::memcpy(out, &low, 8);
      std::memcpy(out + 8, &high, 4);
    }
    for (uint32_t k = 2 * groups; k < pairs; ++k) {
      uint8_t* out = d + size_t{2 * k} * kOutCh;
      if (!pairOk[k]) {
        one(s, out, 2 * k);
        one(s, out + kOutCh, 2 * k + 1);
        continue;
      }
      const uint32_t* at = &pairOffsets[size_t{k} * 2 * n];
      const int16_t* w = &pairWeights[size_t{k} * n * 8];
      __m128i acc = zero;
      uint32_t keys = 0;
      for (uint32_t q = 0; q < n; ++q) {
        uint32_t a = Load32(s + at[q]);
        uint32_t b = Load32(s + at[n + q]);
        if constexpr (kMode != Mode::kPlain) keys |= IsKeyWord(a) | IsKeyWord(b);
        if constexpr (kMode == Mode::kCoverage) a |= 0xFF000000u, b |= 0xFF000000u;
        const __m128i px =
            _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)),
                                                 _mm_cvtsi32_si128(static_cast<int>(b))),
                              zero);
        const __m128i wq = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + q * 8));
        acc = _mm_add_epi16(acc, MulShift(px, wq));
      }
      if (keys) {
        one(s, out, 2 * k);
        one(s, out + kOutCh, 2 * k + 1);
        continue;
      }
      __m128i values;
      const uint16_t* m = &pairMultipliers[size_t{k} * 8];
      if (m[0] != 0 && m[4] != 0) {
        const __m128i m8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m));
        values = _mm_packus_epi16(_mm_mulhi_epu16(acc, m8), zero);
      } else {
        const float* scale = &pairScales[size_t{k} * 8];
        const __m128i lo = ApplyNarrow4(_mm_unpacklo_epi16(acc, zero), _mm_loadu_ps(scale));
        const __m128i hi = ApplyNarrow4(_mm_unpackhi_epi16(acc, zero), _mm_loadu_ps(scale + 4));
        values = _mm_packus_epi16(_mm_packs_epi32(lo, hi), zero);
      }
      // Both pixels in one register; 3-byte pixels are closed up first.
      uint64_t both = static_cast<uint64_t>(_mm_cvtsi128_si64(values));
      if constexpr (kOutCh == 3) {
        both = (both & 0xFFFFFFu) | ((both >> 8) & 0xFFFFFF000000u);
        keyOut |=
            IsKeyWord(static_cast<uint32_t>(both)) | IsKeyWord(static_cast<uint32_t>(both >> 24));
      }
      std::memcpy(out, &both, 2 * kOutCh);
    }
#endif
    for (uint32_t j = 2 * pairs; j < outWidth; ++j) one(s, d + size_t{j} * kOutCh, j);
    if (keyedRows) keyedRows[y] = keyOut != 0;
  }
}

template <Mode kMode, uint32_t kInCh, uint32_t kOutCh>
void RowPassAnyTaps(const uint8_t* src, uint8_t* dst, uint32_t rows, uint32_t inWidth,
                    uint32_t outWidth, uint8_t* keyedRows) {
  const FixedTaps taps = MakeFixedTaps(MakeTaps(inWidth, outWidth), inWidth);
  switch (taps.perOutput) {
    case 2:
      RowPass<kMode, kInCh, kOutCh, 2>(src, dst, rows, inWidth, taps, outWidth, keyedRows);
      break;
    case 3:
      RowPass<kMode, kInCh, kOutCh, 3>(src, dst, rows, inWidth, taps, outWidth, keyedRows);
      break;
    default:
      RowPass<kMode, kInCh, kOutCh, 0>(src, dst, rows, inWidth, taps, outWidth, keyedRows);
      break;
  }
}

// ExactMultiplier, remembered per thread for the totals already seen.
uint16_t ExactMultiplierCached(uint32_t total) {
  static thread_local Multipliers known;
  return known.For(total);
}

// One output row from whole source rows that all count (no key colour among
// them, or a mode without one): the same total for every value of the row,
// so the row is one flat run of bytes.
template <uint32_t kTaps>
void PlainColumnRow(const uint8_t* const* rows, const uint32_t* weights, uint32_t n,
                    size_t rowBytes, uint32_t total, uint8_t* d, std::vector<uint32_t>& acc) {
  if (kTaps != 0 && kTaps <= 4 && total <= kFloatTotals) {
    const float scale = 1024.0f / static_cast<float>(total);
    uint32_t w[kTaps ? kTaps : 1];
    const uint8_t* r[kTaps ? kTaps : 1];
    for (uint32_t q = 0; q < kTaps; ++q) w[q] = weights[q], r[q] = rows[q];
    size_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
    const __m128i zero = _mm_setzero_si128();
    const __m128 scale4 = _mm_set1_ps(scale);
    __m128i w8[kTaps ? kTaps : 1];
    bool quarters = true;
    for (uint32_t q = 0; q < kTaps; ++q) quarters &= w[q] % 4 == 0;
    for (uint32_t q = 0; q < kTaps; ++q) {
      w8[q] = _mm_set1_epi16(static_cast<int16_t>(quarters ? w[q] / 4 : w[q]));
    }
    const uint16_t multiplier = ExactMultiplierCached(total);
    const __m128i m8 = _mm_set1_epi16(static_cast<int16_t>(multiplier));
    for (; i + 16 <= rowBytes; i += 16) {
      __m128i lo = zero, hi = zero;
      for (uint32_t q = 0; q < kTaps; ++q) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r[q] + i));
        const __m128i vlo = _mm_unpacklo_epi8(v, zero);
        const __m128i vhi = _mm_unpackhi_epi8(v, zero);
        lo = _mm_add_epi16(lo, quarters ? MulShiftQuarter(vlo, w8[q]) : MulShift(vlo, w8[q]));
        hi = _mm_add_epi16(hi, quarters ? MulShiftQuarter(vhi, w8[q]) : MulShift(vhi, w8[q]));
      }
      const __m128i values =
          multiplier != 0 ? _mm_packus_epi16(_mm_mulhi_epu16(lo, m8), _mm_mulhi_epu16(hi, m8))
                          : ApplyNarrow16(lo, hi, scale4);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), values);
    }
#endif
    for (; i < rowBytes; ++i) {
      uint32_t a = 0;
      for (uint32_t q = 0; q < kTaps; ++q) a += w[q] * r[q][i] / 1024;
      const int32_t v = static_cast<int32_t>(static_cast<float>(a) * scale + 0x1p-13f);
      d[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
    return;
  }
  acc.assign(rowBytes, 0);
  for (uint32_t q = 0; q < n; ++q) {
    const uint8_t* r = rows[q];
    const uint32_t w = weights[q];
    for (size_t i = 0; i < rowBytes; ++i) acc[i] += w * r[i] / 1024;
  }
  Divider divide;
  divide.Set(total);
  for (size_t i = 0; i < rowBytes; ++i) d[i] = divide.Apply(acc[i]);
}

// The column pass in row order: each output row gathers whole source rows,
// so memory is walked front to back instead of down the columns.
// keyed marks the source rows with a key-colour pixel (keyed mode only).
template <Mode kMode, uint32_t kCh>
void ColumnPass(const uint8_t* src, uint8_t* dst, uint32_t width, const uint8_t* keyed,
                const Taps& taps, uint32_t outRows) {
  const size_t rowBytes = size_t{width} * kCh;
  std::vector<uint32_t> acc(rowBytes);
  std::vector<uint32_t> total(width);
  std::vector<const uint8_t*> rows;
  for (uint32_t j = 0; j < outRows; ++j) {
    uint8_t* d = dst + j * rowBytes;
    const uint32_t k0 = taps.begin[j], k1 = taps.begin[j + 1];
    bool plain = true;
    if constexpr (kMode == Mode::kKeyed) {
      for (uint32_t k = k0; k < k1; ++k) plain &= !keyed[taps.index[k]];
    }
    if (plain) {
      rows.clear();
      uint32_t sum = 0;
      for (uint32_t k = k0; k < k1; ++k) {
        rows.push_back(src + taps.index[k] * rowBytes);
        sum += taps.weight[k];
      }
      if (sum == 0) {
        // Only spans that lie wholly beyond the source, which do not occur.
        for (size_t i = 0; i < rowBytes; i += kCh) {
          for (uint32_t c = 0; c < kCh; ++c) d[i + c] = 0;
          if constexpr (kMode == Mode::kKeyed) d[i] = d[i + 2] = 255;
        }
        continue;
      }
      const uint32_t* w = &taps.weight[k0];
      switch (k1 - k0) {
        case 1:
          PlainColumnRow<1>(rows.data(), w, 1, rowBytes, sum, d, acc);
          break;
        case 2:
          PlainColumnRow<2>(rows.data(), w, 2, rowBytes, sum, d, acc);
          break;
        case 3:
          PlainColumnRow<3>(rows.data(), w, 3, rowBytes, sum, d, acc);
          break;
        default:
          PlainColumnRow<0>(rows.data(), w, k1 - k0, rowBytes, sum, d, acc);
          break;
      }
      continue;
    }
    std::fill(acc.begin(), acc.end(), 0);
    std::fill(total.begin(), total.end(), 0);
    for (uint32_t k = k0; k < k1; ++k) {
      const uint8_t* row = src + taps.index[k] * rowBytes;
      const uint32_t w = taps.weight[k];
      for (uint32_t x = 0; x < width; ++x) {
        const uint8_t* p = row + x * kCh;
        const uint32_t keep = kMode == Mode::kKeyed ? w & (0u - !IsKey(p)) : w;
        total[x] += keep;
        for (uint32_t c = 0; c < kCh; ++c) acc[x * kCh + c] += keep * p[c] / 1024;
      }
    }
    Divider divide;
    for (uint32_t x = 0; x < width; ++x, d += kCh) {
      if (total[x] == 0) {
        for (uint32_t c = 0; c < kCh; ++c) d[c] = 0;
        if constexpr (kMode == Mode::kKeyed) d[0] = d[2] = 255;
        continue;
      }
      divide.Set(total[x]);
      for (uint32_t c = 0; c < kCh; ++c) d[c] = divide.Apply(acc[x * kCh + c]);
    }
  }
}

template <Mode kRowMode, uint32_t kInCh, uint32_t kMidCh, Mode kColMode>
RawPicture Scale(const RawPicture& in, uint32_t percent) {
  RawPicture out;
  if (in.width == 0 || in.height == 0 || in.channels != kInCh) return out;
  const uint32_t w2 = ScaledSide(in.width, percent);
  const uint32_t h2 = ScaledSide(in.height, percent);
  // Rows: W x H -> W' x H.
  static thread_local std::vector<uint8_t> mid;
  static thread_local std::vector<uint8_t> keyedRows;
  mid.resize(size_t{w2} * in.height * kMidCh);
  keyedRows.resize(in.height);
  uint8_t* const keyed = kColMode == Mode::kKeyed ? keyedRows.data() : nullptr;
  RowPassAnyTaps<kRowMode, kInCh, kMidCh>(in.pixels.data(), mid.data(), in.height, in.width, w2,
                                          keyed);
  // Columns: W' x H -> W' x H'.
  out.width = w2;
  out.height = h2;
  out.channels = kMidCh;
  out.pixels.resize(size_t{w2} * h2 * kMidCh);
  ColumnPass<kColMode, kMidCh>(mid.data(), out.pixels.data(), w2, keyed, MakeTaps(in.height, h2),
                               h2);
  out.virtualWidth = in.width;
  out.virtualHeight = in.height;
  return out;
}

}  // namespace

uint8_t ScaledChannel(uint32_t acc, uint32_t total) {
  Divider d;
  d.Set(total);
  return d.Apply(acc);
}

uint32_t ScaledSide(uint32_t side, uint32_t percent) {
  return std::max<uint32_t>(1, static_cast<uint32_t>(uint64_t{side} * percent / 100));
}

RawPicture ScaleKeyedAverage(const RawPicture& in, uint32_t percent) {
  return Scale<Mode::kKeyed, 3, 3, Mode::kKeyed>(in, percent);
}

RawPicture ScaleKeyCoverage(const RawPicture& in, uint32_t percent) {
  return Scale<Mode::kCoverage, 3, 4, Mode::kPlain>(in, percent);
}

RawPicture ScaleWithAlpha(RawPicture src, uint32_t percent) {
  if (src.channels != 4) return {};
  // Key colour that is not fully opaque loses its colour, so that it does
  // not tint its neighbours.
  uint8_t* const px = src.pixels.data();
  const size_t size = src.pixels.size() & ~size_t{3};
  size_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  const __m128i key = _mm_set1_epi32(0x00FF00FF);  // blue 255, green 0, red 255
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i));
    const __m128i keyed = _mm_cmpeq_epi32(_mm_and_si128(v, colour), key);
    const __m128i solid = _mm_cmpeq_epi32(_mm_and_si128(v, opaque), opaque);
    const __m128i clear = _mm_and_si128(_mm_andnot_si128(solid, keyed), colour);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(px + i), _mm_andnot_si128(clear, v));
  }
#endif
  for (; i < size; i += 4) {
    uint8_t* p = px + i;
    if (IsKey(p) && p[3] != 255) p[0] = p[1] = p[2] = 0;
  }
  return Scale<Mode::kPlain, 4, 4, Mode::kPlain>(src, percent);
}

RawPicture TrimSprite(const RawPicture& in, uint32_t percent) {
  if (in.channels != 4 || in.width == 0 || percent == 0) return in;
  RawPicture out;
  out.height = in.height;
  out.channels = in.channels;
  const uint32_t w = in.width;
  uint32_t trim = 4096;
  for (uint32_t y = 0; y < in.height; ++y) {
    uint32_t k = 0;
    while (k < w / 2 && in.At(k, y)[3] == 0 && in.At(w - 1 - k, y)[3] == 0) ++k;
    trim = std::min(trim, k);
  }
  trim = std::min(trim, w / 2);
  // An entirely transparent sprite would trim to nothing; it keeps at least
  // one block of 16 columns (or all of them when narrower).
  while (trim > 0 && ((w - 2 * trim) % 16 != 0 || w - 2 * trim == 0)) --trim;
  const uint32_t n = w - 2 * trim;
  out.width = n;
  out.trim = trim;
  out.pixels.resize(size_t{n} * in.height * 4);
  for (uint32_t y = 0; y < in.height; ++y) {
    std::copy_n(in.At(trim, y), size_t{n} * 4, &out.pixels[size_t{y} * n * 4]);
  }
  out.virtualWidth = n * 100 / percent;
  out.virtualHeight = in.height * 100 / percent;
  return out;
}

}  // namespace ferrule
