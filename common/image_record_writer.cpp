#include "common/image_record_writer.h"

#include <cstring>

#include "common/image_record.h"
#include "common/lzss.h"

int JpegQualityForType(int qualityType) {
  switch (qualityType) {
    case 1:
      return 100;
    case 3:
      return 80;
    default:  // 2, and 4, which encodes like 2
      return 90;
  }
}

namespace {

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutS16(uint8_t* p, int16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}

uint16_t Rgb565(const uint8_t* bgr) {
  return static_cast<uint16_t>((bgr[2] >> 3) << 11 | (bgr[1] >> 2) << 5 | (bgr[0] >> 3));
}

}  // namespace

std::vector<uint8_t> MakeImageRecord(const PictureView& pic, int qualityType, int16_t trim,
                                     int16_t virtualWidth, int16_t virtualHeight) {
  const bool withAlpha = pic.bitsPerPixel == 32;
  if (pic.pixels == nullptr || pic.width == 0 || pic.height == 0 ||
      (pic.bitsPerPixel != 24 && pic.bitsPerPixel != 32)) {
    return {};
  }
  const size_t count = size_t{pic.width} * pic.height;
  const size_t bpp = withAlpha ? 4 : 3;
  std::vector<uint8_t> out(kImageRecordHeaderSize, 0);
  uint8_t* h = out.data();
  PutU32(h + 8, pic.width);
  PutU32(h + 12, pic.height);
  PutU32(h + 16, kImageRecordHeaderSize);
  PutS16(h + 20, virtualWidth);
  PutS16(h + 22, virtualHeight);
  PutS16(h + 24, trim);

  if (pic.width >= 8 && pic.height >= 8) {
    std::vector<uint8_t> payload = MakeJbp1(pic, JpegQualityForType(qualityType));
    if (payload.empty()) return {};
    std::memcpy(h, "RBP7", 4);
    PutU32(h + 4, withAlpha ? kRecordJbpAlpha : kRecordJbp);
    PutU32(h + 28, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    if (withAlpha) {
      // Nonzero alpha is stored with its two low bits set.
      std::vector<uint8_t> plane(count);
      for (size_t i = 0; i < count; ++i) {
        uint8_t a = pic.pixels[i * 4 + 3];
        plane[i] = a != 0 ? static_cast<uint8_t>(a | 3) : 0;
      }
      std::vector<uint8_t> packed(LzssEncodeBound(count));
      size_t n = LzssEncode(packed.data(), plane.data(), count);
      h = out.data();
      PutU32(h + 32, static_cast<uint32_t>(n));
      out.insert(out.end(), packed.begin(), packed.begin() + static_cast<long>(n));
    }
    return out;
  }

  std::memcpy(h, "RBP5", 4);
  PutU32(h + 4, withAlpha ? kRecordRgb565Alpha : kRecordRgb565);
  out.reserve(out.size() + count * (withAlpha ? 3 : 2));
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* px = pic.pixels + i * bpp;
    uint16_t c = Rgb565(px);
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
    if (withAlpha) out.push_back(px[3]);
  }
  return out;
}
