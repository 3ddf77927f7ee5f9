/*
 * Tests the three picture scalers, the ScaledChannel division and TrimSprite. One test compares
 * each scaler on random noise with Reference, which runs ReferencePass along rows and then down
 * columns using weights in 1/1024 units. The other tests pin output sizes, virtual sizes,
 * key-colour behaviour and trim amounts on small hand-built pictures. Solid, Noise and Sprite
 * build the inputs as interleaved channel bytes, row after row.
 */
#include "converter/pipeline/scalers.h"

#include <gtest/gtest.h>

#include <random>
#include <span>

namespace ferrule {
namespace {

// Repeats the given pixel at all w*h positions; the channel count is the pixel's length, so three
// bytes give RGB and four give RGBA.
RawPicture Solid(uint32_t w, uint32_t h, std::vector<uint8_t> pixel) {
  RawPicture p;
  p.width = w;
  p.height = h;
  p.channels = static_cast<uint32_t>(pixel.size());
  for (size_t i = 0; i < size_t{w} * h; ++i)
    p.pixels.insert(p.pixels.end(), pixel.begin(), pixel.end());
  return p;
}

// Magenta 255, 0, 255 is the key colour; a fourth byte is not looked at.
bool IsKey(const uint8_t* p) {
  return p[0] == 255 && p[1] == 0 && p[2] == 255;
}

// kKeyed leaves key pixels out entirely, kCoverage counts their weight in the total but adds
// neither colour nor alpha, and kPlain averages every pixel.
enum class Kind { kKeyed, kCoverage, kPlain };

// One pass written out from the description, pixel by pixel, with no tables.
std::vector<uint8_t> ReferencePass(std::span<const uint8_t> src, uint32_t inLen, uint32_t lines,
                                   bool alongRows, uint32_t inCh, uint32_t outCh, Kind kind,
                                   uint32_t outLen) {
  std::vector<uint8_t> dst(size_t{outLen} * lines * outCh);
  // f is the source length of one output pixel in 1/1024 units; 800 to 320 gives f = 2560, two and
  // a half pixels, so n = 3 source pixels are visited.
  const uint32_t f = inLen * 1024 / outLen;
  const uint32_t n = (f >> 10) + ((f & 1023) ? 1 : 0);
  for (uint32_t line = 0; line < lines; ++line) {
    for (uint32_t j = 0; j < outLen; ++j) {
      uint32_t acc[4] = {}, total = 0, assigned = 0;
      // first is the source pixel where output j starts and t is how far into it; with f = 2560
      // and j = 1, first = 2 and t = 512.
      const uint32_t first = (j * f) >> 10, t = (j * f) & 1023;
      for (uint32_t q = 0; q < n; ++q) {
        // The first pixel gets what is left of it, 1024 - t capped at f, and later ones get up to
        // a full 1024 of what f has left; f = 2560 with t = 512 gives 512, 1024, 1024.
        const uint32_t w = q == 0 ? std::min(1024 - t, f) : std::min<uint32_t>(1024, f - assigned);
        assigned += w;
        const uint32_t px = first + q;
        // A pixel past the end of the line adds to neither the sums nor the total.
        if (px >= inLen) continue;
        // Along rows, line is the row and px the column; down columns, line is the column and px
        // the row, both in a row-major buffer that is lines wide.
        const size_t at = alongRows ? (size_t{line} * inLen + px) : (size_t{px} * lines + line);
        const uint8_t* p = &src[at * inCh];
        if (kind == Kind::kKeyed && IsKey(p)) continue;
        total += w;
        if (kind == Kind::kCoverage) {
          if (IsKey(p)) continue;
          // Alpha builds up as coverage, so a span that is half key ends near half of 255.
          acc[3] += w * 255 / 1024;
        }
        // Each term is truncated before it is summed: weights 512, 1024, 1024 on 255 give 127,
        // 255, 255, and 637 * 1024 / 2560 = 254.
        for (uint32_t c = 0; c < inCh; ++c) acc[c] += w * p[c] / 1024;
      }
      const size_t at = alongRows ? (size_t{line} * outLen + j) : (size_t{j} * lines + line);
      uint8_t* d = &dst[at * outCh];
      for (uint32_t c = 0; c < outCh; ++c) {
        // A span with no counted weight becomes key colour for the keyed kind and zero otherwise,
        // so an all-key area stays key under the keyed average.
        if (total == 0) {
          d[c] = kind == Kind::kKeyed ? (c == 1 ? 0 : 255) : 0;
        } else {
          d[c] = static_cast<uint8_t>(acc[c] * 1024 / total);
        }
      }
    }
  }
  return dst;
}

RawPicture Reference(const RawPicture& in, uint32_t percent, Kind rowKind, Kind colKind,
                     uint32_t outCh) {
  // Both sizes round down; 37x53 at 40 % gives 14x21.
  const uint32_t w2 = in.width * percent / 100, h2 = in.height * percent / 100;
  // The row pass already writes outCh channels, so the alpha added by coverage exists before the
  // column pass, which then treats it as ordinary data.
  auto mid = ReferencePass(in.pixels, in.width, in.height, true, in.channels, outCh, rowKind, w2);
  RawPicture out;
  out.width = w2;
  out.height = h2;
  out.channels = outCh;
  const auto pixels = ReferencePass(mid, in.height, w2, false, outCh, outCh, colKind, h2);
  out.pixels.assign(pixels.begin(), pixels.end());
  return out;
}

RawPicture Noise(uint32_t w, uint32_t h, uint32_t ch, std::mt19937& rng) {
  RawPicture p = Solid(w, h, std::vector<uint8_t>(ch, 0));
  std::uniform_int_distribution<int> byte(0, 255), coin(0, 3);
  for (size_t i = 0; i < size_t{w} * h; ++i) {
    uint8_t* px = &p.pixels[i * ch];
    for (uint32_t c = 0; c < ch; ++c) px[c] = static_cast<uint8_t>(byte(rng));
    // About one pixel in four becomes key colour; its alpha byte, if any, stays random unless the
    // lines below set it.
    if (coin(rng) == 0) px[0] = 255, px[1] = 0, px[2] = 255;  // key patches
    // Clear and opaque alpha, each in a quarter of the pixels: opaque key
    // colour keeps its colour, any other key colour loses it.
    const int alpha = ch == 4 ? coin(rng) : -1;
    if (alpha == 1) px[3] = 0;
    if (alpha == 2) px[3] = 255;
  }
  return p;
}

TEST(Scalers, MatchTheStraightforwardDefinition) {
  std::mt19937 rng(3);
  const struct {
    uint32_t w, h, percent;
  } sizes[] = {{800, 12, 40}, {800, 12, 80}, {37, 53, 40}, {61, 29, 80}, {10, 10, 80}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " at " << s.percent);
    const RawPicture rgb = Noise(s.w, s.h, 3, rng);
    const RawPicture rgba = Noise(s.w, s.h, 4, rng);
    // The keyed average skips key in both passes. The coverage scaler turns key into coverage on
    // rows and then averages columns plainly.
    EXPECT_EQ(ScaleKeyedAverage(rgb, s.percent).pixels,
              Reference(rgb, s.percent, Kind::kKeyed, Kind::kKeyed, 3).pixels);
    EXPECT_EQ(ScaleKeyCoverage(rgb, s.percent).pixels,
              Reference(rgb, s.percent, Kind::kCoverage, Kind::kPlain, 4).pixels);
    // ScaleWithAlpha must equal a plain average of a copy in which key colour that is not fully
    // opaque has first been made black.
    RawPicture blackened = rgba;
    for (size_t i = 0; i < blackened.pixels.size(); i += 4) {
      uint8_t* p = &blackened.pixels[i];
      if (IsKey(p) && p[3] != 255) p[0] = p[1] = p[2] = 0;
    }
    EXPECT_EQ(ScaleWithAlpha(rgba, s.percent).pixels,
              Reference(blackened, s.percent, Kind::kPlain, Kind::kPlain, 4).pixels);
  }
}

TEST(Scalers, ChannelDivisionIsExact) {
  // Every total a span of up to four pixels can have (past the float range
  // by one), with every sum it can reach, and a few wide spans.
  for (uint32_t total = 1; total <= 4097; ++total) {
    // top is one past the largest sum the truncated terms can reach for this total, so the top
    // value also tests the clamp at 255.
    const uint32_t top = total * 255 / 1024 + 1;
    for (uint32_t acc = 0; acc <= top; ++acc) {
      const uint32_t want = std::min<uint32_t>(255, acc * 1024 / total);
      ASSERT_EQ(ScaledChannel(acc, total), want) << acc << " / " << total;
    }
  }
  for (uint32_t total : {16384u * 1024, 16383u * 1024 + 7, 999999u}) {
    for (uint32_t acc : {total / 4 * 0 + 1, total * 255 / 1024, total / 1024 * 100}) {
      EXPECT_EQ(ScaledChannel(acc, total), std::min<uint64_t>(255, uint64_t{acc} * 1024 / total));
    }
  }
}

TEST(Scalers, SizesAndVirtualSize) {
  const struct {
    uint32_t w, h, percent, w2, h2;
  } cases[] = {{800, 600, 40, 320, 240},
               {800, 600, 80, 640, 480},
               {100, 50, 40, 40, 20},
               {2, 1, 40, 1, 1}};  // too small for 40 %: kept at one pixel
  for (const auto& c : cases) {
    const RawPicture out = ScaleKeyedAverage(Solid(c.w, c.h, {200, 2, 3}), c.percent);
    EXPECT_EQ(out.width, c.w2);
    EXPECT_EQ(out.height, c.h2);
    EXPECT_EQ(out.virtualWidth, c.w);
    EXPECT_EQ(out.virtualHeight, c.h);
    // Only the first byte is checked: a solid input keeps red at 200 through the averaging.
    EXPECT_EQ(out.pixels[0], 200);
  }
}

TEST(Scalers, KeyColourHandling) {
  // All key: the keyed average stays key, the coverage scaler gives nothing.
  const RawPicture key = Solid(10, 10, {255, 0, 255});
  const RawPicture keyed = ScaleKeyedAverage(key, 40);
  EXPECT_EQ(keyed.pixels, Solid(4, 4, {255, 0, 255}).pixels);
  EXPECT_EQ(ScaleKeyCoverage(key, 40).pixels, Solid(4, 4, {0, 0, 0, 0}).pixels);

  // Left half key, right half grey, at 50 % of a 2-pixel span: the keyed
  // average ignores the key, the coverage scaler halves colour and alpha.
  RawPicture half = Solid(4, 1, {100, 100, 100});
  for (int x = 0; x < 4; x += 2)
    half.pixels[x * 3] = 255, half.pixels[x * 3 + 1] = 0, half.pixels[x * 3 + 2] = 255;
  const RawPicture avg = ScaleKeyedAverage(half, 40);  // 4 -> 1 pixel
  EXPECT_EQ(avg.pixels, (std::vector<uint8_t>{100, 100, 100}));
  const RawPicture cov = ScaleKeyCoverage(half, 40);
  // Grey 100 weighted by half the total gives about 50, and alpha 255 halved gives about 127.
  EXPECT_NEAR(cov.pixels[0], 50, 1);
  EXPECT_NEAR(cov.pixels[3], 127, 1);

  // Transparent magenta turns black before averaging; opaque magenta stays
  // (less the per-term truncation of a 2.5-pixel span: 254).
  const RawPicture clear = ScaleWithAlpha(Solid(5, 5, {255, 0, 255, 0}), 40);
  EXPECT_EQ(clear.pixels[0], 0);
  EXPECT_EQ(clear.pixels[2], 0);
  const RawPicture opaque = ScaleWithAlpha(Solid(5, 5, {255, 0, 255, 255}), 40);
  EXPECT_GE(opaque.pixels[0], 254);
  EXPECT_GE(opaque.pixels[2], 254);
}

// A 32-bit picture whose rows have the given transparent margins on both sides.
RawPicture Sprite(uint32_t width, const std::vector<uint32_t>& margins) {
  // Opaque grey rows; each row's margin then clears alpha on that many columns at both edges.
  RawPicture p = Solid(width, static_cast<uint32_t>(margins.size()), {9, 9, 9, 255});
  for (uint32_t y = 0; y < margins.size(); ++y) {
    for (uint32_t k = 0; k < margins[y]; ++k) {
      p.pixels[(y * width + k) * 4 + 3] = 0;
      p.pixels[(y * width + width - 1 - k) * 4 + 3] = 0;
    }
  }
  return p;
}

TEST(TrimSprite, CutsSharedMarginsToMultiplesOf16) {
  const struct {
    const char* name;
    uint32_t width;
    std::vector<uint32_t> margins;
    uint32_t trim;
  } cases[] = {
      {"narrowest margin 12 trims 10", 100, {30, 12, 20}, 10},
      {"a row without margin", 100, {30, 0, 20}, 0},
      {"already a multiple", 96, {8, 8}, 8},
      {"fully transparent keeps 16 columns", 64, {32, 32}, 24},
  };
  // Trim is the largest cut no wider than the narrowest row margin that leaves a width divisible
  // by 16: 100 wide with margin 12 gives 10, leaving 80, and an all-clear 64 stops at 24, leaving
  // 16.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RawPicture out = TrimSprite(Sprite(c.width, c.margins), 80);
    EXPECT_EQ(out.trim, c.trim);
    EXPECT_EQ(out.width, c.width - 2 * c.trim);
    EXPECT_EQ(out.virtualWidth, (c.width - 2 * c.trim) * 100 / 80);
    EXPECT_EQ(out.virtualHeight, c.margins.size() * 100 / 80);
    EXPECT_EQ(out.pixels.size(), size_t{out.width} * out.height * 4);
  }
  // Columns are taken from the middle.
  RawPicture p = Sprite(36, {2});
  // Pixel 2, the first opaque one in the row, is marked; the trim of 2 that leaves 32 columns
  // makes it output pixel 0.
  p.pixels[(2) * 4] = 77;
  EXPECT_EQ(TrimSprite(p, 40).pixels[0], 77);
}

}  // namespace
}  // namespace ferrule
