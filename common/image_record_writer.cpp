/*
 * Turns a 24- or 32-bit picture into the bytes of one image record. The 36-byte header is filled
 * little-endian first. Pictures of at least 8 x 8 pixels then get the compact form: a JBP payload,
 * followed for 32-bit pictures by the alpha plane packed with LZSS. Smaller pictures get raw
 * RGB565 pixels, each followed by its alpha byte when there is one.
 */
#include "common/image_record_writer.h"

#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// The value is cast to unsigned before shifting so that a negative value writes its
// two's-complement bytes; -2 gives FE FF.
void PutS16(uint8_t* p, int16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}

// Byte 2 is red and byte 0 is blue, keeping the top 5, 6 and 5 bits of each. Red 255, green 128,
// blue 0 gives 0xF800 | 0x0400 | 0 = 0xFC00.
uint16_t Rgb565(const uint8_t* bgr) {
  return static_cast<uint16_t>((bgr[2] >> 3) << 11 | (bgr[1] >> 2) << 5 | (bgr[0] >> 3));
}

// The alpha of count 4-byte pixels, nonzero alpha with its two low bits set
// (as it is stored).
void AlphaPlane(const uint8_t* pixels, size_t count, uint8_t* plane) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = _mm_set1_epi8(3);
  for (; i + 16 <= count; i += 16) {
    __m128i a[4];
    for (int k = 0; k < 4; ++k) {
      // Each 32-bit little-endian pixel shifted right by 24 leaves only its byte 3, the alpha, as
      // a value from 0 to 255.
      a[k] = _mm_srli_epi32(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + (i + 4 * k) * 4)), 24);
    }
    // Both packs keep every value, since all of them are between 0 and 255.
    const __m128i v = _mm_packus_epi16(_mm_packs_epi32(a[0], a[1]), _mm_packs_epi32(a[2], a[3]));
    // 3 in each lane whose alpha is nonzero and 0 elsewhere, so zero alpha stays zero.
    const __m128i set = _mm_andnot_si128(_mm_cmpeq_epi8(v, zero), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(plane + i), _mm_or_si128(v, set));
  }
#endif
  // Covers the remaining pixels, and every pixel when SSE2 is absent.
  for (; i < count; ++i) {
    const uint8_t a = pixels[i * 4 + 3];
    plane[i] = a != 0 ? static_cast<uint8_t>(a | 3) : 0;
  }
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
  // The header starts zeroed, so fields no branch writes (vertical trim, and the alpha size of
  // types without alpha) read as 0.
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
    if (!withAlpha) {
      out.insert(out.end(), payload.begin(), payload.end());
      return out;
    }
    // The plane and its packed form are written in full before they are
    // read, so they are not cleared first.
    const auto plane = std::make_unique_for_overwrite<uint8_t[]>(count);
    AlphaPlane(pic.pixels, count, plane.get());
    const auto packed = std::make_unique_for_overwrite<uint8_t[]>(LzssEncodeBound(count));
    const size_t n = LzssEncode(packed.get(), plane.get(), count);
    PutU32(h + 32, static_cast<uint32_t>(n));
    out.reserve(out.size() + payload.size() + n);
    out.insert(out.end(), payload.begin(), payload.end());
    out.insert(out.end(), packed.get(), packed.get() + n);
    return out;
  }

  // A fourth byte other than '1' makes the reader take the alpha byte as it stands, so the full
  // 8-bit alpha is kept here.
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
