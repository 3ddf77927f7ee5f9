// Feeds arbitrary bytes to the save file's checks, as loading and the save
// screens read a file: a file the checks pass is decoded and summarised
// without reading past it, and its image encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "player/persist/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ThumbnailPlace place;
  const bool valid = CheckSaveFile(data, size, &place, nullptr);
  SaveSummary summary;
  if (ParseSaveSummary(data, size, &summary) != valid) std::abort();
  if (!valid) return 0;
  if (summary.thumbnail.width != static_cast<uint32_t>(place.width) ||
      summary.thumbnail.height != static_cast<uint32_t>(place.height)) {
    std::abort();
  }
  static SaveImage image;
  DecodeSaveImage(data, &image);
  std::vector<uint8_t> again(kSaveImageSize);
  EncodeSaveImage(image, again.data());
  // Every byte is a field.
  if (std::memcmp(again.data(), data, kSaveImageSize) != 0) std::abort();
  return 0;
}
