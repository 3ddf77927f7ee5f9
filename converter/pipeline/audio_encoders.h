// The two encoders as the converter uses them: the MP3 library loaded at run
// time, once per job, and the OGG library linked in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// The MP3 encoder library, loaded; unloaded when the last holder lets go.
// Several threads may encode with one library at once.
class Mp3Library;

// Searches the candidates (which reads the Wine prefix's registry file) and
// loads the first library that has every export. nullptr when none does. A
// job does this once and hands the result to every sound it encodes.
std::shared_ptr<const Mp3Library> LoadMp3Library();

// The library's version text; empty when it cannot be loaded.
std::string Mp3EncoderVersion();
std::string OggEncoderVersion();

// Encodes 16-bit (or 8-bit) PCM with a loaded library. False, out empty,
// when there is no library or it refuses the settings.
bool EncodeMp3(const Mp3Library* library, const uint8_t* pcm, size_t size, const PcmFormat& format,
               uint32_t kbps, std::vector<uint8_t>* out);
bool EncodeOgg(const uint8_t* pcm, size_t size, const PcmFormat& format, float quality,
               std::vector<uint8_t>* out);

}  // namespace ferrule
