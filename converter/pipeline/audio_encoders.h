// The two encoders as the converter uses them: the MP3 library loaded at run
// time for each sound, and the OGG library linked in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "converter/pipeline/wave_file.h"

namespace ferrule {

// MP3 bit rates in kbit/s by bit-rate index 0-12; mono output uses half.
uint32_t Mp3BitRate(int index, bool stereo);
// Vorbis quality by bit-rate index: indices 0 and 1 encode like 2.
float OggQuality(int index);
// Target sample rate by sample-rate index: 1 = 44100 Hz, otherwise 22050 Hz.
uint32_t TargetSampleRate(int index);

// Where the MP3 library is looked for, in order: the program's own folder,
// then the system's library search by bare name, then the folder named by
// the encoder's install path in the user registry of a Wine prefix.
std::vector<std::string> Mp3LibraryCandidates();
// Replaces the candidates (tests point it at a folder without the library).
void SetMp3LibraryCandidates(std::vector<std::string> candidates);

// The library's version text; empty when it cannot be loaded.
std::string Mp3EncoderVersion();
std::string OggEncoderVersion();

// Encodes 16-bit (or 8-bit) PCM. False, out empty, when the library cannot be
// loaded or refuses the settings.
bool EncodeMp3(const uint8_t* pcm, size_t size, const PcmFormat& format, uint32_t kbps,
               std::vector<uint8_t>* out);
bool EncodeOgg(const uint8_t* pcm, size_t size, const PcmFormat& format, float quality,
               std::vector<uint8_t>* out);

}  // namespace ferrule
