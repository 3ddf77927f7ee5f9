// The game's sound sources as the audio stages meet them: music and effect
// files, voice archive entries and WAVE files, turned into PCM ready for an
// encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/pipeline/audio_encoders.h"
#include "converter/pipeline/wave_file.h"

namespace ferrule {

constexpr size_t kGameSoundHeader = 28;
// Inflated voice data is held in a buffer of this size; larger streams fail.
constexpr size_t kVoiceInflateLimit = 20971520;

enum class SoundStatus {
  kOk,
  kNotConverted,  // coding 2, music not in coding 0: left out by design
  kBadWave,       // a WAVE file without a usable format and data chunk
  kDamaged,       // sizes beyond the data, a broken stream, an unusable format
};

const char* SoundStatusText(SoundStatus status);

// A sound ready for adaptation: either PCM in format, or (for WAVE files in
// other codings) the whole WAVE file to decode first.
struct SoundSource {
  PcmFormat format;
  std::vector<uint8_t> pcm;
  std::vector<uint8_t> codedWave;  // non-empty: decode this WAVE file instead
};

SoundStatus ReadMusicFile(const uint8_t* data, size_t size, SoundSource* out);
SoundStatus ReadEffectFile(const uint8_t* data, size_t size, SoundSource* out);
SoundStatus ReadVoiceEntry(const uint8_t* data, size_t size, SoundSource* out);

// What the encoder is to receive and how.
struct AudioTarget {
  int encoder = 0;   // 0 = MP3, 1 = OGG
  PcmFormat format;  // 16-bit PCM at the target rate and channel count
  uint32_t kbps = 64;
  float quality = 0.2f;
  // The MP3 library the job loaded; without it MP3 encodes give nothing.
  std::shared_ptr<const Mp3Library> mp3;
};

// mp3 is the library loaded for the job (unused for OGG).
AudioTarget MakeAudioTarget(int encoder, int bitRateIndex, int rateIndex, bool stereo,
                            std::shared_ptr<const Mp3Library> mp3 = nullptr);

// The PCM the encoder gets: converted to the target format only when rate,
// channels or sample width differ. adapted reports whether a conversion ran.
// False when the source cannot be decoded or converted.
bool PrepareForEncoder(const SoundSource& source, const PcmFormat& target,
                       std::vector<uint8_t>* pcm, bool* adapted);

// Prepares and encodes; empty when any step fails.
std::vector<uint8_t> EncodeSound(const SoundSource& source, const AudioTarget& target);

}  // namespace ferrule
