// Feeds arbitrary bytes to the image record reader and, when they start like
// one, to the compact payload decoder on its own.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/image.h"
#include "common/image_record.h"
#include "common/jbp_decoder.h"
#include "common/little_endian.h"

namespace {

// Pictures larger than this decode correctly but slowly; the fuzzer learns
// nothing more from them.
constexpr uint64_t kMaxPixels = 1u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= kImageRecordHeaderSize &&
      uint64_t{ReadU32(data + 8)} * ReadU32(data + 12) <= kMaxPixels) {
    Image image;
    int16_t hTrim = 0, vTrim = 0;
    DecodeImageRecordBytes(image, data, size, &hTrim, &vTrim);
  }
  JbpDecoder dec;
  if (JbpOpen(dec, data, size) && uint64_t{dec.paddedWidth} * dec.paddedHeight <= kMaxPixels) {
    std::unique_ptr<uint16_t[]> pixels = JbpDecode(dec);
  }
  return 0;
}
