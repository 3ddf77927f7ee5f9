// RIFF WAVE parsing: finds the format and the samples without trusting the
// chunk sizes further than the file reaches.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ferrule {

constexpr uint16_t kWaveFormatPcm = 1;

// A PCM layout (the leading fields of the WAVE format chunk).
struct PcmFormat {
  uint16_t formatTag = kWaveFormatPcm;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t bitsPerSample = 16;

  bool operator==(const PcmFormat&) const = default;
  uint32_t BlockAlign() const { return channels * ((bitsPerSample + 7u) / 8u); }
};

struct WaveView {
  PcmFormat format;
  const uint8_t* samples = nullptr;
  size_t sampleBytes = 0;
};

bool IsRiff(const uint8_t* data, size_t size);

// The first "fmt " chunk of at least 14 bytes and the first "data" chunk with
// a non-zero size. False when either is missing or a chunk runs past the file.
bool ParseWave(const uint8_t* data, size_t size, WaveView* out);

}  // namespace ferrule
