// Feeds arbitrary bytes to the picture reader: it must reject or decode them
// without reading out of bounds, and a decoded picture must have the size its
// header claims.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "converter/pipeline/tqz_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ferrule::TqzPicture pic;
  if (ferrule::DecodeTqz(data, size, &pic) == ferrule::TqzStatus::kOk) {
    const size_t expected = size_t{pic.width} * pic.height * (pic.bitsPerPixel / 8);
    if (pic.pixels.size() != expected) std::abort();
  }
  return 0;
}
