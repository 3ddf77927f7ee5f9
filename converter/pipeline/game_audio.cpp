#include "converter/pipeline/game_audio.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ferrule {

namespace {

constexpr int kN = 4096;
constexpr int kLog2N = 12;

// Twiddles of the transform: cos and sin of 2*pi*m/4096, times 4096,
// truncated toward zero (12 fractional bits). A stage of butterflies half
// apart turns its j-th difference by m = j * 2048 / half, so each stage's
// twiddles are laid out in a row of their own, in the order its butterflies
// use them: the row of half h starts at 4096 - 2h. Rows are 64 bits wide so
// that the vector form loads them as they are.
struct Twiddles {
  alignas(64) std::array<int64_t, kN> cosine;
  alignas(64) std::array<int64_t, kN> sine;
  std::array<uint16_t, kN> reversed;
  Twiddles() {
    const double step = 2.0 * 3.14159265358979323846 / kN;
    cosine.fill(0);
    sine.fill(0);
    for (int half = kN / 2; half >= 4; half >>= 1) {
      for (int j = 0; j < half; ++j) {
        const int m = j * (kN / 2 / half);
        cosine[kN - 2 * half + j] = static_cast<int32_t>(std::cos(step * m) * 4096.0);
        sine[kN - 2 * half + j] = static_cast<int32_t>(std::sin(step * m) * 4096.0);
      }
    }
    for (int d = 0; d < kN; ++d) {
      int r = 0;
      for (int b = 0; b < kLog2N; ++b) r |= ((d >> b) & 1) << (kLog2N - 1 - b);
      reversed[d] = static_cast<uint16_t>(r);
    }
  }
  const int64_t* CosineRow(int half) const { return cosine.data() + kN - 2 * half; }
  const int64_t* SineRow(int half) const { return sine.data() + kN - 2 * half; }
};

const Twiddles& Table() {
  static const Twiddles table;
  return table;
}

// Band scales by k >> 8 for the 2048 coded frequencies.
constexpr int32_t kBandScale[8] = {2048, 2048, 2048, 4096, 4096, 4096, 8192, 16384};

// Real and imaginary parts in 64 bits: full-scale codes times the largest
// band scale summed over 2048 frequencies do not fit 32 bits.
struct Spectrum {
  alignas(64) std::array<int64_t, kN> re;
  alignas(64) std::array<int64_t, kN> im;
};

void Unpack(const uint8_t* b, Spectrum* x) {
  for (int k = 0; k < 2048; ++k) {
    // Codes 2k and 2k + 1: high bytes in the first 4096, low nibbles in the
    // two quarters after them.
    const uint8_t a = b[4096 + k];
    const uint8_t c = b[6144 + k];
    const uint16_t realCode = static_cast<uint16_t>((b[2 * k] << 8) | (a & 0xF0) | (c >> 4));
    const uint16_t imagCode =
        static_cast<uint16_t>((b[2 * k + 1] << 8) | ((a & 0x0F) << 4) | (c & 0x0F));
    const int32_t scale = kBandScale[k >> 8];
    x->re[k] = int64_t{GameAudioCodeValue(realCode)} * scale;
    x->im[k] = int64_t{GameAudioCodeValue(imagCode)} * scale;
  }
}

// One difference turned by its twiddle, every product shifted right by the
// 12 fraction bits.
inline void Turn(int64_t dr, int64_t di, int64_t c, int64_t s, int64_t* r, int64_t* i) {
  *r = ((dr * c) >> 12) + ((di * s) >> 12);
  *i = ((di * c) >> 12) - ((dr * s) >> 12);
}

// Radix-2 decimation in frequency, without its last two stages. The first
// stage: the upper half of the spectrum is zero, so each sum is the lower
// value as it stands and each difference is that value turned.
void Stages(Spectrum* x) {
  int64_t* re = x->re.data();
  int64_t* im = x->im.data();
  const Twiddles& tw = Table();
  const int64_t* c = tw.CosineRow(kN / 2);
  const int64_t* s = tw.SineRow(kN / 2);
  for (int p = 0; p < kN / 2; ++p) Turn(re[p], im[p], c[p], s[p], &re[p + kN / 2], &im[p + kN / 2]);
  for (int half = kN / 4; half >= 4; half >>= 1) {
    c = tw.CosineRow(half);
    s = tw.SineRow(half);
    for (int g = 0; g < kN; g += 2 * half) {
      for (int j = 0; j < half; ++j) {
        const int p = g + j;
        const int q = p + half;
        const int64_t dr = re[p] - re[q];
        const int64_t di = im[p] - im[q];
        re[p] += re[q];
        im[p] += im[q];
        Turn(dr, di, c[j], s[j], &re[q], &im[q]);
      }
    }
  }
}

// A time sample from its 64-bit value: divided by 1024 toward zero, and
// bounded to 2^24 so that the cross-fade cannot overflow (anything past 16
// bits is clamped after it anyway).
inline int32_t Sample(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>((v * 16) / 16384, -(1 << 24), 1 << 24));
}

// The last two stages together, each group of four written straight to its
// samples. These stages turn only by m = 0 (cosine 4096, sine 0) and m = 1024
// (0 and 4096), where the shifted products are the differences themselves;
// and only real parts reach the samples, so the imaginary parts they would
// make are never needed. Sample n is value reverse12(n): for n = r, r + 1024,
// r + 2048 and r + 3072 (r < 1024) those are values g, g + 2, g + 1 and g + 3
// of the group at g = reverse12(r).
void LastStages(const Spectrum& x, int32_t* out) {
  const int64_t* re = x.re.data();
  const int64_t* im = x.im.data();
  const Twiddles& tw = Table();
  for (int r = 0; r < kN / 4; ++r) {
    const int g = tw.reversed[r];
    const int64_t sum02 = re[g] + re[g + 2], diff02 = re[g] - re[g + 2];
    const int64_t sum13 = re[g + 1] + re[g + 3], turned13 = im[g + 1] - im[g + 3];
    out[r] = Sample(sum02 + sum13);
    out[r + 2048] = Sample(sum02 - sum13);
    out[r + 1024] = Sample(diff02 + turned13);
    out[r + 3072] = Sample(diff02 - turned13);
  }
}

#if defined(__x86_64__)
// The same three steps with AVX-512, which has the 64-bit multiply and
// arithmetic shift that the turns need; they give the plain steps' samples
// bit for bit.
#define FERRULE_AVX512 __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw")))
// GCC 12's AVX-512 headers start some intrinsics from a deliberately
// undefined register, which its own warning then reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// A code's value as GameAudioCodeValue gives it, sign-extended from 16 bits.
FERRULE_AVX512 inline __m512i CodeValues16(__m512i code) {
  const __m512i one = _mm512_set1_epi32(1);
  const __m512i mask = _mm512_sub_epi32(_mm512_and_si512(code, one), one);
  const __m512i v = _mm512_add_epi32(_mm512_xor_si512(_mm512_srli_epi32(code, 1), mask), one);
  return _mm512_srai_epi32(_mm512_slli_epi32(v, 16), 16);
}

// Sixteen 32-bit values widened to 64 bits and shifted left by the band's
// scale (a power of two).
FERRULE_AVX512 inline void StoreScaled16(int64_t* to, __m512i v, int shift) {
  _mm512_store_si512(to,
                     _mm512_slli_epi64(_mm512_cvtepi32_epi64(_mm512_castsi512_si256(v)), shift));
  _mm512_store_si512(
      to + 8, _mm512_slli_epi64(_mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(v, 1)), shift));
}

FERRULE_AVX512 void VectorUnpack(const uint8_t* b, Spectrum* x) {
  const __m512i lowByte = _mm512_set1_epi32(0xFF), highNibble = _mm512_set1_epi32(0xF0),
                lowNibble = _mm512_set1_epi32(0x0F);
  for (int k = 0; k < 2048; k += 16) {
    // Sixteen codes of each part in 32-bit lanes: the high bytes pair up as
    // little-endian 16-bit words (real low, imaginary high).
    const __m512i high =
        _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 2 * k)));
    const __m512i a =
        _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4096 + k)));
    const __m512i c =
        _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 6144 + k)));
    const __m512i realCode =
        _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(high, lowByte), 8),
                        _mm512_or_si512(_mm512_and_si512(a, highNibble), _mm512_srli_epi32(c, 4)));
    const __m512i imagCode =
        _mm512_or_si512(_mm512_andnot_si512(lowByte, high),
                        _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(a, lowNibble), 4),
                                        _mm512_and_si512(c, lowNibble)));
    const int shift = __builtin_ctz(static_cast<unsigned>(kBandScale[k >> 8]));
    StoreScaled16(x->re.data() + k, CodeValues16(realCode), shift);
    StoreScaled16(x->im.data() + k, CodeValues16(imagCode), shift);
  }
}

struct Values8 {
  __m512i re, im;
};

FERRULE_AVX512 inline Values8 Turn8(__m512i dr, __m512i di, __m512i c, __m512i s) {
  const __m512i r = _mm512_add_epi64(_mm512_srai_epi64(_mm512_mullo_epi64(dr, c), 12),
                                     _mm512_srai_epi64(_mm512_mullo_epi64(di, s), 12));
  const __m512i i = _mm512_sub_epi64(_mm512_srai_epi64(_mm512_mullo_epi64(di, c), 12),
                                     _mm512_srai_epi64(_mm512_mullo_epi64(dr, s), 12));
  return {r, i};
}

FERRULE_AVX512 inline Values8 Load8(const int64_t* re, const int64_t* im) {
  return {_mm512_load_si512(re), _mm512_load_si512(im)};
}

FERRULE_AVX512 inline void Store8(int64_t* re, int64_t* im, const Values8& v) {
  _mm512_store_si512(re, v.re);
  _mm512_store_si512(im, v.im);
}

// Eight butterflies: p becomes p + q, and q the difference turned.
FERRULE_AVX512 inline void Butterfly8(Values8* p, Values8* q, __m512i c, __m512i s) {
  const Values8 t = Turn8(_mm512_sub_epi64(p->re, q->re), _mm512_sub_epi64(p->im, q->im), c, s);
  p->re = _mm512_add_epi64(p->re, q->re);
  p->im = _mm512_add_epi64(p->im, q->im);
  *q = t;
}

FERRULE_AVX512 void VectorStages(Spectrum* x) {
  int64_t* re = x->re.data();
  int64_t* im = x->im.data();
  const Twiddles& tw = Table();
  const int64_t* c = tw.CosineRow(kN / 2);
  const int64_t* s = tw.SineRow(kN / 2);
  for (int p = 0; p < kN / 2; p += 8) {
    const Values8 t = Turn8(_mm512_load_si512(re + p), _mm512_load_si512(im + p),
                            _mm512_load_si512(c + p), _mm512_load_si512(s + p));
    _mm512_store_si512(re + p + kN / 2, t.re);
    _mm512_store_si512(im + p + kN / 2, t.im);
  }
  // Two stages at a time, halves h and h / 2, so that each value is loaded
  // and stored once for both: the four values j, j + h / 2, j + h and
  // j + 3h / 2 of a group meet only one another in them.
  for (int half = kN / 4; half >= 16; half >>= 2) {
    const int quarter = half / 2;
    const int64_t* c1 = tw.CosineRow(half);
    const int64_t* s1 = tw.SineRow(half);
    const int64_t* c2 = tw.CosineRow(quarter);
    const int64_t* s2 = tw.SineRow(quarter);
    for (int g = 0; g < kN; g += 2 * half) {
      for (int j = 0; j < quarter; j += 8) {
        int64_t* r = re + g + j;
        int64_t* i = im + g + j;
        Values8 a = Load8(r, i), b = Load8(r + quarter, i + quarter);
        Values8 c = Load8(r + half, i + half), d = Load8(r + half + quarter, i + half + quarter);
        Butterfly8(&a, &c, _mm512_load_si512(c1 + j), _mm512_load_si512(s1 + j));
        Butterfly8(&b, &d, _mm512_load_si512(c1 + j + quarter),
                   _mm512_load_si512(s1 + j + quarter));
        const __m512i cosine2 = _mm512_load_si512(c2 + j), sine2 = _mm512_load_si512(s2 + j);
        Butterfly8(&a, &b, cosine2, sine2);
        Butterfly8(&c, &d, cosine2, sine2);
        Store8(r, i, a);
        Store8(r + quarter, i + quarter, b);
        Store8(r + half, i + half, c);
        Store8(r + half + quarter, i + half + quarter, d);
      }
    }
  }
  // Half 4: two groups of eight in one register, lanes 0-3 holding the first
  // group's p (or q) and lanes 4-7 the second's; their four twiddles twice.
  const __m512i c4 =
      _mm512_broadcast_i64x4(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(tw.CosineRow(4))));
  const __m512i s4 =
      _mm512_broadcast_i64x4(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(tw.SineRow(4))));
  const __m512i pLanes = _mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11);
  const __m512i qLanes = _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15);
  for (int g = 0; g < kN; g += 16) {
    const __m512i r0 = _mm512_load_si512(re + g), r1 = _mm512_load_si512(re + g + 8);
    const __m512i i0 = _mm512_load_si512(im + g), i1 = _mm512_load_si512(im + g + 8);
    const __m512i rP = _mm512_permutex2var_epi64(r0, pLanes, r1);
    const __m512i rQ = _mm512_permutex2var_epi64(r0, qLanes, r1);
    const __m512i iP = _mm512_permutex2var_epi64(i0, pLanes, i1);
    const __m512i iQ = _mm512_permutex2var_epi64(i0, qLanes, i1);
    const Values8 t = Turn8(_mm512_sub_epi64(rP, rQ), _mm512_sub_epi64(iP, iQ), c4, s4);
    const __m512i rSum = _mm512_add_epi64(rP, rQ), iSum = _mm512_add_epi64(iP, iQ);
    // Back in place: the sums to the p positions, the turned differences to q.
    _mm512_store_si512(re + g, _mm512_permutex2var_epi64(rSum, pLanes, t.re));
    _mm512_store_si512(re + g + 8, _mm512_permutex2var_epi64(rSum, qLanes, t.re));
    _mm512_store_si512(im + g, _mm512_permutex2var_epi64(iSum, pLanes, t.im));
    _mm512_store_si512(im + g + 8, _mm512_permutex2var_epi64(iSum, qLanes, t.im));
  }
}

// Eight samples as Sample makes them: toward zero, a negative value gains
// 1023 before the shift.
FERRULE_AVX512 inline void StoreSamples8(int32_t* to, __m512i v) {
  const __m512i q = _mm512_srai_epi64(
      _mm512_add_epi64(v, _mm512_and_si512(_mm512_srai_epi64(v, 63), _mm512_set1_epi64(1023))), 10);
  const __m512i bounded = _mm512_min_epi64(_mm512_max_epi64(q, _mm512_set1_epi64(-(1 << 24))),
                                           _mm512_set1_epi64(1 << 24));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm512_cvtepi64_epi32(bounded));
}

FERRULE_AVX512 void VectorLastStages(const Spectrum& x, int32_t* out) {
  const long long* re = reinterpret_cast<const long long*>(x.re.data());
  const long long* im = reinterpret_cast<const long long*>(x.im.data());
  const Twiddles& tw = Table();
  for (int r = 0; r < kN / 4; r += 8) {
    const __m512i g = _mm512_cvtepu16_epi64(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(tw.reversed.data() + r)));
    const __m512i v0 = _mm512_i64gather_epi64(g, re, 8);
    const __m512i v1 = _mm512_i64gather_epi64(g, re + 1, 8);
    const __m512i v2 = _mm512_i64gather_epi64(g, re + 2, 8);
    const __m512i v3 = _mm512_i64gather_epi64(g, re + 3, 8);
    const __m512i sum02 = _mm512_add_epi64(v0, v2), diff02 = _mm512_sub_epi64(v0, v2);
    const __m512i sum13 = _mm512_add_epi64(v1, v3);
    const __m512i turned13 = _mm512_sub_epi64(_mm512_i64gather_epi64(g, im + 1, 8),
                                              _mm512_i64gather_epi64(g, im + 3, 8));
    StoreSamples8(out + r, _mm512_add_epi64(sum02, sum13));
    StoreSamples8(out + r + 2048, _mm512_sub_epi64(sum02, sum13));
    StoreSamples8(out + r + 1024, _mm512_add_epi64(diff02, turned13));
    StoreSamples8(out + r + 3072, _mm512_sub_epi64(diff02, turned13));
  }
}
#pragma GCC diagnostic pop
#endif

}  // namespace

size_t GameAudioCodedBytes(size_t sampleCount) {
  if (sampleCount == 0) return 0;
  return ((sampleCount - 1) / kGameAudioBlockAdvance + 1) * kGameAudioBlockBytes;
}

bool GameAudioHasVectorTransform() {
#if defined(__x86_64__)
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                          __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw");
  return has;
#else
  return false;
#endif
}

void GameAudioBlockSamples(const uint8_t* b, int32_t* out, GameAudioTransform form) {
  static thread_local Spectrum x;
#if defined(__x86_64__)
  if (form == GameAudioTransform::kVector && GameAudioHasVectorTransform()) {
    VectorUnpack(b, &x);
    VectorStages(&x);
    VectorLastStages(x, out);
    return;
  }
#endif
  (void)form;
  Unpack(b, &x);
  Stages(&x);
  LastStages(x, out);
}

void GameAudioBlockSamples(const uint8_t* b, int32_t* out) {
  GameAudioBlockSamples(b, out, GameAudioTransform::kVector);
}

bool DecodeGameAudio(const uint8_t* coded, size_t codedSize, size_t sampleBytes,
                     std::vector<int16_t>* out) {
  out->clear();
  const size_t count = sampleBytes / 2;
  // Every sample must be covered by a block that is present; a last block
  // that would only re-fade samples already written may be missing.
  const size_t blocksPresent = codedSize / kGameAudioBlockBytes;
  if (count > 0 &&
      (blocksPresent == 0 ||
       (blocksPresent - 1) * kGameAudioBlockAdvance + kGameAudioBlockSamples < count)) {
    return false;
  }
  out->assign(count, 0);
  std::array<int32_t, kN> x;
  for (size_t block = 0, base = 0; base < count && block < blocksPresent;
       ++block, base += kGameAudioBlockAdvance) {
    GameAudioBlockSamples(coded + block * kGameAudioBlockBytes, x.data());
    const size_t n = std::min(kGameAudioBlockSamples, count - base);
    int16_t* to = out->data() + base;
    size_t i = 0;
    if (block > 0) {
      // The first 32 samples fade from the previous block's into this one's.
      for (; i < 32 && i < n; ++i) {
        const int32_t weight = 32 - static_cast<int32_t>(i);
        const int32_t v = (weight * to[i] + static_cast<int32_t>(i) * x[i]) / 32;
        to[i] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
      }
    }
    for (; i < n; ++i) to[i] = static_cast<int16_t>(std::clamp(x[i], -32768, 32767));
  }
  return true;
}

}  // namespace ferrule
