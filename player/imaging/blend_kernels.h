// The six-bit blend of the row kernels written over a vector type L that
// supplies 16-bit lane operations (see blend_rows_avx2.cpp). Include it only
// in a file built for L's instruction set.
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
#pragma once

#include <cstdint>

namespace blend_kernels {

// What a vector's alpha bytes hold.
enum RunKind { kMixed, kAllClear, kAllOpaque };

// c8 is the weight times 256 in every lane, c5 the weight times 32.
template <class L>
inline typename L::V BlendLanes(typename L::V d, typename L::V s, typename L::V c8,
                                typename L::V c5) {
  using V = typename L::V;
  const V lowB = L::Set(0x001F), midG = L::Set(0x07E0);
  const V xb = L::Sub(L::And(s, lowB), L::And(d, lowB));
  const V tb = L::MulHi(L::template Shl<2>(xb), c8);
  const V xg = L::Sub(L::And(s, midG), L::And(d, midG));
  const V tg = L::And(L::MulHi(L::template Shl<2>(xg), c8), L::Set(0xFFE0));
  const V xr = L::Sub(L::template Shr<11>(s), L::template Shr<11>(d));
  const V tr = L::And(L::MulLo(xr, c5), L::Set(0xF800));
  return L::Add(L::Add(d, tb), L::Add(tg, tr));
}

// A row of at least one vector ends on a vector that may overlap the one
// before it. It is worked out from the row as it stands, before the loop
// writes the overlap, and stored last, so the overlap is written twice with
// the same values and no pixel is blended twice.

// Blends s over d with one weight c (1-63); returns the pixels done: all of
// them, or none for a row shorter than a vector.
template <class L>
inline int32_t BlendRowVectors(uint16_t* d, const uint16_t* s, int32_t n, uint32_t c) {
  using V = typename L::V;
  if (n < L::kLanes) return 0;
  const V c8 = L::Set(static_cast<uint16_t>(c << 8)), c5 = L::Set(static_cast<uint16_t>(c << 5));
  const int32_t lastAt = n - L::kLanes;
  const V last = BlendLanes<L>(L::Load(d + lastAt), L::Load(s + lastAt), c8, c5);
  for (int32_t i = 0; i < lastAt; i += L::kLanes) {
    L::Store(d + i, BlendLanes<L>(L::Load(d + i), L::Load(s + i), c8, c5));
  }
  L::Store(d + lastAt, last);
  return n;
}

// The pixels of one vector with each pixel's weight from its alpha a at draw
// weight w (0-64): w for a >= 252, else floor(w (a >> 2) / 64). Returns false
// where every pixel is clear and d stays as it is.
template <class L>
inline bool BlendAlphaLanes(const uint16_t* d, const uint16_t* s, const uint8_t* a, uint32_t w,
                            typename L::V* out) {
  using V = typename L::V;
  const V w8 = L::Set(static_cast<uint16_t>(w << 8)), w5 = L::Set(static_cast<uint16_t>(w << 5));
  switch (L::Classify(a)) {
    case kAllClear:
      return false;
    case kAllOpaque:
      *out = w == 64 ? L::Load(s) : BlendLanes<L>(L::Load(d), L::Load(s), w8, w5);
      return true;
    default:
      break;
  }
  // (a & 0xFC) w is 4 w (a >> 2); its high byte is floor(w (a >> 2) / 64)
  // and keeping that byte in place gives c << 8.
  const V alpha = L::WidenBytes(a);
  const V part = L::And(L::MulLo(L::And(alpha, L::Set(0x00FC)), L::Set(static_cast<uint16_t>(w))),
                        L::Set(0xFF00));
  const V c8 = L::SelectAtLeast252(alpha, w8, part);
  *out = BlendLanes<L>(L::Load(d), L::Load(s), c8, L::template Shr<3>(c8));
  return true;
}

// Blends s over d with each pixel's own weight. Vectors of clear pixels are
// passed over and vectors of opaque ones take w for every lane (a copy at
// w = 64). Returns the pixels done: all of them, or none for a row shorter
// than a vector.
template <class L>
inline int32_t BlendRowAlphaVectors(uint16_t* d, const uint16_t* s, const uint8_t* a, int32_t n,
                                    uint32_t w) {
  using V = typename L::V;
  if (n < L::kLanes) return 0;
  const int32_t lastAt = n - L::kLanes;
  V last;
  const bool storeLast = BlendAlphaLanes<L>(d + lastAt, s + lastAt, a + lastAt, w, &last);
  for (int32_t i = 0; i < lastAt; i += L::kLanes) {
    V v;
    if (BlendAlphaLanes<L>(d + i, s + i, a + i, w, &v)) L::Store(d + i, v);
  }
  if (storeLast) L::Store(d + lastAt, last);
  return n;
}

}  // namespace blend_kernels
