// Whole-buffer PCM format conversion (sample rate, channel count, sample
// width) and the decoding of WAVE files whose samples are not plain PCM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/pipeline/wave_file.h"

namespace ferrule {

// Converts 8- or 16-bit PCM in the source format to 16-bit PCM in the target
// format in one step. False (out empty) for formats it cannot convert.
bool AdaptPcm(const uint8_t* src, size_t size, const PcmFormat& from, const PcmFormat& to,
              std::vector<uint8_t>* out);

// Decodes a whole WAVE file (ADPCM, mu-law, A-law, float, 24- and 32-bit PCM
// and the rest libsndfile reads) to 16-bit PCM at its own rate and channel
// count. False when it cannot be decoded.
bool DecodeWaveToPcm16(const uint8_t* file, size_t size, std::vector<uint8_t>* out,
                       PcmFormat* format);

}  // namespace ferrule
