/*
 * Decodes, outside the game writer, the three encodings the sample game stores: a ring-buffer LZ77
 * stream, TQZ pictures and blocked game audio. RefDecodeTqz reads a 20-byte header, then inflates
 * its second variant with zlib and undoes per-row filters, while any other variant goes through
 * RefRingLz77Decode. RefDecodeGameAudio turns 8192-byte blocks back into 16-bit samples. On short
 * or malformed input the functions return partial results or ok false rather than throwing, so
 * callers check sizes and flags themselves.
 */
#include "reference_decoders.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace {
// Little-endian; widened to uint32_t so U32 can shift the high half by 16 bits.
uint32_t U16(const uint8_t* p) {
  return p[0] | (p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
  return U16(p) | (U16(p + 2) << 16);
}
}  // namespace

// Returns at most outSize bytes, and fewer if the input runs out, which callers catch by comparing
// the size. The 64 KiB ring is indexed by a uint16_t, so writes and back-references wrap at 65536
// without bounds checks.
std::vector<uint8_t> RefRingLz77Decode(const uint8_t* src, size_t size, size_t outSize) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> ring(65536, 0);
  uint16_t at = 0;
  size_t pos = 0;
  int flags = 0, left = 0;
  auto emit = [&](uint8_t b) {
    ring[at++] = b;
    out.push_back(b);
  };
  while (out.size() < outSize && pos < size) {
    // A flag byte supplies eight decisions, lowest bit first, with 1 for a literal and 0 for a
    // back-reference; loading it takes a loop turn of its own so the end checks run again.
    if (left == 0) {
      flags = src[pos++];
      left = 8;
      continue;
    }
    const bool literal = flags & 1;
    flags >>= 1;
    --left;
    if (literal) {
      emit(src[pos++]);
      continue;
    }
    const uint8_t t = src[pos++];
    size_t len = 0, dist = 0;
    // For example, t = 0xC5 followed by 0x10 gives len ((0xC5 >> 2) & 15) + 4 = 5 and dist (1 <<
    // 8) | 0x10 = 272.
    if (t >= 0xC0) {
      len = ((t >> 2) & 0x0F) + 4;
      dist = ((t & 3) << 8) | src[pos++];
    } else if (t >= 0x80) {
      len = ((t >> 5) & 3) + 2;
      dist = t & 0x1F;
      if (dist == 0) dist = src[pos++];
    } else if (t == 0x7F) {
      len = U16(src + pos) + 2;
      dist = U16(src + pos + 2);
      pos += 4;
    } else {
      len = t + 4;
      dist = U16(src + pos);
      pos += 2;
    }
    // Copying one byte at a time lets a distance shorter than the length repeat recent output:
    // dist 1 with len 5 writes the last byte five more times.
    for (size_t i = 0; i < len && out.size() < outSize; ++i) {
      emit(ring[static_cast<uint16_t>(at - dist)]);
    }
  }
  return out;
}

// Header: width at byte 8, height at 10, variant at 12 and the colour-mode word at 16; palette
// bytes start at 20.
RefPicture RefDecodeTqz(const std::vector<uint8_t>& f) {
  RefPicture r;
  if (f.size() < 20) return r;
  const int w = static_cast<int>(U16(&f[8])), h = static_cast<int>(U16(&f[10]));
  const uint32_t variant = U16(&f[12]);
  const uint32_t mode = U32(&f[16]);
  r.width = w;
  r.height = h;
  r.variant = static_cast<int>(variant);
  r.colourMode = mode;
  if (variant == 2) {
    // Mode 0 is 3 bytes a pixel, mode 1 is 4, and any larger mode is a one-byte index into a
    // palette of mode colours.
    const int bpp = mode == 0 ? 3 : mode == 1 ? 4 : 1;
    const size_t paletteBytes = mode > 1 ? 3 * mode : 0;
    if (f.size() < 20 + paletteBytes) return r;
    const uint8_t* palette = &f[20];
    // The inflated rows are padded to four bytes: width 5 at 3 bytes a pixel gives 15, rounded to
    // a stride of 16.
    const size_t stride = (size_t(w) * bpp + 3) & ~size_t{3};
    // uncompress fails rather than overruns when the data inflates past this buffer, which leaves
    // r.ok false.
    uLongf rawSize = static_cast<uLongf>((h + 1) * stride + 1048576);
    std::vector<uint8_t> raw(rawSize);
    if (uncompress(raw.data(), &rawSize, &f[20 + paletteBytes],
                   static_cast<uLong>(f.size() - 20 - paletteBytes)) != Z_OK) {
      return r;
    }
    // Palette indices sit at the padded stride and are expanded to three palette bytes in stored
    // order, so the result is 24-bit and filtersUsed stays zero.
    if (mode > 1) {
      r.bitsPerPixel = 24;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const uint8_t* c = palette + 3 * raw[y * stride + x];
          r.pixels.insert(r.pixels.end(), c, c + 3);
        }
      }
      r.ok = true;
      return r;
    }
    // The filtered modes use unpadded rows: one filter byte, then rowBytes of data.
    const size_t rowBytes = size_t(w) * bpp;
    std::vector<uint8_t> out(rowBytes * h);
    size_t in = 0;
    for (int y = 0; y < h; ++y) {
      uint8_t* row = &out[y * rowBytes];
      const uint8_t* up = y > 0 ? row - rowBytes : nullptr;
      const int filter = raw[in++];
      if (filter < 32) r.filtersUsed |= 1u << filter;
      // Filter 4 stores each channel separately as runs: a value followed by the same value and a
      // count n adds n more copies, so channel bytes 7, 7, 3 fill four pixels with 7.
      if (filter == 4) {
        for (int c = 0; c < bpp; ++c) {
          int x = 0;
          while (x < w) {
            const uint8_t v = raw[in++];
            row[x++ * bpp + c] = v;
            if (x < w && raw[in] == v) {
              const int n = raw[in + 1];
              in += 2;
              for (int k = 0; k < n; ++k) row[x++ * bpp + c] = v;
            }
          }
        }
        continue;
      }
      // Filters 1 to 3 read the row above, which the first row lacks.
      if (filter != 0 && !up) return r;  // no row above the first one
      for (size_t i = 0; i < rowBytes; ++i) {
        const uint8_t d = raw[in + i];
        const size_t px = i / bpp;
        switch (filter) {
          // Filter 0 adds the left pixel, 1 the pixel above, 2 the pixel above and to the left,
          // and 3 the pixel above and to the right; the edge pixel that has no such neighbour is
          // stored as it is.
          case 0:
            row[i] = px == 0 ? d : static_cast<uint8_t>(row[i - bpp] + d);
            break;
          case 1:
            row[i] = static_cast<uint8_t>(up[i] + d);
            break;
          case 2:
            row[i] = px == 0 ? d : static_cast<uint8_t>(up[i - bpp] + d);
            break;
          case 3:
            row[i] = px + 1 == size_t(w) ? d : static_cast<uint8_t>(up[i + bpp] + d);
            break;
          default:
            return r;
        }
      }
      in += rowBytes;
    }
    // A 32-bit pixel is stored with its alpha first and inverted; this rotates it so the fourth
    // byte holds 255 minus the first stored byte.
    if (mode == 1) {
      for (size_t p = 0; p < out.size(); p += 4) {
        const uint8_t s0 = out[p];
        out[p] = out[p + 1];
        out[p + 1] = out[p + 2];
        out[p + 2] = out[p + 3];
        out[p + 3] = static_cast<uint8_t>(255 - s0);
      }
      r.hasAlpha = true;
    }
    r.bitsPerPixel = bpp * 8;
    r.pixels = std::move(out);
    r.ok = true;
    return r;
  }
  // Any variant other than 2 keeps a colour count in the low 16 bits of the mode word; zero means
  // 24-bit pixels with no palette.
  const uint32_t colours = mode & 0xFFFF;
  const size_t paletteBytes = 3 * colours;
  if (f.size() < 20 + paletteBytes) return r;
  // The palette is stored as red, green, blue and is kept as blue, green, red, the order the
  // direct pixels use.
  for (uint32_t i = 0; i < colours; ++i) {
    const uint8_t* c = &f[20 + 3 * i];  // red, green, blue
    r.palette.push_back(c[2]);
    r.palette.push_back(c[1]);
    r.palette.push_back(c[0]);
  }
  const size_t rowBytes = colours ? size_t(w) : size_t(w) * 3;
  r.pixels = RefRingLz77Decode(&f[20 + paletteBytes], f.size() - 20 - paletteBytes, rowBytes * h);
  r.bitsPerPixel = colours ? 8 : 24;
  // The picture is whole only when the LZ77 output fills every row exactly.
  r.ok = r.pixels.size() == rowBytes * h;
  return r;
}

// Each 8192-byte block holds 2048 complex spectrum values and yields 4096 samples, and consecutive
// blocks start 4064 samples apart. It stops when the samples are filled or the coded data lacks a
// whole block.
std::vector<int16_t> RefDecodeGameAudio(const uint8_t* coded, size_t codedSize, size_t samples) {
  // One scale per group of 256 spectrum bins, chosen by k >> 8.
  static const double kScale[8] = {2048, 2048, 2048, 4096, 4096, 4096, 8192, 16384};
  constexpr double kPi = 3.14159265358979323846;
  std::vector<double> cosTable(4096), sinTable(4096);
  for (int i = 0; i < 4096; ++i) {
    cosTable[i] = std::cos(2 * kPi * i / 4096);
    sinTable[i] = std::sin(2 * kPi * i / 4096);
  }
  std::vector<int16_t> out(samples, 0);
  size_t start = 0;
  for (size_t block = 0; start < samples && (block + 1) * 8192 <= codedSize; ++block) {
    const uint8_t* b = coded + block * 8192;
    double re[2048], im[2048];
    for (int j = 0; j < 2048; ++j) {
      const uint8_t a = b[4096 + j], c = b[6144 + j];
      // A 16-bit code takes its high byte from the first 4096 bytes and its low byte from one
      // nibble of each of the two 2048-byte nibble planes.
      const uint16_t even = static_cast<uint16_t>((b[2 * j] << 8) | (a & 0xF0) | (c >> 4));
      const uint16_t odd =
          static_cast<uint16_t>((b[2 * j + 1] << 8) | ((a & 0x0F) << 4) | (c & 0x0F));
      auto value = [](uint16_t u) -> int {
        if (u == 0) return 0;
        // Odd codes are positive and even codes are negative: 5 gives 3, and 4 gives -2.
        return static_cast<int16_t>((u & 1) ? (u + 1) / 2 : -(u / 2));
      };
      // Code 2k and 2k + 1 are spectrum value k; j indexes code pairs.
      re[j] = value(even);
      im[j] = value(odd);
    }
    for (int n = 0; n < 4096 && start + n < samples; ++n) {
      double sum = 0;
      for (int k = 0; k < 2048; ++k) {
        // k * n modulo 4096, taken with a mask because the table size is a power of two.
        const int idx = (k * n) & 4095;
        // Real part of X[k] e^(-i 2 pi k n / N).
        sum += kScale[k >> 8] * (re[k] * cosTable[idx] + im[k] * sinTable[idx]);
      }
      // The sum is scaled down by 1024, truncated toward zero and later clamped to the int16
      // range.
      const double x = std::trunc(sum / 1024);
      double v = x;
      // The 32 samples shared with the previous block are cross-faded linearly: at n = 16 each
      // block contributes half.
      if (block > 0 && n < 32) v = std::trunc(((32 - n) * out[start + n] + n * x) / 32);
      out[start + n] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
    start += 4064;
  }
  return out;
}
