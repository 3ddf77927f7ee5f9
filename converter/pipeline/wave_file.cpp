#include "converter/pipeline/wave_file.h"

#include <cstring>

#include "common/little_endian.h"

namespace ferrule {

bool IsRiff(const uint8_t* data, size_t size) {
  return size >= 4 && std::memcmp(data, "RIFF", 4) == 0;
}

bool ParseWave(const uint8_t* data, size_t size, WaveView* out) {
  *out = WaveView{};
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    return false;
  }
  const uint64_t riffEnd = uint64_t{ReadU32(data + 4)} + 8;
  // The walk ends at the RIFF size; a RIFF size beyond the file is cut back to
  // the file, and a chunk that still runs past the file makes it unusable.
  const uint64_t end = riffEnd < size ? riffEnd : size;
  bool haveFormat = false;
  bool haveData = false;
  uint64_t pos = 12;
  while (pos + 8 <= end && !(haveFormat && haveData)) {
    const uint8_t* chunk = data + pos;
    const uint64_t length = ReadU32(chunk + 4);
    const uint64_t body = pos + 8;
    if (body + length > size) return false;
    if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0 && length >= 14) {
      out->format.formatTag = ReadU16(chunk + 8);
      out->format.channels = ReadU16(chunk + 10);
      out->format.sampleRate = ReadU32(chunk + 12);
      out->format.bitsPerSample = length >= 16 ? ReadU16(chunk + 22) : 8;
      haveFormat = true;
    } else if (!haveData && std::memcmp(chunk, "data", 4) == 0 && length > 0) {
      out->samples = data + body;
      out->sampleBytes = static_cast<size_t>(length);
      haveData = true;
    }
    pos = body + length + (length & 1);
  }
  if (!haveFormat || !haveData || out->format.channels == 0 || out->format.sampleRate == 0) {
    *out = WaveView{};
    return false;
  }
  return true;
}

}  // namespace ferrule
