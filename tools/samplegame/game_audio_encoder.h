// Encoder of the PC game's coded sound. A block of 8192 bytes holds 4096
// 16-bit codes: the real and imaginary parts of spectrum values 0-2047, which
// the reader's 4096-point transform turns into 4096 samples. Blocks start 4064
// samples apart; the reader cross-fades the 32 samples they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t kCodedBlockBytes = 8192;
inline constexpr size_t kCodedBlockSamples = 4096;
inline constexpr size_t kCodedBlockAdvance = 4064;

// Codes the samples (one channel, or channels interleaved: the coding does not
// know about channels) into whole blocks.
std::vector<uint8_t> EncodeGameAudio(const int16_t* samples, size_t count);

// The 16-bit code of a signed value: 0 -> 0, v > 0 -> 2v - 1, v < 0 -> -2v.
uint16_t GameAudioCode(int value);
