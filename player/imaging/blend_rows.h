// Row kernels of the blitters, written per channel in 16-bit arithmetic so
// that the compiler can run eight (or, where the processor has AVX2,
// sixteen) pixels per vector step. Every product fits
// 16 bits: a 6-bit field times a weight of at most 64, a widened channel
// times a factor of at most 256 (248 x 256 < 65536). Per channel, the
// six-bit blend gives the same bits as the paired red-blue form of Blend6.
#pragma once

#include <cstdint>

// Blends s over d with the weight c (0-64) of each pixel: c(a) for a pixel
// alpha a at draw weight w (= draw alpha >> 2, 0-64) is w for a >= 252 and
// (w x (a >> 2)) >> 6 below; a <= 3 gives 0, which leaves d exactly, and a
// weight of 64 copies s exactly. Runs of clear pixels are passed over and
// runs of opaque ones copied at full draw weight: figures are mostly one or
// the other, with edges between.
void BlendRowAlpha(uint16_t* __restrict d, const uint16_t* __restrict s,
                   const uint8_t* __restrict a, int32_t n, uint32_t drawWeight);
// Turns the vector loops (used where the processor has them) off or back on,
// so that tests can check the plain loops on any processor. Not for use while
// other threads draw.
void UseBlendVectorLoops(bool on);
// Blends s over d with one weight c (0-64).
void BlendRow(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n, uint32_t weight);
// Adds s, scaled per pixel by f / 256, to d with each widened channel
// stopping at 255. f(a) at draw alpha k is k for a = 255 and (k x a) >> 8
// otherwise (0 for a = 0, which leaves d exactly).
void AddRowAlpha(uint16_t* __restrict d, const uint16_t* __restrict s, const uint8_t* __restrict a,
                 int32_t n, uint32_t drawAlpha);
// Adds s scaled by drawAlpha / 256.
void AddRow(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n, uint32_t drawAlpha);
// Blends the colour packed (RGB565) over d with one weight c (0-64).
void BlendColourRow(uint16_t* __restrict d, int32_t n, uint16_t packed, uint32_t weight);
// Adds the widened channels (r, g, b) to d, each stopping at 255.
void AddColourRow(uint16_t* __restrict d, int32_t n, uint16_t r, uint16_t g, uint16_t b);
