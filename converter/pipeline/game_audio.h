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
// Without a branch: for even codes the mask is all ones, and (h ^ -1) + 1 is
// -h; for odd codes it is zero, leaving h + 1.
inline int16_t GameAudioCodeValue(uint16_t code) {
  const int32_t mask = (code & 1) - 1;
  return static_cast<int16_t>(static_cast<uint16_t>(((code >> 1) ^ mask) + 1));
}

// The 4096 time samples of one block before the cross-fade and the 16-bit
// clamp (already divided by 1024; bounded to +-2^24).
void GameAudioBlockSamples(const uint8_t* block, int32_t* out);

// The transform's two forms, which give the same samples: plain, and eight
// butterflies at a time where the processor has AVX-512 (elsewhere the
// vector form asked for runs plain).
enum class GameAudioTransform { kPlain, kVector };
bool GameAudioHasVectorTransform();
void GameAudioBlockSamples(const uint8_t* block, int32_t* out, GameAudioTransform form);

// Decodes sampleBytes / 2 samples. Fails (returns false, out empty) when the
// coded data leaves samples uncovered; a missing last block that would only
// cross-fade samples already written is tolerated.
bool DecodeGameAudio(const uint8_t* coded, size_t codedSize, size_t sampleBytes,
                     std::vector<int16_t>* out);

}  // namespace ferrule
