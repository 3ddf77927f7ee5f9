// The row kernels' vector loops for AVX2: sixteen pixels a step. Built with
// AVX2 enabled for this file alone and called only where the processor has it.
#include "player/imaging/blend_simd.h"

#if VELVIN_BLEND_X86
#include <immintrin.h>

#include "player/imaging/blend_kernels.h"

namespace {

struct Avx2Lanes {
  using V = __m256i;
  static constexpr int32_t kLanes = 16;
  static V Load(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
  static void Store(uint16_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
  static V Set(uint16_t v) { return _mm256_set1_epi16(static_cast<int16_t>(v)); }
  static V And(V a, V b) { return _mm256_and_si256(a, b); }
  static V Add(V a, V b) { return _mm256_add_epi16(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_epi16(a, b); }
  static V MulHi(V a, V b) { return _mm256_mulhi_epi16(a, b); }
  static V MulLo(V a, V b) { return _mm256_mullo_epi16(a, b); }
  template <int k>
  static V Shl(V a) {
    return _mm256_slli_epi16(a, k);
  }
  template <int k>
  static V Shr(V a) {
    return _mm256_srli_epi16(a, k);
  }
  static V WidenBytes(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  // Lanes whose alpha is 252 or more take ifHigh.
  static V SelectAtLeast252(V alpha, V ifHigh, V ifLow) {
    return _mm256_blendv_epi8(ifLow, ifHigh, _mm256_cmpgt_epi16(alpha, _mm256_set1_epi16(251)));
  }
  static blend_kernels::RunKind Classify(const uint8_t* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF)
      return blend_kernels::kAllClear;
    const __m128i top = _mm_set1_epi8(static_cast<char>(0xFC));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, top), top)) == 0xFFFF)
      return blend_kernels::kAllOpaque;
    return blend_kernels::kMixed;
  }
};

}  // namespace

int32_t BlendRowAvx2(uint16_t* d, const uint16_t* s, int32_t n, uint32_t c) {
  return blend_kernels::BlendRowVectors<Avx2Lanes>(d, s, n, c);
}

int32_t BlendRowAlphaAvx2(uint16_t* d, const uint16_t* s, const uint8_t* a, int32_t n, uint32_t w) {
  return blend_kernels::BlendRowAlphaVectors<Avx2Lanes>(d, s, a, n, w);
}

#endif
