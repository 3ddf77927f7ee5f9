// Feeds arbitrary bytes to the voice index reader as the two voice files, then
// each sound entry's bytes to the voice entry reader, as the conversion job
// does. The first byte says where the first file ends and the second begins.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "converter/pipeline/game_sound.h"
#include "converter/pipeline/voice_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t firstSize = (size - 1) * data[0] / 255;
  const uint8_t* first = data + 1;
  const uint8_t* second = first + firstSize;
  const size_t secondSize = size - 1 - firstSize;
  if (firstSize < 4) return 0;
  const uint32_t count = first[0] | first[1] << 8 | first[2] << 16 | uint32_t{first[3]} << 24;
  if (!ferrule::VoiceIndexFits(count, static_cast<int64_t>(firstSize))) return 0;
  // A copy of exactly the records, so that a read past them is seen.
  const std::vector<uint8_t> records(first + 4, first + 4 + size_t{count} * ferrule::kVoiceIndexEntry);
  const std::vector<ferrule::VoiceIndexEntry> entries =
      ferrule::ParseVoiceIndex(records.data(), count, firstSize, secondSize);
  if (entries.size() != count) std::abort();
  for (const ferrule::VoiceIndexEntry& e : entries) {
    const size_t fileSize = e.second ? secondSize : firstSize;
    if (e.name.size() > ferrule::kVoiceNameBytes || e.end > fileSize) std::abort();
    if (e.offset >= e.end) continue;
    const uint8_t* file = e.second ? second : first;
    const std::vector<uint8_t> bytes(file + e.offset, file + e.end);
    ferrule::SoundSource sound;
    ferrule::ReadVoiceEntry(bytes.data(), bytes.size(), &sound);
  }
  return 0;
}
