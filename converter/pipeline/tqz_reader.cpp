#include "converter/pipeline/tqz_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/little_endian.h"
#include "converter/pipeline/ring_lz77.h"
#include "converter/pipeline/zlib_stream.h"

namespace ferrule {

namespace {

constexpr size_t kHeaderSize = 20;

size_t Align4(size_t n) {
  return (n + 3) & ~size_t{3};
}

// Bounds-checked cursor over the inflated rows; reading past the end fails
// softly and sets the failed flag.
struct ByteCursor {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool failed = false;

  uint8_t Take() {
    if (pos >= size) {
      failed = true;
      return 0;
    }
    return data[pos++];
  }
  bool Peek(uint8_t* b) const {
    if (pos >= size) return false;
    *b = data[pos];
    return true;
  }
  const uint8_t* Span(size_t n) {
    if (size - pos < n) {
      failed = true;
      return nullptr;
    }
    const uint8_t* p = data + pos;
    pos += n;
    return p;
  }
};

#if defined(__SSE2__)
__m128i Load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void Store16(uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
#endif

// row[i] = a[i] + d[i]; the row overlaps neither the row above nor the data.
void AddRows(uint8_t* row, const uint8_t* a, const uint8_t* d, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) Store16(row + i, _mm_add_epi8(Load16(a + i), Load16(d + i)));
#endif
  for (; i < n; ++i) row[i] = static_cast<uint8_t>(a[i] + d[i]);
}

// row[i] = row[i - b] + d[i] after a verbatim first pixel: a running sum per
// channel. Byte by byte each sum waits for the one before it; a vector of
// whole pixels is summed within itself in two shifted adds (one, then two
// pixels over), which needs no earlier result, and only the sum carried in
// from the left joins the chain.
void AddLeft(uint8_t* row, const uint8_t* d, size_t rowBytes, size_t b) {
  std::memcpy(row, d, b);
  size_t i = b;
#if defined(__SSE2__)
  if (b == 4) {
    uint32_t first;
    std::memcpy(&first, row, 4);
    __m128i carry = _mm_set1_epi32(static_cast<int>(first));
    for (; i + 16 <= rowBytes; i += 16) {
      __m128i x = Load16(d + i);
      x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
      x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
      Store16(row + i, _mm_add_epi8(x, carry));
      carry = _mm_add_epi8(carry, _mm_shuffle_epi32(x, 0xFF));
    }
  } else if (b == 3) {
    // Four pixels a step in the low 12 bytes; the 4 bytes above them are
    // stored as well but rewritten by the next step or the tail.
    const __m128i twelve = _mm_setr_epi32(-1, -1, -1, 0);
    const __m128i three = _mm_setr_epi32(0xFFFFFF, 0, 0, 0);
    const auto spread = [&](__m128i pixel) {  // one pixel into all four
      pixel = _mm_or_si128(pixel, _mm_slli_si128(pixel, 3));
      return _mm_or_si128(pixel, _mm_slli_si128(pixel, 6));
    };
    uint32_t first = 0;
    std::memcpy(&first, row, 3);
    __m128i carry = spread(_mm_cvtsi32_si128(static_cast<int>(first)));
    for (; i + 16 <= rowBytes; i += 12) {
      __m128i x = _mm_and_si128(Load16(d + i), twelve);
      x = _mm_add_epi8(x, _mm_slli_si128(x, 3));
      x = _mm_add_epi8(x, _mm_slli_si128(x, 6));
      Store16(row + i, _mm_add_epi8(x, carry));
      carry = _mm_add_epi8(carry, spread(_mm_and_si128(_mm_srli_si128(x, 9), three)));
    }
  }
#endif
  for (; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(row[i - b] + d[i]);
}

// Rebuilds one filtered row. above is the previous output row; for the first
// row it is a zeroed row, so filters 1 to 3 there add nothing.
bool UnfilterRow(ByteCursor& in, uint8_t filter, uint8_t* row, const uint8_t* above, size_t width,
                 size_t b) {
  const size_t rowBytes = width * b;
  if (filter <= 3) {
    const uint8_t* d = in.Span(rowBytes);
    if (!d) return false;
    switch (filter) {
      case 0:
        AddLeft(row, d, rowBytes, b);
        break;
      case 1:
        AddRows(row, above, d, rowBytes);
        break;
      case 2:
        std::memcpy(row, d, b);
        AddRows(row + b, above, d + b, rowBytes - b);
        break;
      case 3: {
        const size_t last = rowBytes - b;
        AddRows(row, above + b, d, last);
        std::memcpy(row + last, d + last, b);
        break;
      }
    }
    return true;
  }
  if (filter != 4) return false;
  // Channel planes, run-length coded: a value repeated right after itself is
  // followed by a count of further copies.
  const uint8_t* p = in.data + in.pos;
  const uint8_t* const end = in.data + in.size;
  for (size_t c = 0; c < b; ++c) {
    uint8_t* const plane = row + c;
    size_t x = 0;
    while (x < width) {
      if (p == end) return false;
      const uint8_t v = *p++;
      plane[x++ * b] = v;
      if (x < width && p != end && *p == v) {
        if (++p == end) return false;
        // A count running past the row end is cut at the row end.
        const size_t stop = std::min(width, x + *p++);
        for (; x < stop; ++x) plane[x * b] = v;
      }
    }
  }
  in.pos = static_cast<size_t>(p - in.data);
  return true;
}

TqzStatus DecodeVariant2(const uint8_t* data, size_t size, uint32_t width, uint32_t height,
                         uint32_t mode, TqzPicture* out) {
  size_t pos = kHeaderSize;
  const size_t b = mode == 0 ? 3 : mode == 1 ? 4 : 1;
  std::vector<uint8_t> palette;
  if (mode > 1) {
    if ((size - pos) / 3 < mode) return TqzStatus::kTruncated;
    palette.assign(data + pos, data + pos + size_t{mode} * 3);
    pos += size_t{mode} * 3;
  }
  const size_t stride = Align4(size_t{width} * b);
  const size_t room = (size_t{height} + 1) * stride + 1048576;
  std::unique_ptr<uint8_t[]> inflated(new (std::nothrow) uint8_t[room]);
  if (!inflated) return TqzStatus::kAbsurdSize;
  size_t capacity = 0;
  if (InflateInto(data + pos, size - pos, inflated.get(), room, &capacity) !=
      InflateResult::kEnded) {
    return TqzStatus::kBadStream;
  }
  ByteCursor in{inflated.get(), capacity};

  if (mode > 1) {
    out->bitsPerPixel = 24;
    // An index beyond the palette gives black rather than a read past it.
    uint32_t colours[256] = {};
    for (uint32_t i = 0; i < std::min<uint32_t>(mode, 256); ++i) {
      std::memcpy(&colours[i], &palette[i * 3], 3);
    }
    out->pixels.resize(size_t{width} * height * 3);
    const size_t indexStride = Align4(width);
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t* idx = in.Span(indexStride);
      if (!idx) return TqzStatus::kTruncated;
      ExpandPaletteIndices(idx, width, colours, &out->pixels[size_t{y} * width * 3]);
    }
    return TqzStatus::kOk;
  }

  out->bitsPerPixel = static_cast<uint32_t>(b * 8);
  const size_t rowBytes = size_t{width} * b;
  out->pixels.resize(rowBytes * height);  // every row is written below
  std::vector<uint8_t> zeroRow(rowBytes, 0);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t filter = in.Take();
    if (in.failed) return TqzStatus::kTruncated;
    if (filter > 4) return TqzStatus::kBadFilter;
    uint8_t* row = &out->pixels[y * rowBytes];
    const uint8_t* above = y == 0 ? zeroRow.data() : row - rowBytes;
    if (!UnfilterRow(in, filter, row, above, width, b)) return TqzStatus::kTruncated;
  }
  if (mode == 1) {
    // Stored as (inverted alpha, blue, green, red).
    uint8_t* p = out->pixels.data();
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= out->pixels.size(); i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i turned = _mm_or_si128(_mm_srli_epi32(v, 8),
                                          _mm_slli_epi32(_mm_xor_si128(v, _mm_set1_epi32(-1)), 24));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), turned);
    }
#endif
    for (; i < out->pixels.size(); i += 4) {
      uint32_t v;
      std::memcpy(&v, p + i, 4);
      v = (v >> 8) | ((255u - (v & 0xFF)) << 24);
      std::memcpy(p + i, &v, 4);
    }
  }
  return TqzStatus::kOk;
}

TqzStatus DecodeVariant1(const uint8_t* data, size_t size, uint32_t width, uint32_t height,
                         uint32_t mode, TqzPicture* out) {
  const uint32_t entries = mode & 0xFFFF;
  size_t pos = kHeaderSize;
  if (entries != 0) {
    if ((size - pos) / 3 < entries) return TqzStatus::kTruncated;
    out->palette.resize(size_t{entries} * 3);
    for (uint32_t i = 0; i < entries; ++i) {  // stored red, green, blue
      out->palette[i * 3 + 0] = data[pos + i * 3 + 2];
      out->palette[i * 3 + 1] = data[pos + i * 3 + 1];
      out->palette[i * 3 + 2] = data[pos + i * 3 + 0];
    }
    pos += size_t{entries} * 3;
  }
  const size_t b = entries != 0 ? 1 : 3;
  out->bitsPerPixel = static_cast<uint32_t>(b * 8);
  const size_t total = size_t{width} * height * b;
  out->pixels.resize(total);  // written in full, or the picture fails
  if (RingLz77Decode(out->pixels.data(), total, data + pos, size - pos) != total) {
    return TqzStatus::kTruncated;
  }
  return TqzStatus::kOk;
}

}  // namespace

void ExpandPaletteIndices(const uint8_t* indices, size_t count, const uint32_t colours[256],
                          uint8_t* out) {
  // Four pixels, 12 bytes, go out as one 8-byte and one 4-byte store: the
  // colours' zero top bytes leave room for their neighbours when shifted.
  size_t x = 0;
  for (; x + 4 <= count; x += 4) {
    const uint64_t c0 = colours[indices[x]];
    const uint64_t c1 = colours[indices[x + 1]];
    const uint64_t c2 = colours[indices[x + 2]];
    const uint32_t c3 = colours[indices[x + 3]];
    const uint64_t low = c0 | c1 << 24 | c2 << 48;
    const uint32_t high = static_cast<uint32_t>(c2 >> 16) | c3 << 8;
    std::memcpy(out + x * 3, &low, 8);
    std::memcpy(out + x * 3 + 8, &high, 4);
  }
  for (; x < count; ++x) std::memcpy(out + x * 3, &colours[indices[x]], 3);
}

const char* TqzStatusText(TqzStatus status) {
  switch (status) {
    case TqzStatus::kOk:
      return "ok";
    case TqzStatus::kTruncated:
      return "truncated picture";
    case TqzStatus::kAbsurdSize:
      return "implausible picture size";
    case TqzStatus::kBadStream:
      return "damaged compressed stream";
    case TqzStatus::kBadFilter:
      return "unknown row filter";
  }
  return "?";
}

TqzStatus DecodeTqz(const uint8_t* data, size_t size, TqzPicture* out) {
  *out = TqzPicture{};
  if (!data || size < kHeaderSize) return TqzStatus::kTruncated;
  const uint32_t width = ReadU16(data + 8);
  const uint32_t height = ReadU16(data + 10);
  const uint32_t variant = ReadU16(data + 12);
  const uint32_t mode = ReadU32(data + 16);
  if (width == 0 || height == 0 || width > kTqzMaxSide || height > kTqzMaxSide ||
      uint64_t{width} * height > kTqzMaxPixels) {
    return TqzStatus::kAbsurdSize;
  }
  TqzStatus status;
  if (variant == 2) {
    status = DecodeVariant2(data, size, width, height, mode, out);
    out->hasAlpha = mode == 1;
  } else {
    status = DecodeVariant1(data, size, width, height, mode, out);
  }
  if (status != TqzStatus::kOk) {
    *out = TqzPicture{};
    return status;
  }
  out->width = width;
  out->height = height;
  return TqzStatus::kOk;
}

}  // namespace ferrule
