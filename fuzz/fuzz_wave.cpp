// Feeds arbitrary bytes to the converter's WAVE reader and, for what it
// accepts, to the step that readies a sound for the encoder (sample-rate,
// channel and width conversion, and libsndfile's decoding of coded WAVE
// files). The sample span must lie inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "converter/pipeline/game_sound.h"
#include "converter/pipeline/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so that a read past its end is seen.
  const std::vector<uint8_t> input(data, data + size);
  ferrule::WaveView view;
  if (ferrule::ParseWave(input.data(), input.size(), &view)) {
    if (view.sampleBytes == 0 || view.samples < input.data() ||
        view.sampleBytes > static_cast<size_t>(input.data() + input.size() - view.samples)) {
      std::abort();
    }
  }
  ferrule::SoundSource sound;
  if (ferrule::ReadEffectFile(input.data(), input.size(), &sound) == ferrule::SoundStatus::kOk &&
      ferrule::IsRiff(input.data(), input.size())) {
    // The voices' target: mono at 22050 Hz; the music's: stereo at 44100 Hz.
    const ferrule::PcmFormat target{ferrule::kWaveFormatPcm, static_cast<uint16_t>(1 + (size & 1)),
                                    (size & 1) ? 44100u : 22050u, 16};
    std::vector<uint8_t> pcm;
    bool adapted = false;
    if (ferrule::PrepareForEncoder(sound, target, &pcm, &adapted) && adapted &&
        pcm.size() % target.BlockAlign() != 0) {
      std::abort();
    }
  }
  return 0;
}
