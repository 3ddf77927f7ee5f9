#include "common/image_record.h"

#include <cstring>
#include <memory>
#include <new>

#include "common/jbp_decoder.h"
#include "common/little_endian.h"
#include "common/lzss.h"
#include "common/pack_reader.h"
#include "common/sjis_string.h"

namespace {

// Image::Allocate refuses pictures above this many pixels.
constexpr uint64_t kMaxImagePixels = 64u * 1024u * 1024u;

// Colour of a compact payload into the image. The payload must describe a
// picture of the record's own size.
bool DecodePayload(Image& image, const uint8_t* payload, size_t size, uint32_t w, uint32_t h,
                   int32_t format) {
  JbpDecoder dec;
  if (!JbpOpen(dec, payload, size) || dec.width != w || dec.height != h) return false;
  // The same bound as for any picture, applied to the padded size before the
  // decoder allocates it.
  if (uint64_t{dec.paddedWidth} * dec.paddedHeight > kMaxImagePixels) return false;
  if (dec.paddedWidth == w) {
    // Rows are exactly the image's: decode in place; the padding rows below
    // the picture are written but never read.
    if (!image.Allocate(w, dec.paddedHeight, format)) return false;
    image.height = h;
    return JbpDecode(dec, image.pixels, dec.stride);
  }
  std::unique_ptr<uint16_t[]> decoded = JbpDecode(dec);
  if (!decoded || !image.Allocate(w, h, format)) return false;
  for (uint32_t y = 0; y < h; ++y) {
    std::memcpy(image.pixels + static_cast<size_t>(y) * w,
                decoded.get() + static_cast<size_t>(y) * dec.paddedWidth, size_t{w} * 2);
  }
  return true;
}

int Fail(Image& image) {
  image.Clear();
  return 0;
}

}  // namespace

bool ImageRecordName(const char* name, char out[64]) {
  const size_t len = std::strlen(name);
  if (len >= 64) return false;
  // The last '.' of the last component. Scanning character by character keeps
  // a '\' trail byte of a double-byte character from passing for a separator.
  size_t dot = len;
  for (size_t i = 0; i < len; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (IsLeadByte(c) && i + 1 < len) {
      ++i;
    } else if (c == '\\' || c == '/') {
      dot = len;
    } else if (c == '.') {
      dot = i;
    }
  }
  if (dot < len && EqualNoCase(name + dot, ".rbp")) {
    std::memcpy(out, name, len + 1);
    return true;
  }
  if (dot + 4 >= 64) return false;
  std::memcpy(out, name, dot);
  std::memcpy(out + dot, ".rbp", 5);
  return true;
}

int DecodeImageRecordBytes(Image& image, const uint8_t* record, size_t size, int16_t* hTrim,
                           int16_t* vTrim) {
  image.Clear();
  if (record == nullptr || size < kImageRecordHeaderSize) return 0;
  const char version = static_cast<char>(record[3]);
  const uint32_t type = ReadU32(record + 4);
  const uint32_t w = ReadU32(record + 8);
  const uint32_t h = ReadU32(record + 12);
  const uint32_t dataOffset = ReadU32(record + 16);
  const uint32_t payloadSize = ReadU32(record + 28);
  const uint32_t alphaSize = ReadU32(record + 32);
  image.width = w;
  image.height = h;
  image.virtualWidth = ReadS16(record + 20);
  image.virtualHeight = ReadS16(record + 22);
  if (hTrim) *hTrim = ReadS16(record + 24);
  if (vTrim) *vTrim = ReadS16(record + 26);
  if (dataOffset < kImageRecordHeaderSize || dataOffset > size) return Fail(image);
  const uint8_t* data = record + dataOffset;
  const uint64_t available = size - dataOffset;
  const uint64_t pixels = uint64_t{w} * h;

  switch (type) {
    case kRecordRgb565: {
      if (available < pixels * 2 || !image.Allocate(w, h, kImageRgb565)) return Fail(image);
      for (uint64_t i = 0; i < pixels; ++i) {
        image.pixels[i] = static_cast<uint16_t>(data[2 * i] | data[2 * i + 1] << 8);
      }
      break;
    }
    case kRecordRgb565Alpha: {
      if (available < pixels * 3 || !image.Allocate(w, h, kImageRgb565Alpha)) return Fail(image);
      // A version '1' record holds 6-bit alpha; widen it so that 63 is opaque.
      // Values above 63 cannot come from such a record and are held opaque
      // rather than wrapped round to near-transparent.
      const bool sixBit = version == '1';
      for (uint64_t i = 0; i < pixels; ++i) {
        const uint8_t* px = data + 3 * i;
        image.pixels[i] = static_cast<uint16_t>(px[0] | px[1] << 8);
        unsigned a = px[2];
        if (sixBit && a != 0) a = a >= 63 ? 255 : a * 4 + 3;
        image.alpha[i] = static_cast<uint8_t>(a);
      }
      break;
    }
    case kRecordJbp:
    case kRecordJbpAlpha: {
      const bool withAlpha = type == kRecordJbpAlpha;
      const uint64_t need = uint64_t{payloadSize} + (withAlpha ? alphaSize : 0);
      if (need > available) return Fail(image);
      if (!DecodePayload(image, data, payloadSize, w, h,
                         withAlpha ? kImageRgb565Alpha : kImageRgb565)) {
        return Fail(image);
      }
      if (withAlpha) {
        LzssDecode(image.alpha, static_cast<size_t>(pixels), data + payloadSize, alphaSize);
        // Nonzero alpha keeps its two low bits set so that the 6-bit blends
        // never drop it.
        for (uint64_t i = 0; i < pixels; ++i) {
          if (image.alpha[i] != 0) image.alpha[i] |= 3;
        }
      }
      break;
    }
    case kRecordGrey: {
      if (available < pixels || !image.Allocate(w, h, kImageRgb565)) return Fail(image);
      for (uint64_t i = 0; i < pixels; ++i) {
        unsigned c = data[i];
        image.pixels[i] = static_cast<uint16_t>((c >> 3) << 11 | (c >> 2) << 5 | (c >> 3));
      }
      break;
    }
    default:
      // Not a type this player draws (the 24-bit palette type 80 among them):
      // the picture stays without pixels.
      break;
  }
  return 1;
}

int DecodeImageRecord(Image& image, const char* name, const std::string& packPath,
                      PackReader& reader, int16_t* hTrim, int16_t* vTrim) {
  image.Clear();
  char member[64];
  if (name == nullptr || !ImageRecordName(name, member)) return 0;
  // Stored members up to 256 KiB (most pictures) are read without allocating.
  constexpr size_t kSharedSize = 256 * 1024;
  static std::unique_ptr<uint8_t[]> shared(new (std::nothrow) uint8_t[kSharedSize]);
  size_t size = 0;
  bool borrowed = false;
  std::unique_ptr<uint8_t[]> owned;
  const uint8_t* bytes = PackReadInto(reader, packPath, member, &size, shared.get(),
                                      shared ? kSharedSize : 0, &borrowed, &owned);
  if (bytes == nullptr) return 0;
  int16_t h = 0, v = 0;
  if (DecodeImageRecordBytes(image, bytes, size, &h, &v) == 0) return 0;
  std::memcpy(image.name, member, sizeof(member));
  image.trimX = h;
  image.trimY = v;
  if (hTrim != nullptr) *hTrim = h;
  if (vTrim != nullptr) *vTrim = v;
  return 1;
}
