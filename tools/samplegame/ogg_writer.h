// A whole OGG Vorbis file from 16-bit PCM, for the sound tracks of the movies
// (which are written straight into a converted data folder).
#pragma once

#include <cstdint>
#include <vector>

// Empty when the encoder cannot be set up.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, int rate,
                                     float quality);
