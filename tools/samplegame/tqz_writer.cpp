/*
 * Turns a Picture into the bytes of a .tqz file. PutHeader writes the 20-byte header (an 8-byte
 * tag, width, height, variant, a zero, and a 32-bit mode). Palette modes follow it with a colour
 * table built by PictureColours, whose order also fixes the index of each pixel. Variant 2 filters
 * each row, or writes run planes, and compresses the result with zlib. Variant 1 writes plain rows
 * through RingLz77Encode. Any input that does not fit gives an empty vector instead of a partial
 * file.
 */
#include "tools/samplegame/tqz_writer.h"

#include <zlib.h>

#include <algorithm>
#include <map>

#include "tools/samplegame/ring_lz77_encoder.h"

namespace {

// Little-endian: low byte first.
void PutU16(std::vector<uint8_t>* o, uint32_t v) {
  o->push_back(static_cast<uint8_t>(v));
  o->push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>* o, uint32_t v) {
  PutU16(o, v & 0xFFFF);
  PutU16(o, v >> 16);
}

// Bytes 0-7 are not read by the converter; they carry a tag of the builder.
void PutHeader(std::vector<uint8_t>* o, const Picture& pic, uint16_t variant, uint32_t mode) {
  // The 0x1A follows the three letters; the last four bytes stay zero.
  const uint8_t tag[8] = {'T', 'Q', 'Z', 0x1A, 0, 0, 0, 0};
  for (uint8_t b : tag) o->push_back(b);
  PutU16(o, static_cast<uint32_t>(pic.width));
  PutU16(o, static_cast<uint32_t>(pic.height));
  PutU16(o, variant);
  PutU16(o, 0);
  // The mode field holds the palette size in palette modes, and otherwise 0 for 24-bit or 1 for
  // 32-bit.
  PutU32(o, mode);
}

uint32_t Key(const Rgba& c) {
  // Alpha is left out of the key, so colours that differ only in alpha share one palette entry.
  return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}

bool Fits(const Picture& pic) {
  // Width and height must each fit the 16-bit header fields.
  return pic.width > 0 && pic.height > 0 && pic.width <= 0xFFFF && pic.height <= 0xFFFF;
}

// The stored bytes of one pixel before filtering: blue, green, red, and for
// the 32-bit mode the inverted alpha first.
void StoredPixel(const Rgba& c, int bpp, uint8_t* out) {
  if (bpp == 4) {
    // Alpha is stored inverted, so a fully opaque pixel stores 0.
    out[0] = static_cast<uint8_t>(255 - c.a);
    out[1] = c.b;
    out[2] = c.g;
    out[3] = c.r;
  } else {
    out[0] = c.b;
    out[1] = c.g;
    out[2] = c.r;
  }
}

// Run-length planes: per channel, a value, and when the next value repeats it,
// the value again and the count of further repeats (at most 255 a token).
void RunPlanes(const uint8_t* row, int width, int bpp, std::vector<uint8_t>* out) {
  // One plane per channel in turn, all the first channel's bytes before the second's. The values
  // 7, 7, 7, 9 become 7, 7, 2, 9.
  for (int c = 0; c < bpp; ++c) {
    int x = 0;
    while (x < width) {
      uint8_t v = row[x * bpp + c];
      int run = 1;
      while (x + run < width && run < 256 && row[(x + run) * bpp + c] == v) ++run;
      out->push_back(v);
      if (run > 1) {
        out->push_back(v);
        out->push_back(static_cast<uint8_t>(run - 1));
      }
      x += run;
    }
  }
}

}  // namespace

std::vector<Rgba> PictureColours(const Picture& pic, size_t limit) {
  std::vector<Rgba> colours;
  std::map<uint32_t, size_t> seen;
  for (const Rgba& p : pic.pixels) {
    // emplace inserts only on first sight, which keeps the colours in first-seen order.
    if (seen.emplace(Key(p), colours.size()).second) {
      // A new colour arriving when limit colours are already held empties the whole result. With a
      // limit of 256, that is the 257th distinct colour.
      if (colours.size() == limit) return {};
      colours.push_back({p.r, p.g, p.b, 255});
    }
  }
  return colours;
}

std::vector<uint8_t> EncodeTqzVariant2(const Picture& pic, TqzMode mode, int filter) {
  if (!Fits(pic) || filter < kFilterCycle || filter > kFilterRunPlanes) return {};
  std::vector<uint8_t> file;
  std::vector<uint8_t> raw;
  if (mode == TqzMode::kPalette) {
    std::vector<Rgba> colours = PictureColours(pic, 256);
    // A single-colour picture gets a black second entry.
    if (colours.size() < 2) {
      if (colours.empty()) return {};
      colours.push_back({0, 0, 0, 255});  // a mode of 1 would read as 32-bit
    }
    std::map<uint32_t, uint8_t> index;
    for (size_t i = 0; i < colours.size(); ++i) index[Key(colours[i])] = static_cast<uint8_t>(i);
    PutHeader(&file, pic, 2, static_cast<uint32_t>(colours.size()));
    // Palette triplets become blue, green and red in stored order.
    for (const Rgba& c : colours) {
      file.push_back(c.b);
      file.push_back(c.g);
      file.push_back(c.r);
    }
    // Each index row is padded to a multiple of four bytes, so width 5 gives a stride of 8, and
    // the padding stays 0.
    const size_t stride = (size_t(pic.width) + 3) & ~size_t{3};
    raw.assign(stride * pic.height, 0);
    for (int y = 0; y < pic.height; ++y) {
      for (int x = 0; x < pic.width; ++x) raw[y * stride + x] = index[Key(pic.at(x, y))];
    }
  } else {
    const int bpp = mode == TqzMode::k32 ? 4 : 3;
    PutHeader(&file, pic, 2, mode == TqzMode::k32 ? 1 : 0);
    const size_t rowBytes = size_t(pic.width) * bpp;
    std::vector<uint8_t> above(rowBytes), cur(rowBytes);
    for (int y = 0; y < pic.height; ++y) {
      for (int x = 0; x < pic.width; ++x) StoredPixel(pic.at(x, y), bpp, &cur[x * bpp]);
      // Cycle mode uses filters 0, 1, 2, 3, 4, then 0 again, by row number.
      int f = filter == kFilterCycle ? y % 5 : filter;
      // Filters 1–3 fall back to filter 0 on the first row.
      if (y == 0 && f >= kFilterUp && f <= kFilterUpRight) f = kFilterLeft;
      // Each filtered row starts with its filter number.
      raw.push_back(static_cast<uint8_t>(f));
      const size_t b = static_cast<size_t>(bpp);
      switch (f) {
        case kFilterLeft:
          for (size_t i = 0; i < rowBytes; ++i) {
            // Subtracts the byte one pixel to the left, modulo 256. The first pixel's bytes are
            // stored as they are.
            raw.push_back(static_cast<uint8_t>(i < b ? cur[i] : cur[i] - cur[i - b]));
          }
          break;
        case kFilterUp:
          for (size_t i = 0; i < rowBytes; ++i)
            raw.push_back(static_cast<uint8_t>(cur[i] - above[i]));
          break;
        case kFilterUpLeft:
          for (size_t i = 0; i < rowBytes; ++i) {
            // Subtracts the row above's byte one pixel to the left.
            raw.push_back(static_cast<uint8_t>(i < b ? cur[i] : cur[i] - above[i - b]));
          }
          break;
        case kFilterUpRight:
          for (size_t i = 0; i < rowBytes; ++i) {
            // Subtracts the row above's byte one pixel to the right. The last pixel is stored as
            // is.
            raw.push_back(static_cast<uint8_t>(i + b >= rowBytes ? cur[i] : cur[i] - above[i + b]));
          }
          break;
        default:
          // Filter 4 writes run planes instead of differences.
          RunPlanes(cur.data(), pic.width, bpp, &raw);
          break;
      }
      // After the swap, the current row becomes the row above. cur is completely overwritten
      // before it is read again.
      std::swap(above, cur);
    }
  }
  // compressBound gives the worst case. compress2, at level 6, then shrinks packedSize to the real
  // length.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
      Z_OK) {
    return {};
  }
  file.insert(file.end(), packed.begin(), packed.begin() + static_cast<long>(packedSize));
  return file;
}

std::vector<uint8_t> EncodeTqzVariant1(const Picture& pic, TqzMode mode) {
  // Variant 1 has no 32-bit form.
  if (!Fits(pic) || mode == TqzMode::k32) return {};
  std::vector<uint8_t> file;
  std::vector<uint8_t> raw;
  if (mode == TqzMode::kPalette) {
    std::vector<Rgba> colours = PictureColours(pic, 256);
    // Unlike variant 2, a one-colour palette is written as it is.
    if (colours.empty()) return {};
    std::map<uint32_t, uint8_t> index;
    for (size_t i = 0; i < colours.size(); ++i) index[Key(colours[i])] = static_cast<uint8_t>(i);
    PutHeader(&file, pic, 1, static_cast<uint32_t>(colours.size()));
    // This variant keeps its palette in red, green, blue order.
    for (const Rgba& c : colours) {
      file.push_back(c.r);
      file.push_back(c.g);
      file.push_back(c.b);
    }
    raw.reserve(size_t(pic.width) * pic.height);
    // One index byte per pixel, in storage order, without row padding.
    for (const Rgba& p : pic.pixels) raw.push_back(index[Key(p)]);
  } else {
    PutHeader(&file, pic, 1, 0);
    raw.reserve(size_t(pic.width) * pic.height * 3);
    for (const Rgba& p : pic.pixels) {
      raw.push_back(p.b);
      raw.push_back(p.g);
      raw.push_back(p.r);
    }
  }
  // The whole unfiltered buffer is compressed in one pass.
  std::vector<uint8_t> packed = RingLz77Encode(raw.data(), raw.size());
  file.insert(file.end(), packed.begin(), packed.end());
  return file;
}
