// The OGG Vorbis encoder library, linked into the converter. Encodes a whole
// PCM sound held in memory into a complete OGG Vorbis file.
#pragma once

#include <cstdint>

extern "C" {

// The PCM layout handed to the encoder (the leading fields of a WAVE format
// chunk).
struct OggWaveFormat {
  uint16_t formatTag;  // 1 = PCM
  uint16_t channels;
  uint32_t samplesPerSec;
  uint32_t avgBytesPerSec;
  uint16_t blockAlign;
  uint16_t bitsPerSample;  // 8 (unsigned) or 16 (signed)
};

// Encodes *inoutBytes bytes of PCM at the Vorbis quality (-0.1 to 1.0).
// Returns a block holding the whole OGG file and sets *inoutBytes to its
// length; the caller releases the block with free(). Returns nullptr (and sets
// *inoutBytes to 0) when the sound cannot be encoded.
void* GetOggEncodeProcessMemory(float quality, const OggWaveFormat* format, const void* pcm,
                                uint32_t* inoutBytes);

// Writes the version text (at most 255 bytes plus NUL). Returns its length.
int32_t GetOggEncodeVer(char* text, int32_t reserved);

}  // extern "C"
