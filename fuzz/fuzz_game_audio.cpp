// Feeds arbitrary bytes to the readers of the game's own sound files (music,
// sound effects and voice entries: their header, the ring-LZ77 and zlib
// wrappings and the block transform), and to the block decoder on its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "converter/pipeline/game_audio.h"
#include "converter/pipeline/game_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so that a read past its end is seen.
  const std::vector<uint8_t> input(data, data + size);
  ferrule::SoundSource sound;
  ferrule::ReadMusicFile(input.data(), input.size(), &sound);
  ferrule::ReadEffectFile(input.data(), input.size(), &sound);
  ferrule::ReadVoiceEntry(input.data(), input.size(), &sound);

  // The decoder alone: the first two bytes give the sample count.
  if (size >= 2) {
    const size_t sampleBytes = (size_t{data[0]} | size_t{data[1]} << 8) * 2;
    std::vector<int16_t> samples;
    if (ferrule::DecodeGameAudio(input.data() + 2, size - 2, sampleBytes, &samples) &&
        samples.size() != sampleBytes / 2) {
      std::abort();
    }
  }
  return 0;
}
