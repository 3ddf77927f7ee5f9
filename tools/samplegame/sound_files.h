// The PC game's sound containers: the ".pcm" game audio file (plain, coded
// and wrapped, or marked not to be converted), WAVE files in PCM and IMA ADPCM,
// and the voice archive "voice.dat" with its second part "voice2.dat".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Game audio codings (byte 8 of the file).
enum GameAudioCoding : uint8_t {
  kCodingPlain = 0,
  kCodingTransform = 1,
  kCodingNotConverted = 2,  // music and effects with it are skipped by the converter
};

enum class CodedWrap { kZlib, kRingLz77 };

// Plain samples from offset 28 (coding 0, or 2 for a file to be skipped).
std::vector<uint8_t> MakePlainGameAudio(const std::vector<int16_t>& samples, int channels, int rate,
                                        uint8_t coding = kCodingPlain);
// Coded samples, wrapped: offset 28 the size of the wrapped data, which follows
// from offset 32. Offset 4 keeps the size of the decoded sound.
std::vector<uint8_t> MakeCodedGameAudio(const std::vector<int16_t>& samples, int channels, int rate,
                                        CodedWrap wrap);

std::vector<uint8_t> MakeWavePcm(const std::vector<int16_t>& samples, int channels, int rate);
// Mono IMA ADPCM, 256-byte blocks of 505 samples.
std::vector<uint8_t> MakeWaveImaAdpcm(const std::vector<int16_t>& samples, int rate);

struct VoiceEntry {
  std::string name;  // Shift-JIS, at most 59 bytes ("aki\aki_001.pcm")
  std::vector<uint8_t> bytes;
  bool second = false;  // stored in voice2.dat
};
// The voice archives' index: a 32-bit count, then a 64-byte record per entry
// at the start of the first file.
inline size_t VoiceIndexSize(size_t count) { return 4 + 64 * count; }
// Fills the index's record i: the name NUL-padded, the offset at byte 60.
// The offset is even; bit 0 marks the second file. False when the name does
// not fit.
bool PutVoiceIndexRecord(uint8_t* index, size_t i, const std::string& name, uint32_t offset);

// The index with the first file's entries, then the second file. Offsets are
// even (bit 0 marks the second file), so entries are padded to even sizes.
// Entries of the first file come first in the index, then the second's.
// Returns false when a name does not fit.
bool MakeVoiceArchives(const std::vector<VoiceEntry>& entries, std::vector<uint8_t>* first,
                       std::vector<uint8_t>* second);
