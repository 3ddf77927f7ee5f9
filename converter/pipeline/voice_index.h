// The index at the head of the first voice file: a 32-bit entry count, then
// one 64-byte record per entry (a NUL-padded name, a 32-bit offset whose low
// bit says the entry lies in the second voice file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ferrule {

constexpr size_t kVoiceIndexEntry = 64;
constexpr size_t kVoiceNameBytes = 60;

struct VoiceIndexEntry {
  std::string name;     // Shift-JIS, at most kVoiceNameBytes bytes
  bool second = false;  // in the second voice file
  uint64_t offset = 0;
  uint64_t end = 0;  // offset >= end: the entry has no bytes in its file
};

// Whether the records of an index of count entries fit a first voice file of
// firstSize bytes.
bool VoiceIndexFits(uint32_t count, int64_t firstSize);

// The entries of count records (count * kVoiceIndexEntry bytes at records).
// An entry runs to the next entry of its file, or to the end of the file.
std::vector<VoiceIndexEntry> ParseVoiceIndex(const uint8_t* records, uint32_t count,
                                             uint64_t firstSize, uint64_t secondSize);

}  // namespace ferrule
