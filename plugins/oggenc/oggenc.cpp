/*
 * Checks the PCM format, passes the whole buffer to EncodeVorbisPcm with a fixed serial number,
 * and copies the result into a block from malloc that the caller frees. *inoutBytes carries the
 * PCM length in and the OGG length out, and it is set to 0 before any check, so every failed call
 * reports a length of 0.
 */
#include "plugins/oggenc/oggenc.h"

#include <vorbis/codec.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/vorbis_writer.h"

namespace {

// A fixed stream serial number keeps the output identical from run to run.
constexpr int kSerial = 0x464C4F47;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* GetOggEncodeProcessMemory(float quality,
                                                                       const OggWaveFormat* format,
                                                                       const void* pcm,
                                                                       uint32_t* inoutBytes) {
  if (!inoutBytes) return nullptr;
  // The input length is read before *inoutBytes is cleared.
  const uint32_t bytes = *inoutBytes;
  *inoutBytes = 0;
  // Accepted input: tag 1, 1 to 8 channels, 8 or 16 bits, and 1000 to 200000 Hz.
  if (!format || !pcm || format->formatTag != 1 || format->channels < 1 || format->channels > 8 ||
      (format->bitsPerSample != 8 && format->bitsPerSample != 16) || format->samplesPerSec < 1000 ||
      format->samplesPerSec > 200000) {
    return nullptr;
  }
  VorbisSettings settings;
  settings.channels = format->channels;
  settings.rate = static_cast<long>(format->samplesPerSec);
  settings.quality = quality;
  settings.serial = kSerial;
  const std::vector<uint8_t> out =
      EncodeVorbisPcm(static_cast<const uint8_t*>(pcm), bytes, format->bitsPerSample, settings);
  // An empty result from the writer counts as a failed encode.
  if (out.empty()) return nullptr;
  void* block = std::malloc(out.size());
  if (!block) return nullptr;
  std::memcpy(block, out.data(), out.size());
  *inoutBytes = static_cast<uint32_t>(out.size());
  return block;
}

__attribute__((visibility("default"))) int32_t GetOggEncodeVer(char* text, int32_t) {
  if (!text) return 0;
  // The result is the length that snprintf reports, and the text buffer must hold 256 bytes.
  return std::snprintf(text, 256, "OGG encoder 1.00 (%s)", vorbis_version_string());
}

}  // extern "C"
