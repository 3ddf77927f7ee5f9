// The PC game's own coded sound: blocks of 8192 bytes, each a half spectrum of
// 2048 complex values that one 4096-point transform turns into 4096 samples;
// successive blocks overlap by 32 samples, which are cross-faded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ferrule {

constexpr size_t kGameAudioBlockBytes = 8192;
constexpr size_t kGameAudioBlockSamples = 4096;
constexpr size_t kGameAudioBlockAdvance = 4064;

// Bytes of coded data for a sound of sampleCount samples: one block for every
// 4064 samples begun (a block that starts before the last sample is used).
size_t GameAudioCodedBytes(size_t sampleCount);

// Maps a 16-bit code to its signed value: 0 -> 0, odd u -> (u + 1) / 2, even
// u -> -u / 2, kept in 16 bits (65535 gives -32768).
int16_t GameAudioCodeValue(uint16_t code);

// The 4096 time samples of one block before the cross-fade and the 16-bit
// clamp (already divided by 1024; bounded to +-2^24).
void GameAudioBlockSamples(const uint8_t* block, int32_t* out);

// Decodes sampleBytes / 2 samples. Fails (returns false, out empty) when the
// coded data leaves samples uncovered; a missing last block that would only
// cross-fade samples already written is tolerated.
bool DecodeGameAudio(const uint8_t* coded, size_t codedSize, size_t sampleBytes,
                     std::vector<int16_t>* out);

}  // namespace ferrule
