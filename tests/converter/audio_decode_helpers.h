// Decoders the tests use to check encoded output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ferrule::testing {

struct DecodedSound {
  long rate = 0;
  int channels = 0;
  size_t frames = 0;
  double energy[2] = {0, 0};  // sum of squared samples of the first two channels (MP3 only)
};

bool DecodeMp3(const std::vector<uint8_t>& bytes, DecodedSound* out);
bool DecodeOgg(const std::vector<uint8_t>& bytes, DecodedSound* out);

}  // namespace ferrule::testing
