// Vector loops of the blend row kernels for processors with AVX2. Each does
// rows of at least one vector and returns how many pixels it did (0 or all);
// the caller does shorter rows. Call them only where the processor has AVX2.
#pragma once

#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELVIN_BLEND_X86 1
#else
#define VELVIN_BLEND_X86 0
#endif

#if VELVIN_BLEND_X86
// Weight c 1-63.
int32_t BlendRowAvx2(uint16_t* d, const uint16_t* s, int32_t n, uint32_t c);
// Draw weight w 0-64.
int32_t BlendRowAlphaAvx2(uint16_t* d, const uint16_t* s, const uint8_t* a, int32_t n, uint32_t w);
#endif
