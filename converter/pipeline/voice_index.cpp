/*
 * Turns the 64-byte index records into entries and gives each one an end. The offsets of each
 * voice file are collected and sorted, and every entry runs up to the next larger offset in its
 * own file, capped at that file's size.
 */
#include "converter/pipeline/voice_index.h"

#include <algorithm>
#include <cstring>

#include "common/little_endian.h"

namespace ferrule {

bool VoiceIndexFits(uint32_t count, int64_t firstSize) {
  // Dividing instead of multiplying avoids overflow; for example, a firstSize of 132 leaves 128
  // bytes after the count, room for a count of 2.
  return firstSize >= 4 && count <= static_cast<uint64_t>(firstSize - 4) / kVoiceIndexEntry;
}

std::vector<VoiceIndexEntry> ParseVoiceIndex(const uint8_t* records, uint32_t count,
                                             uint64_t firstSize, uint64_t secondSize) {
  std::vector<VoiceIndexEntry> entries(count);
  std::vector<uint64_t> starts[2];
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = records + size_t{i} * kVoiceIndexEntry;
    const size_t len = strnlen(reinterpret_cast<const char*>(e), kVoiceNameBytes);
    entries[i].name.assign(reinterpret_cast<const char*>(e), len);
    const uint32_t offset = ReadU32(e + kVoiceNameBytes);
    entries[i].second = offset & 1;
    entries[i].offset = offset & ~1u;
    starts[entries[i].second].push_back(entries[i].offset);
  }
  for (auto& s : starts) std::sort(s.begin(), s.end());
  for (VoiceIndexEntry& e : entries) {
    const auto& s = starts[e.second];
    const uint64_t fileEnd = e.second ? secondSize : firstSize;
    // upper_bound skips offsets equal to this one, so entries sharing a start all end at the same
    // next larger offset.
    const auto next = std::upper_bound(s.begin(), s.end(), e.offset);
    e.end = next == s.end() ? fileEnd : std::min<uint64_t>(*next, fileEnd);
  }
  return entries;
}

}  // namespace ferrule
