// The row kernels' vector loops for AVX2: sixteen pixels a step. Built with
// AVX2 enabled for this file alone and called only where the processor has it.
//
// Per channel the blend is d + floor((s - d) x c / 64). The three channels are
// worked out where they sit in the 16-bit pixel and the three signed
// corrections added to d as plain 16-bit integers: a channel's true result
// lies in its field, so the carries and borrows between the fields cancel
// out in the sum.
//   blue   (bits 0-4):  x = sb - db, |x| <= 31. mulhi(4x, c << 8) is
//                       floor(4x c 256 / 65536) = floor(x c / 64).
//   green  (bits 5-10): x = (s & 0x7E0) - (d & 0x7E0) = 32 (sg - dg), so
//                       mulhi(4x, c << 8) = floor((sg - dg) c / 2); clearing
//                       its low five bits floors that to a multiple of 32,
//                       which is floor((sg - dg) c / 64) << 5.
//   red    (bits 11-15): x = sr - dr from the top fields. x c 32 is the
//                       correction shifted up 11 with the fraction in the
//                       low 11 bits; clearing those floors it, and the bits
//                       above 16 that mullo drops are the ones the sum drops.
// 4x fits 16 signed bits (4 x 2016) and c << 8 does for c up to 64, so one
// product serves each field with no widening. mulhi rounds towards minus
// infinity, which is the floor the arithmetic shift gives in the scalar form.
//
// A row of at least one vector ends on a vector that may overlap the one
// before it. It is worked out from the row as it stands, before the loop
// writes the overlap, and stored last, so the overlap is written twice with
// the same values and no pixel is blended twice.
#include "player/imaging/blend_simd.h"

#if VELVIN_BLEND_X86
#include <immintrin.h>

namespace {

constexpr int32_t kLanes = 16;

__m256i Load(const uint16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

void Store(uint16_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

__m256i Splat(uint32_t v) {
  return _mm256_set1_epi16(static_cast<int16_t>(v));
}

// c8 is the weight times 256 in every lane, c5 the weight times 32.
__m256i BlendLanes(__m256i d, __m256i s, __m256i c8, __m256i c5) {
  const __m256i lowB = Splat(0x001F), midG = Splat(0x07E0);
  const __m256i xb = _mm256_sub_epi16(_mm256_and_si256(s, lowB), _mm256_and_si256(d, lowB));
  const __m256i tb = _mm256_mulhi_epi16(_mm256_slli_epi16(xb, 2), c8);
  const __m256i xg = _mm256_sub_epi16(_mm256_and_si256(s, midG), _mm256_and_si256(d, midG));
  const __m256i tg =
      _mm256_and_si256(_mm256_mulhi_epi16(_mm256_slli_epi16(xg, 2), c8), Splat(0xFFE0));
  const __m256i xr = _mm256_sub_epi16(_mm256_srli_epi16(s, 11), _mm256_srli_epi16(d, 11));
  const __m256i tr = _mm256_and_si256(_mm256_mullo_epi16(xr, c5), Splat(0xF800));
  return _mm256_add_epi16(_mm256_add_epi16(d, tb), _mm256_add_epi16(tg, tr));
}

// The pixels of one vector with each pixel's weight from its alpha a at draw
// weight w (0-64): w for a >= 252, else floor(w (a >> 2) / 64). Vectors of
// clear pixels are left (returns false) and vectors of opaque ones take w for
// every lane (a copy at w = 64).
bool BlendAlphaLanes(const uint16_t* d, const uint16_t* s, const uint8_t* a, uint32_t w,
                     __m256i* out) {
  const __m256i w8 = Splat(w << 8), w5 = Splat(w << 5);
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())) == 0xFFFF) return false;
  const __m128i top = _mm_set1_epi8(static_cast<char>(0xFC));
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(bytes, top), top)) == 0xFFFF) {
    *out = w == 64 ? Load(s) : BlendLanes(Load(d), Load(s), w8, w5);
    return true;
  }
  // (a & 0xFC) w is 4 w (a >> 2); its high byte is floor(w (a >> 2) / 64)
  // and keeping that byte in place gives c << 8.
  const __m256i alpha = _mm256_cvtepu8_epi16(bytes);
  const __m256i part = _mm256_and_si256(
      _mm256_mullo_epi16(_mm256_and_si256(alpha, Splat(0x00FC)), Splat(w)), Splat(0xFF00));
  const __m256i high = _mm256_cmpgt_epi16(alpha, Splat(251));
  const __m256i c8 = _mm256_blendv_epi8(part, w8, high);
  *out = BlendLanes(Load(d), Load(s), c8, _mm256_srli_epi16(c8, 3));
  return true;
}

}  // namespace

int32_t BlendRowAvx2(uint16_t* d, const uint16_t* s, int32_t n, uint32_t c) {
  if (n < kLanes) return 0;
  const __m256i c8 = Splat(c << 8), c5 = Splat(c << 5);
  const int32_t lastAt = n - kLanes;
  const __m256i last = BlendLanes(Load(d + lastAt), Load(s + lastAt), c8, c5);
  for (int32_t i = 0; i < lastAt; i += kLanes) {
    Store(d + i, BlendLanes(Load(d + i), Load(s + i), c8, c5));
  }
  Store(d + lastAt, last);
  return n;
}

int32_t BlendRowAlphaAvx2(uint16_t* d, const uint16_t* s, const uint8_t* a, int32_t n,
                          uint32_t w) {
  if (n < kLanes) return 0;
  const int32_t lastAt = n - kLanes;
  __m256i last;
  const bool storeLast = BlendAlphaLanes(d + lastAt, s + lastAt, a + lastAt, w, &last);
  for (int32_t i = 0; i < lastAt; i += kLanes) {
    __m256i v;
    if (BlendAlphaLanes(d + i, s + i, a + i, w, &v)) Store(d + i, v);
  }
  if (storeLast) Store(d + lastAt, last);
  return n;
}

#endif
