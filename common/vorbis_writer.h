// A whole Ogg Vorbis file from PCM held in memory. The converter's OGG
// encoder library, the sample game's movie sound tracks and the tests' sounds
// all encode through it. Built as a library of its own (vorbis_writer), so
// that only those who encode link libvorbisenc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct VorbisSettings {
  int channels = 2;
  long rate = 22050;
  float quality = 0.3f;  // -0.1 to 1.0
  // The stream's serial number; fixed, so that the same input gives the same
  // file from run to run.
  int serial = 1;
};

// Interleaved 16-bit samples in host order; frames counts samples per
// channel. Empty when the encoder refuses the settings.
std::vector<uint8_t> EncodeVorbis(const int16_t* samples, size_t frames,
                                  const VorbisSettings& settings);

// Interleaved PCM bytes as a WAVE file holds them: 8-bit unsigned or 16-bit
// signed little-endian (bitsPerSample 8 or 16; anything else gives empty). A
// partial frame at the end is left out.
std::vector<uint8_t> EncodeVorbisPcm(const uint8_t* pcm, size_t bytes, int bitsPerSample,
                                     const VorbisSettings& settings);
