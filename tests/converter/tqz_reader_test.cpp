#include "converter/pipeline/tqz_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "converter/pipeline/ring_lz77.h"

namespace ferrule {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Header(uint16_t w, uint16_t h, uint16_t variant, uint32_t mode) {
  Bytes b(20, 0);
  b[8] = w & 0xFF;
  b[9] = w >> 8;
  b[10] = h & 0xFF;
  b[11] = h >> 8;
  b[12] = variant & 0xFF;
  b[13] = variant >> 8;
  for (int i = 0; i < 4; ++i) b[16 + i] = (mode >> (8 * i)) & 0xFF;
  return b;
}

Bytes Deflate(const Bytes& raw) {
  uLongf n = compressBound(raw.size());
  Bytes out(n);
  compress(out.data(), &n, raw.data(), raw.size());
  out.resize(n);
  return out;
}

Bytes Variant2(uint16_t w, uint16_t h, uint32_t mode, const Bytes& palette, const Bytes& rows) {
  const Bytes header = Header(w, h, 2, mode);
  const Bytes z = Deflate(rows);
  Bytes file(header.size() + palette.size() + z.size());
  auto at = std::copy(header.begin(), header.end(), file.begin());
  at = std::copy(palette.begin(), palette.end(), at);
  std::copy(z.begin(), z.end(), at);
  return file;
}

TqzPicture MustDecode(const Bytes& file) {
  TqzPicture pic;
  EXPECT_EQ(DecodeTqz(file.data(), file.size(), &pic), TqzStatus::kOk);
  return pic;
}

// Rows of 24-bit pictures, 2 pixels wide; each case gives the filtered rows
// and the pixels they must rebuild.
struct FilterCase {
  const char* name;
  uint16_t width;
  uint16_t height;
  Bytes rows;
  Bytes expected;
};

TEST(TqzVariant2, FiltersRebuildRows) {
  const FilterCase cases[] = {
      // Filter 0: the first pixel verbatim, later bytes add the byte one pixel left.
      {"left", 2, 1, {0, 10, 20, 30, 1, 2, 3}, {10, 20, 30, 11, 22, 33}},
      // Filter 0 keeps its first pixel even when the row above differs.
      {"left keeps first pixel",
       2,
       2,
       {0, 100, 100, 100, 0, 0, 0, 0, 5, 6, 7, 1, 1, 1},
       {100, 100, 100, 100, 100, 100, 5, 6, 7, 6, 7, 8}},
      // Filter 1: every byte adds the byte above.
      {"up",
       2,
       2,
       {0, 1, 2, 3, 4, 5, 6, 1, 10, 10, 10, 250, 250, 250},
       {1, 2, 3, 5, 7, 9, 11, 12, 13, 255, 1, 3}},
      // Filter 2: pixel x adds pixel x - 1 of the row above; first pixel verbatim.
      {"up-left",
       2,
       2,
       {0, 10, 20, 30, 5, 5, 5, 2, 7, 7, 7, 1, 1, 1},
       {10, 20, 30, 15, 25, 35, 7, 7, 7, 11, 21, 31}},
      // Filter 3: pixel x adds pixel x + 1 of the row above; last pixel verbatim.
      {"up-right",
       2,
       2,
       {0, 10, 20, 30, 5, 5, 5, 3, 1, 1, 1, 9, 8, 7},
       {10, 20, 30, 15, 25, 35, 16, 26, 36, 9, 8, 7}},
      // Filter 1 on the first row adds nothing (the row above counts as zeros).
      {"up on first row", 2, 1, {1, 4, 5, 6, 7, 8, 9}, {4, 5, 6, 7, 8, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TqzPicture pic = MustDecode(Variant2(c.width, c.height, 0, {}, c.rows));
    EXPECT_EQ(pic.bitsPerPixel, 24u);
    EXPECT_FALSE(pic.hasAlpha);
    EXPECT_EQ(pic.pixels, c.expected);
  }
}

TEST(TqzVariant2, RunLengthChannelPlanes) {
  // Width 5, channel planes: blue "7 7 3 9" is 7 7 7 7 9; green five literals;
  // red a run whose count overshoots the row and is cut at its end.
  const Bytes rows = {4, 7, 7, 3, 9, 1, 2, 3, 4, 5, 8, 8, 200};
  TqzPicture pic = MustDecode(Variant2(5, 1, 0, {}, rows));
  const Bytes expected = {7, 1, 8, 7, 2, 8, 7, 3, 8, 7, 4, 8, 9, 5, 8};
  EXPECT_EQ(pic.pixels, expected);
}

TEST(TqzVariant2, RunLengthRowIsFollowedByNextRow) {
  // A filter-4 row of width 2 then a filter-0 row: the second row starts right
  // after the run-length data, not at a fixed stride.
  const Bytes rows = {4, 1, 1, 1, 2, 3, 4, 5, 0, 9, 9, 9, 1, 1, 1};
  TqzPicture pic = MustDecode(Variant2(2, 2, 0, {}, rows));
  const Bytes expected = {1, 2, 4, 1, 3, 5, 9, 9, 9, 10, 10, 10};
  EXPECT_EQ(pic.pixels, expected);
}

TEST(TqzVariant2, AlphaModeReordersChannels) {
  // Stored (inverted alpha, blue, green, red).
  const Bytes rows = {0, 0, 10, 20, 30, 255, 0, 0, 0};
  TqzPicture pic = MustDecode(Variant2(2, 1, 1, {}, rows));
  EXPECT_EQ(pic.bitsPerPixel, 32u);
  EXPECT_TRUE(pic.hasAlpha);
  // The second pixel is the first plus (255, 0, 0, 0) through filter 0.
  const Bytes expected = {10, 20, 30, 255, 10, 20, 30, 0};
  EXPECT_EQ(pic.pixels, expected);
}

TEST(TqzVariant2, PaletteRowsArePaddedToFourBytes) {
  // 3 entries kept in stored order; width 3 so each index row is 4 bytes.
  const Bytes palette = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const Bytes rows = {2, 0, 1, 0xEE, 1, 1, 2, 0xEE};
  TqzPicture pic = MustDecode(Variant2(3, 2, 3, palette, rows));
  EXPECT_EQ(pic.bitsPerPixel, 24u);
  const Bytes expected = {7, 8, 9, 1, 2, 3, 4, 5, 6, 4, 5, 6, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(pic.pixels, expected);
}

// Rows long enough for the decoder's whole-vector steps, every filter in
// turn, against a byte-by-byte rebuild; widths around the step sizes leave
// tails of every length.
TEST(TqzVariant2, WideRowsMatchAPlainRebuild) {
  std::mt19937 rng(5);
  for (uint32_t mode : {0u, 1u}) {
    const size_t b = mode == 0 ? 3 : 4;
    for (uint16_t width : {1, 2, 3, 5, 6, 7, 9, 21, 64, 101}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " width " << width);
      const uint16_t height = 12;
      const size_t rowBytes = width * b;
      Bytes rows, expected(rowBytes * height);
      for (uint16_t y = 0; y < height; ++y) {
        const uint8_t filter = static_cast<uint8_t>((y + width) % 5);
        uint8_t* row = &expected[y * rowBytes];
        const uint8_t* above = y > 0 ? row - rowBytes : nullptr;
        const auto up = [&](size_t i) { return above ? above[i] : 0; };
        rows.push_back(filter);
        if (filter == 4) {
          // Each channel plane in runs: a value, then for a run the value
          // again and the count of further copies.
          for (size_t c = 0; c < b; ++c) {
            for (size_t x = 0; x < width;) {
              const uint8_t v = static_cast<uint8_t>(rng() % 3 * 100);
              const size_t run = std::min<size_t>(width - x, 1 + rng() % 9);
              rows.push_back(v);
              if (run > 1) rows.insert(rows.end(), {v, static_cast<uint8_t>(run - 1)});
              for (size_t k = 0; k < run; ++k) row[(x + k) * b + c] = v;
              x += run;
              // A different value next, or it would read as a run.
              if (x < width) {
                const uint8_t w = static_cast<uint8_t>(v + 1);
                rows.push_back(w);
                row[x++ * b + c] = w;
              }
            }
          }
          continue;
        }
        for (size_t i = 0; i < rowBytes; ++i) {
          const uint8_t d = static_cast<uint8_t>(rng());
          rows.push_back(d);
          uint8_t base = 0;
          if (filter == 0 && i >= b) base = row[i - b];
          if (filter == 1) base = up(i);
          if (filter == 2 && i >= b) base = up(i - b);
          if (filter == 3 && i + b < rowBytes) base = up(i + b);
          row[i] = static_cast<uint8_t>(base + d);
        }
      }
      if (mode == 1) {
        for (size_t i = 0; i < expected.size(); i += 4) {  // (inverted alpha, blue, green, red)
          const uint8_t a = expected[i];
          std::copy(&expected[i + 1], &expected[i + 4], &expected[i]);
          expected[i + 3] = static_cast<uint8_t>(255 - a);
        }
      }
      const TqzPicture pic = MustDecode(Variant2(width, height, mode, {}, rows));
      EXPECT_EQ(pic.pixels, expected);
    }
  }
}

// Palette rows of widths around the four-pixel step; indices past the
// palette's 5 entries give black.
TEST(TqzVariant2, PaletteRowsOfAnyWidth) {
  const Bytes palette = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (uint16_t width : {1, 4, 5, 7, 8, 13}) {
    SCOPED_TRACE(width);
    const size_t stride = (width + 3) & ~3;
    Bytes rows, expected;
    for (int y = 0; y < 3; ++y) {
      for (size_t x = 0; x < stride; ++x) {
        const uint8_t index = static_cast<uint8_t>((x * 7 + y * 3) % 9 == 8 ? 200 : (x + y) % 5);
        rows.push_back(index);
        if (x >= width) continue;
        for (int k = 0; k < 3; ++k) {
          expected.push_back(index < 5 ? palette[index * 3 + k] : 0);
        }
      }
    }
    const TqzPicture pic = MustDecode(Variant2(width, 3, 5, palette, rows));
    EXPECT_EQ(pic.pixels, expected);
  }
}

// Variant 1: ring LZ77 tokens.
struct TokenCase {
  const char* name;
  Bytes stream;
  Bytes expected;
};

TEST(RingLz77, Tokens) {
  const TokenCase cases[] = {
      // Five literals then 0x85: 2 bytes from distance 5.
      {"short copy", {0x1F, 1, 2, 3, 4, 5, 0x85}, {1, 2, 3, 4, 5, 1, 2}},
      // 0x80 takes its distance from the next byte (16).
      {"short copy with distance byte",
       {0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 9, 10, 11, 12, 13, 14, 15, 16, 0x00, 0x80, 0x10},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 1, 2}},
      // 0xC4: length ((0xC4 >> 2) & 15) + 4 = 5, distance 0x001; overlapping.
      {"long copy overlaps", {0x01, 9, 0xC4, 0x01}, {9, 9, 9, 9, 9, 9}},
      // 0x7F: 16-bit length + 2 and 16-bit distance.
      {"extended copy", {0x03, 4, 5, 0x7F, 0x01, 0x00, 0x02, 0x00}, {4, 5, 4, 5, 4}},
      // 0x00-0x7E: length t + 4 and a 16-bit distance.
      {"medium copy", {0x01, 6, 0x00, 0x01, 0x00}, {6, 6, 6, 6, 6}},
      // A copy reaching before the start reads the zeroed ring.
      {"copy before start", {0x00, 0x00, 0x03, 0x00}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out(c.expected.size() + 8, 0xAA);
    size_t n = RingLz77Decode(out.data(), out.size(), c.stream.data(), c.stream.size());
    out.resize(n);
    EXPECT_EQ(out, c.expected);
  }
}

// The whole-stream decoder writes straight into its output and the streaming
// reader through its ring; past 64 KiB, with copies from distance 0 (a whole
// ring back), copies that start before the first byte and a stream cut
// short, both give the same bytes.
TEST(RingLz77, WholeDecodeMatchesTheStreamingReader) {
  std::mt19937 rng(9);
  Bytes stream;
  while (stream.size() < 60000) {
    stream.push_back(static_cast<uint8_t>(rng()));  // flags
    for (int k = 0; k < 8; ++k) {
      const uint32_t r = rng();
      switch (r % 5) {
        case 0:  // a literal, or a token byte when the flag says copy
          stream.push_back(static_cast<uint8_t>(r >> 8));
          break;
        case 1:  // long copy, distance up to 1023
          stream.insert(stream.end(), {static_cast<uint8_t>(0xC0 | (r >> 8 & 0x3F)),
                                       static_cast<uint8_t>(r >> 16)});
          break;
        case 2:  // extended copy, now and then from distance 0
          stream.insert(stream.end(),
                        {0x7F, static_cast<uint8_t>(r >> 8), 0, static_cast<uint8_t>(r >> 16),
                         static_cast<uint8_t>(r & 0x80 ? 0 : r >> 24)});
          break;
        default:  // medium copy, any 16-bit distance
          stream.insert(stream.end(),
                        {static_cast<uint8_t>(r >> 8 & 0x7E), static_cast<uint8_t>(r >> 16),
                         static_cast<uint8_t>(r >> 24)});
          break;
      }
    }
  }
  for (const size_t cut : {stream.size(), stream.size() - 7}) {
    SCOPED_TRACE(cut);
    const size_t want = 400000;
    Bytes whole(want), streamed(want);
    const size_t n = RingLz77Decode(whole.data(), want, stream.data(), cut);
    RingLz77Reader reader(stream.data(), cut);
    size_t m = 0;
    for (size_t ask = 1; m < want; ask = ask * 3 % 7919 + 1) {
      const size_t take = std::min(ask, want - m);
      const size_t got = reader.Next(streamed.data() + m, take);
      m += got;
      if (got < take) break;
    }
    ASSERT_GT(n, 65536u * 2);
    EXPECT_EQ(n, m);
    EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + n, streamed.begin()));
  }
}

TEST(TqzVariant1, PaletteAndTrueColour) {
  // Palette of 2 entries stored red, green, blue; 2 x 2 indices as literals.
  Bytes pal = Header(2, 2, 1, 0x00010002);  // high 16 bits ignored
  const Bytes entries = {10, 20, 30, 40, 50, 60};
  pal.insert(pal.end(), entries.begin(), entries.end());
  const Bytes stream = {0x0F, 0, 1, 1, 0};
  pal.insert(pal.end(), stream.begin(), stream.end());
  TqzPicture p = MustDecode(pal);
  EXPECT_EQ(p.bitsPerPixel, 8u);
  EXPECT_EQ(p.pixels, (Bytes{0, 1, 1, 0}));
  EXPECT_EQ(p.palette, (Bytes{30, 20, 10, 60, 50, 40}));

  // 24-bit: the second row repeats the first through a copy of 6 from 6.
  Bytes rgb = Header(2, 2, 7, 0);
  const Bytes s2 = {0x3F, 1, 2, 3, 4, 5, 6, 0xC8, 0x06};
  rgb.insert(rgb.end(), s2.begin(), s2.end());
  TqzPicture q = MustDecode(rgb);
  EXPECT_EQ(q.bitsPerPixel, 24u);
  EXPECT_EQ(q.pixels, (Bytes{1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6}));
}

TEST(TqzDamaged, IsRejectedWithoutReadingOutOfBounds) {
  const Bytes good24 = Variant2(2, 1, 0, {}, {0, 1, 2, 3, 4, 5, 6});
  Bytes brokenZlib = good24;
  brokenZlib[22] ^= 0x5A;
  brokenZlib.resize(brokenZlib.size() - 3);
  Bytes hugePalette = Header(2, 1, 2, 0x7FFFFFFF);
  Bytes shortRows = Variant2(4, 4, 0, {}, {0, 1, 2, 3});
  Bytes badFilter = Variant2(1, 1, 0, {}, {9, 1, 2, 3});
  Bytes runsOut = Variant2(3, 1, 0, {}, {4, 1, 2});
  Bytes v1Short = Header(8, 8, 1, 0);
  v1Short.insert(v1Short.end(), {0xFF, 1, 2, 3});
  struct Case {
    const char* name;
    Bytes file;
    TqzStatus status;
  } cases[] = {
      {"header only", Bytes(12, 0), TqzStatus::kTruncated},
      {"zero width", Header(0, 5, 2, 0), TqzStatus::kAbsurdSize},
      {"absurd size", Header(60000, 60000, 2, 1), TqzStatus::kAbsurdSize},
      {"broken zlib", brokenZlib, TqzStatus::kBadStream},
      {"palette past end", hugePalette, TqzStatus::kTruncated},
      {"rows run out", shortRows, TqzStatus::kTruncated},
      {"filter above 4", badFilter, TqzStatus::kBadFilter},
      {"run-length runs out", runsOut, TqzStatus::kTruncated},
      {"variant 1 runs out", v1Short, TqzStatus::kTruncated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An exact-size heap copy: a vector's spare capacity would hide a read
    // just past the end from the address sanitizer.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[c.file.size()]);
    std::memcpy(exact.get(), c.file.data(), c.file.size());
    TqzPicture pic;
    pic.width = 99;
    EXPECT_EQ(DecodeTqz(exact.get(), c.file.size(), &pic), c.status);
    EXPECT_TRUE(pic.pixels.empty());
    EXPECT_EQ(pic.width, 0u);
  }
}

}  // namespace
}  // namespace ferrule
