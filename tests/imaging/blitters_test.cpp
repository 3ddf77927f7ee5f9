/*
 * Checks the RGB565 drawing routines against references written one pixel or one channel at a
 * time. RefBlend6 and the per-pixel helpers from pixel_ops give the expected result. Whole-image
 * draws, row kernels, fills, clipping, scaled drawing and extreme coordinates are each compared to
 * it on small canvases. Canvas wraps a vector as a Surface so results can be read back, and
 * MakeImage builds uniform pictures. One test switches the row kernels between vector and plain
 * loops through a global setting and switches vector loops back on at its end, so later tests run
 * with them.
 */
#include "player/imaging/blitters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "player/imaging/blend_rows.h"
#include "player/imaging/image_ops.h"
#include "player/imaging/pixel_ops.h"

namespace {

// A small surface with a guard border so that writes outside the drawn
// area show up.
struct Canvas {
  int32_t w, h;
  std::vector<uint16_t> px;
  // Every pixel starts at fill. The product width x height is formed in int32_t before the cast.
  Canvas(int32_t width, int32_t height, uint16_t fill = 0)
      : w(width), h(height), px(static_cast<size_t>(width * height), fill) {}
  // The Surface points into px, so whatever a draw writes can be read back through at and px.
  Surface surface() { return {px.data(), w, w, h}; }
  // Row-major lookup with no bounds check; callers stay inside w x h.
  uint16_t at(int32_t x, int32_t y) const { return px[static_cast<size_t>(y * w + x)]; }
};

// Uses EXPECT rather than ASSERT, so a failed allocation is reported while the test goes on. Alpha
// is written only when the format has an alpha plane (img.alpha non-null).
Image MakeImage(uint32_t w, uint32_t h, int32_t format, uint16_t colour, uint8_t alpha = 255) {
  Image img;
  EXPECT_TRUE(img.Allocate(w, h, format));
  for (size_t i = 0; i < w * h; ++i) {
    img.pixels[i] = colour;
    if (img.alpha) img.alpha[i] = alpha;
  }
  return img;
}

// Per-channel forms of the blends, as they would be written without the
// red-blue pairing.
uint16_t RefBlend6(uint16_t d, uint16_t s, uint32_t c) {
  // Blends one field with weight c out of 64, as (d x (64 - c) + s x c) >> 6. For example, d = 0,
  // s = 0xFFFF and c = 32 give red 31 x 32 >> 6 = 15, green 31 and blue 15. A weight of 64 returns
  // s and a weight of 0 returns d.
  auto ch = [&](int shift, uint32_t mask) {
    uint32_t dv = (d >> shift) & mask, sv = (s >> shift) & mask;
    return ((dv * (64 - c) + sv * c) >> 6) << shift;
  };
  return static_cast<uint16_t>(ch(11, 31) | ch(5, 63) | ch(0, 31));
}

// All 65 weights, each with 2000 random pairs from a fixed seed, so a failure can be repeated.
TEST(PixelOps, Blend6MatchesPerChannelBlendForEveryWeight) {
  std::mt19937 rng(7);
  for (uint32_t c = 0; c <= 64; ++c) {
    for (int i = 0; i < 2000; ++i) {
      uint16_t d = static_cast<uint16_t>(rng()), s = static_cast<uint16_t>(rng());
      ASSERT_EQ(Blend6(d, s, c), RefBlend6(d, s, c)) << "c=" << c << " d=" << d << " s=" << s;
    }
  }
}

// alpha is the draw alpha, with 256 as fully opaque. srcAlpha is the per-pixel alpha, used only by
// formats with an alpha plane.
struct PixelCase {
  const char* name;
  int32_t format;
  bool additive;
  int32_t alpha;
  uint16_t src;
  uint8_t srcAlpha;
  uint16_t dst;
  uint16_t expected;
};

TEST(Blitters, ImageFamiliesPerPixel) {
  const uint16_t grey = 0x8410;  // r 16, g 32, b 16
  // The table sets out the rules. Draw alpha 0 and pixel alpha 3 leave the destination, and pixel
  // alpha 252 and above counts as opaque. A draw alpha becomes a weight in 64ths (128 gives 32,
  // 252 gives 63), and two alphas multiply (32 x 32 >> 6 = 16).
  const PixelCase cases[] = {
      {"alpha 0 leaves the destination", kImageRgb565, false, 0, 0xFFFF, 255, 0x1234, 0x1234},
      {"opaque format 16 copies", kImageRgb565, false, 256, 0xABCD, 255, 0x1234, 0xABCD},
      {"format 16 half blends", kImageRgb565, false, 128, 0xFFFF, 255, 0x0000,
       RefBlend6(0, 0xFFFF, 32)},
      {"pixel alpha 3 is not drawn", kImageRgb565Alpha, false, 256, 0xFFFF, 3, 0x1234, 0x1234},
      {"pixel alpha 255 copies exactly", kImageRgb565Alpha, false, 256, 0xABCD, 255, 0x1234,
       0xABCD},
      {"pixel alpha 252 copies", kImageRgb565Alpha, false, 256, 0xABCD, 252, 0x1234, 0xABCD},
      {"pixel alpha 128 blends", kImageRgb565Alpha, false, 256, 0xFFFF, 128, 0,
       RefBlend6(0, 0xFFFF, 32)},
      {"both alphas multiply", kImageRgb565Alpha, false, 128, 0xFFFF, 128, 0,
       RefBlend6(0, 0xFFFF, (32 * 32) >> 6)},
      {"opaque pixel at draw alpha 252 blends with 63", kImageRgb565Alpha, false, 252, 0xFFFF, 255,
       0, RefBlend6(0, 0xFFFF, 63)},
      {"add white onto white stays white", kImageRgb565, true, 256, 0xFFFF, 255, 0xFFFF, 0xFFFF},
      {"add black changes nothing", kImageRgb565, true, 256, 0x0000, 255, 0x1234, 0x1234},
      {"add grey to grey doubles", kImageRgb565, true, 256, grey, 255, grey,
       PackWide(255, 255, 255)},
      {"add at half alpha halves the source", kImageRgb565, true, 128, 0xFFFF, 255, 0,
       PackWide(124, 126, 124)},
      {"add with pixel alpha 0 leaves d", kImageRgb565Alpha, true, 256, 0xFFFF, 0, 0x1234, 0x1234},
      {"add with pixel alpha 255 adds all", kImageRgb565Alpha, true, 256, 0x0841, 255, 0x0841,
       0x1082},
      {"add with pixel alpha 128", kImageRgb565Alpha, true, 256, 0xFFFF, 128, 0,
       PackWide(124, 126, 124)},
      {"add with both alphas", kImageRgb565Alpha, true, 128, 0xFFFF, 128, 0,
       PackWide(248 * 64 >> 8, 252 * 64 >> 8, 248 * 64 >> 8)},
      {"add with draw alpha only on opaque pixel", kImageRgb565Alpha, true, 64, 0xFFFF, 255, 0,
       PackWide(62, 63, 62)},
  };
  // Each case draws one pixel over one pixel, with the additive cases sent to DrawImageAdd.
  for (const auto& c : cases) {
    Image img = MakeImage(1, 1, c.format, c.src, c.srcAlpha);
    Canvas canvas(1, 1, c.dst);
    if (c.additive) {
      DrawImageAdd(img, canvas.surface(), 0, 0, {0, 0, 1, 1}, c.alpha);
    } else {
      DrawImage(img, canvas.surface(), 0, 0, {0, 0, 1, 1}, c.alpha);
    }
    EXPECT_EQ(canvas.at(0, 0), c.expected) << c.name;
  }
}

// Whole rows against the per-pixel rules, with runs of clear, opaque and
// mixed alpha long enough for the row kernels' run handling, and a row length
// that leaves a tail.
TEST(Blitters, RowsMatchThePerPixelRules) {
  // With 40-column runs capped at index 4, columns 0-39 are clear, 40-79 opaque, 80-119 mixed,
  // 120-159 at 252-255, and 160-202 mixed.
  constexpr uint32_t kW = 203, kH = 3;
  std::mt19937 rng(11);
  Image img;
  ASSERT_TRUE(img.Allocate(kW, kH, kImageRgb565Alpha));
  for (uint32_t i = 0; i < kW * kH; ++i) {
    img.pixels[i] = static_cast<uint16_t>(rng());
    const uint32_t run =
        std::min<uint32_t>((i % kW) / 40, 4);  // 0 clear, 1 opaque, 2 mixed, 3 near-opaque, 4 mixed
    const uint8_t mixed = static_cast<uint8_t>(rng());
    // The mixed value is drawn from rng for every pixel, even when it is not used, so the random
    // sequence does not depend on the run.
    const uint8_t alphas[] = {0, 255, mixed, static_cast<uint8_t>(252 + (i & 3)), mixed};
    img.alpha[i] = alphas[run];
  }
  // The same colours without an alpha plane, so the opaque families see exactly the pixels of the
  // alpha families.
  Image opaque;
  ASSERT_TRUE(opaque.Allocate(kW, kH, kImageRgb565));
  std::copy(img.pixels, img.pixels + kW * kH, opaque.pixels);
  for (int32_t alpha : {256, 255, 200, 64, 3}) {
    // Even families draw the alpha picture and odd ones the opaque picture; families 2 and 3 are
    // additive.
    for (int family = 0; family < 4; ++family) {
      const Image& src = family % 2 == 0 ? img : opaque;
      const bool add = family >= 2;
      std::vector<uint16_t> got(kW * kH), want(kW * kH);
      // got and want start from the same random destination, so only the drawing can make them
      // differ.
      for (uint32_t i = 0; i < kW * kH; ++i) got[i] = want[i] = static_cast<uint16_t>(rng());
      Surface s{got.data(), kW, kW, kH};
      if (add) {
        DrawImageAdd(src, s, 0, 0, {0, 0, kW, kH}, alpha);
      } else {
        DrawImage(src, s, 0, 0, {0, 0, kW, kH}, alpha);
      }
      for (uint32_t i = 0; i < kW * kH; ++i) {
        const uint32_t a = src.alpha ? src.alpha[i] : 255;
        const uint32_t da = static_cast<uint32_t>(alpha);
        if (add) {
          want[i] = src.alpha ? AddAlphaPixel(want[i], src.pixels[i], a, da)
                              : AddScaled(want[i], src.pixels[i], da);
        } else {
          // The opaque normal draw copies at 256; otherwise it blends with weight da >> 2. That is
          // 63 for 255, 50 for 200, 16 for 64, and 0 for 3, which leaves the destination.
          want[i] = src.alpha ? PutAlphaPixel(want[i], src.pixels[i], a, da)
                              : (alpha == 256 ? src.pixels[i]
                                              : RefBlend6(want[i], src.pixels[i], da >> 2));
        }
      }
      ASSERT_EQ(got, want) << "family " << family << " alpha " << alpha;
    }
  }
}

// The row kernels against the per-channel blend for every weight and every
// pair of channel values: pixel i pairs green (i & 63, i >> 6), red
// (i & 31, (i >> 5) & 31) and blue ((i >> 2) & 31, (i >> 7) & 31), so 4096
// pixels hold each pair of each channel. Alpha comes in 16-pixel blocks that
// are clear, opaque (252-255) or mixed. The row lengths leave tails of every
// kind and rows shorter than a vector; a guard after the row must stay. Both
// with the processor's vector loops and with the plain ones.
TEST(BlendRows, MatchThePerChannelBlendForEveryWeightAndChannelPair) {
  // The 40 guard pixels past the longest row must keep their values.
  constexpr int32_t kPairs = 4096, kGuard = 40;
  std::vector<uint16_t> dst(kPairs + kGuard), src(kPairs + kGuard);
  std::vector<uint8_t> alpha(kPairs + kGuard);
  for (int32_t i = 0; i < kPairs + kGuard; ++i) {
    const uint32_t k = static_cast<uint32_t>(i) % kPairs;
    // Destination red is k & 31, green k & 63 and blue (k >> 2) & 31. The source takes the higher
    // bits, so for k from 0 to 4095 the green pair (k & 63, k >> 6) covers all 64 x 64
    // combinations. For example, k = 100 pairs green 36 with 1.
    dst[i] = static_cast<uint16_t>(((k & 31) << 11) | ((k & 63) << 5) | ((k >> 2) & 31));
    src[i] = static_cast<uint16_t>((((k >> 5) & 31) << 11) | ((k >> 6) << 5) | ((k >> 7) & 31));
    // Blocks of 16 cycle through clear, 252-255, mixed and mixed. For example, k = 20 is in block
    // 1 and gets 252 + (20 & 3) = 252.
    const uint32_t block = (k / 16) % 4;
    alpha[i] = static_cast<uint8_t>(block == 0   ? 0
                                    : block == 1 ? 252 + (k & 3)
                                                 : (k * 37 + block) & 255);
  }
  for (bool vectors : {true, false}) {
    UseBlendVectorLoops(vectors);
    // Full length, tails 5 and 16 short, lengths around 16, one pixel, and zero, which must write
    // nothing.
    for (int32_t n : {kPairs, kPairs - 5, kPairs - 16, 33, 17, 16, 15, 1, 0}) {
      for (uint32_t c = 0; c <= 64; ++c) {
        std::vector<uint16_t> got = dst;
        BlendRow(got.data(), src.data(), n, c);
        for (int32_t i = 0; i < kPairs + kGuard; ++i) {
          // Pixels past n must stay unchanged; inside the row, weight 64 copies the source.
          const uint16_t want = i >= n ? dst[i] : c == 64 ? src[i] : RefBlend6(dst[i], src[i], c);
          ASSERT_EQ(got[i], want) << "BlendRow n=" << n << " c=" << c << " i=" << i << " vectors "
                                  << vectors;
        }
        got = dst;
        BlendRowAlpha(got.data(), src.data(), alpha.data(), n, c);
        for (int32_t i = 0; i < kPairs + kGuard; ++i) {
          // A weight c in 64ths corresponds to draw alpha c x 4 on the 0-256 scale that
          // PutAlphaPixel takes.
          const uint16_t want = i >= n ? dst[i] : PutAlphaPixel(dst[i], src[i], alpha[i], c * 4);
          ASSERT_EQ(got[i], want) << "BlendRowAlpha n=" << n << " w=" << c << " i=" << i
                                  << " a=" << int{alpha[i]} << " vectors " << vectors;
        }
      }
    }
  }
  // Restores the global setting so later tests run with vector loops.
  UseBlendVectorLoops(true);
}

TEST(Blitters, FillRowsMatchThePerPixelRules) {
  std::mt19937 rng(13);
  for (uint32_t rgb : {0x123456u, 0xFFFFFFu, 0x80FF01u}) {
    for (int32_t alpha : {256, 200, 64}) {
      for (bool add : {false, true}) {
        Canvas canvas(203, 3);
        for (auto& p : canvas.px) p = static_cast<uint16_t>(rng());
        std::vector<uint16_t> want = canvas.px;
        if (add) {
          FillColorAdd(canvas.surface(), {0, 0, 203, 3}, rgb, alpha);
        } else {
          FillColor(canvas.surface(), {0, 0, 203, 3}, rgb, alpha);
        }
        const uint32_t a = static_cast<uint32_t>(alpha);
        for (auto& p : want) {
          // The additive reference scales each 8-bit channel by alpha / 256. For example, 0x80FF01
          // at alpha 64 adds red 32, green 63 and blue 0, saturating in AddSaturate. The normal
          // reference blends the packed colour with weight a >> 2.
          p = add ? AddSaturate(p, (((rgb >> 16) & 0xFF) * a) >> 8, (((rgb >> 8) & 0xFF) * a) >> 8,
                                ((rgb & 0xFF) * a) >> 8)
                  : (alpha == 256 ? PackRgb(rgb) : RefBlend6(p, PackRgb(rgb), a >> 2));
        }
        ASSERT_EQ(canvas.px, want) << std::hex << rgb << std::dec << " alpha " << alpha;
      }
    }
  }
}

struct FillCase {
  const char* name;
  bool additive;
  uint32_t rgb;
  int32_t alpha;
  uint16_t dst;
  uint16_t expected;
};

TEST(Blitters, FillFamiliesPerPixel) {
  const FillCase cases[] = {
      {"red and blue give 0xF81F", false, 0xFF00FF, 256, 0x1234, 0xF81F},
      {"alpha 0 changes nothing", false, 0xFFFFFF, 0, 0x1234, 0x1234},
      {"half fill blends", false, 0xFFFFFF, 128, 0x0000, RefBlend6(0, 0xFFFF, 32)},
      {"add clamps each channel", true, 0x808080, 256, 0xFFFF, 0xFFFF},
      {"add of red only touches red", true, 0x400000, 256, 0x0000, PackWide(0x40, 0, 0)},
      {"add at half alpha", true, 0x808080, 128, 0x0000, PackWide(0x40, 0x40, 0x40)},
  };
  for (const auto& c : cases) {
    Canvas canvas(1, 1, c.dst);
    if (c.additive) {
      FillColorAdd(canvas.surface(), {0, 0, 1, 1}, c.rgb, c.alpha);
    } else {
      FillColor(canvas.surface(), {0, 0, 1, 1}, c.rgb, c.alpha);
    }
    EXPECT_EQ(canvas.at(0, 0), c.expected) << c.name;
  }
}

// Draws reaching past the surface and asking for more of the picture than
// it has stay inside both (the sanitizer checks the reads).
TEST(Blitters, ClipsToSurfaceAndPicture) {
  // An opaque white picture on a zeroed canvas, so the count of non-zero pixels is the count of
  // drawn pixels. For example, at (-2, -2) only its bottom-right 2 x 2 lands, which is 4 pixels.
  Image img = MakeImage(4, 4, kImageRgb565Alpha, 0xFFFF, 255);
  struct Case {
    int32_t x, y;
    PixelRect src;
    int drawn;
  } cases[] = {
      {-2, -2, {0, 0, 4, 4}, 4},  // top-left corner cut
      {6, 6, {0, 0, 4, 4}, 4},    // bottom-right corner cut
      {0, 0, {2, 2, 10, 10}, 4},  // source past the picture
      {0, 0, {-3, -3, 1, 1}, 1},  // source before the picture
      {20, 0, {0, 0, 4, 4}, 0},   // entirely outside
  };
  for (const auto& c : cases) {
    // Additive white onto zero is also white, so both families can be counted the same way.
    for (int fam = 0; fam < 2; ++fam) {
      Canvas canvas(8, 8);
      if (fam == 0) DrawImage(img, canvas.surface(), c.x, c.y, c.src, 256);
      if (fam == 1) DrawImageAdd(img, canvas.surface(), c.x, c.y, c.src, 256);
      int n = 0;
      for (auto p : canvas.px) n += p != 0;
      EXPECT_EQ(n, c.drawn) << "at " << c.x << "," << c.y << " family " << fam;
    }
  }
  Canvas canvas(8, 8);
  // The fill covers rows 6 and 7 across all 8 columns, and the clear then removes column 7, which
  // leaves 7 x 2.
  FillColor(canvas.surface(), {-5, 6, 100, 100}, 0xFFFFFF, 256);
  ClearRect(canvas.surface(), {7, -1, 9, 100});
  int n = 0;
  for (auto p : canvas.px) n += p != 0;
  EXPECT_EQ(n, 7 * 2);
}

// A default Image has no pixels. Neither the plain nor the scaled draw may touch the 0x1111
// background.
TEST(Blitters, PictureWithoutPixelsDrawsNothing) {
  Image empty;
  Canvas canvas(4, 4, 0x1111);
  DrawImage(empty, canvas.surface(), 0, 0, {0, 0, 4, 4}, 256);
  DrawImageScaled(empty, canvas.surface(), ScaledDraw{{0, 0, 4, 4}, 0, 0, 0, 0, 500, 500}, true,
                  {0, 0, 4, 4});
  for (auto p : canvas.px) EXPECT_EQ(p, 0x1111);
}

// ---------------------------------------------------------------------------
// Scaled drawing.

// A 4 x 4 picture whose pixel value encodes its position.
Image Numbered(int32_t format = kImageRgb565) {
  // Values 1 to 16 in row-major order: each pixel is non-zero and shows where it came from.
  Image img = MakeImage(4, 4, format, 0);
  for (uint32_t i = 0; i < 16; ++i) img.pixels[i] = static_cast<uint16_t>(i + 1);
  return img;
}

PixelRect Covered(const Canvas& canvas) {
  // Starts inverted at {w, h, 0, 0}, so a canvas with nothing drawn returns exactly that
  // rectangle, which ZeroScaleDrawsNothing relies on.
  PixelRect r{canvas.w, canvas.h, 0, 0};
  for (int32_t y = 0; y < canvas.h; ++y) {
    for (int32_t x = 0; x < canvas.w; ++x) {
      if (canvas.at(x, y) == 0) continue;
      r.left = std::min(r.left, x);
      r.top = std::min(r.top, y);
      r.right = std::max(r.right, x + 1);
      r.bottom = std::max(r.bottom, y + 1);
    }
  }
  return r;
}

TEST(DrawImageScaled, AreaKeepsThePivotFixed) {
  Image img = MakeImage(200, 100, kImageRgb565, 0xFFFF);
  struct Case {
    const char* name;
    int32_t pivotX, pivotY, scaleX, scaleY;
    PixelRect expected;
  } cases[] = {
      {"half about the corner", 0, 0, 500, 500, {100, 100, 200, 150}},
      {"half about the centre", 100, 50, 500, 500, {150, 125, 250, 175}},
      {"double about the centre", 100, 50, 2000, 2000, {0, 50, 400, 250}},
      {"x only", 0, 0, 1500, 1000, {100, 100, 400, 200}},
  };
  for (const auto& c : cases) {
    Canvas canvas(400, 300);
    // The pivot point of the 200 x 100 source lands at the draw position plus the pivot, and the
    // scaled area grows around it. For example, for half about the centre, the pivot (100, 50)
    // lands at (200, 150), and a 100 x 50 area around it gives {150, 125, 250, 175}.
    ScaledDraw d{{0, 0, 200, 100}, 100, 100, c.pivotX, c.pivotY, c.scaleX, c.scaleY};
    EXPECT_EQ(ScaledDrawArea(d), c.expected) << c.name;
    for (bool smooth : {false, true}) {
      std::fill(canvas.px.begin(), canvas.px.end(), 0);
      DrawImageScaled(img, canvas.surface(), d, smooth, canvas.surface().Bounds());
      // Both the nearest and the smooth draw must cover exactly the computed area, clipped to the
      // 400 x 300 canvas.
      EXPECT_EQ(Covered(canvas), Intersect(c.expected, canvas.surface().Bounds())) << c.name;
    }
  }
}

TEST(DrawImageScaled, ZeroScaleDrawsNothing) {
  Image img = Numbered();
  // A zero or negative scale on either axis must leave the canvas empty.
  for (auto [sx, sy] : {std::pair{0, 1000}, {1000, 0}, {-500, 500}}) {
    Canvas canvas(8, 8);
    DrawImageScaled(img, canvas.surface(), {{0, 0, 4, 4}, 0, 0, 0, 0, sx, sy}, false, {0, 0, 8, 8});
    EXPECT_EQ(Covered(canvas), (PixelRect{8, 8, 0, 0}));
  }
}

TEST(DrawImageScaled, NearestDoublesEachPixel) {
  Image img = Numbered();
  Canvas canvas(8, 8);
  DrawImageScaled(img, canvas.surface(), {{0, 0, 4, 4}, 0, 0, 0, 0, 2000, 2000}, false,
                  {0, 0, 8, 8});
  for (int32_t y = 0; y < 8; ++y) {
    // At 2000 each canvas pixel (x, y) reads picture pixel (x / 2, y / 2). For example, (5, 3)
    // reads 1 x 4 + 2 + 1 = 7.
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(canvas.at(x, y), (y / 2) * 4 + x / 2 + 1);
  }
}

// Cutting the left columns by the clip advances the source by whole steps:
// the visible part is the same as in an unclipped draw.
TEST(DrawImageScaled, ClippedDrawMatchesTheSameAreaUnclipped) {
  Image img = MakeImage(50, 40, kImageRgb565, 0);
  for (uint32_t i = 0; i < 50 * 40; ++i)
    img.pixels[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
  for (bool smooth : {false, true}) {
    for (int32_t scale : {730, 1500, 2333}) {
      ScaledDraw d{{3, 2, 47, 38}, 5, 7, 20, 10, scale, scale, 256};
      Canvas whole(160, 120), part(160, 120);
      DrawImageScaled(img, whole.surface(), d, smooth, whole.surface().Bounds());
      // The clip cuts columns and rows at its left and top edges, which are the cuts that must
      // advance the source by whole steps.
      const PixelRect clip{13, 11, 40, 33};
      DrawImageScaled(img, part.surface(), d, smooth, clip);
      for (int32_t y = 0; y < 120; ++y) {
        for (int32_t x = 0; x < 160; ++x) {
          bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
          // Inside the clip the pixels equal the unclipped draw; outside it nothing may be
          // written.
          ASSERT_EQ(part.at(x, y), inside ? whole.at(x, y) : 0) << x << "," << y;
        }
      }
    }
  }
}

TEST(DrawImageScaled, SmoothInterpolatesBetweenNeighbours) {
  // Black and white columns; halfway between them the smooth draw is grey.
  Image img = MakeImage(2, 1, kImageRgb565, 0);
  img.pixels[1] = 0xFFFF;
  Canvas canvas(4, 1);
  DrawImageScaled(img, canvas.surface(), {{0, 0, 2, 1}, 0, 0, 0, 0, 2000, 1000}, true,
                  {0, 0, 4, 1});
  // u = 0, 512, 1024, 1536: weights 0, 32, 0 (last column: its own), 0.
  EXPECT_EQ(canvas.at(0, 0), 0x0000);
  EXPECT_EQ(canvas.at(1, 0), PackWide(15 * 8, 31 * 4, 15 * 8));  // fields 15, 31, 15
  EXPECT_EQ(canvas.at(2, 0), 0xFFFF);
  EXPECT_EQ(canvas.at(3, 0), 0xFFFF);
}

// The smooth draw against the 2 x 2 formula written out per channel, on a
// random picture at scales that give every weight.
TEST(DrawImageScaled, SmoothMatchesTheBilinearFormula) {
  std::mt19937 rng(5);
  Image img;
  ASSERT_TRUE(img.Allocate(23, 17, kImageRgb565Alpha));
  for (size_t i = 0; i < 23 * 17; ++i) {
    img.pixels[i] = static_cast<uint16_t>(rng());
    img.alpha[i] = static_cast<uint8_t>(rng());
  }
  const PixelRect src{2, 1, 21, 16};
  for (int32_t scale : {1500, 2700, 1130}) {
    Canvas canvas(64, 48);
    DrawImageScaled(img, canvas.surface(), {src, 0, 0, 0, 0, scale, scale, 256, kBlendAdd}, true,
                    canvas.surface().Bounds());
    // The source step per canvas pixel is in 1/1024 pixel. For example, scale 1500 gives 682, and
    // the 19 x 15 source becomes 28 x 22.
    const int64_t step = 1024000 / scale;
    const int32_t dw = src.Width() * scale / 1000, dh = src.Height() * scale / 1000;
    for (int32_t y = 0; y < dh; ++y) {
      for (int32_t x = 0; x < dw; ++x) {
        const int64_t u = (int64_t{src.left} << 10) + x * step,
                      v = (int64_t{src.top} << 10) + y * step;
        const int32_t sx = static_cast<int32_t>(u >> 10), sy = static_cast<int32_t>(v >> 10);
        // At the source's right and bottom edges the neighbour is clamped to the pixel itself, so
        // the last column and row interpolate with themselves.
        const int32_t sx1 = std::min(sx + 1, src.right - 1), sy1 = std::min(sy + 1, src.bottom - 1);
        // Bits 4 to 9 of the 10-bit fraction give a 6-bit weight from 0 to 63.
        const uint32_t wx = (u >> 4) & 63, wy = (v >> 4) & 63;
        auto at = [&](int32_t px, int32_t py) { return size_t(py) * 23 + size_t(px); };
        auto lerp = [&](uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11) {
          // Two weights of up to 64 each multiply to at most 4096, and >> 12 brings the result
          // back to the channel's range.
          return ((p00 * (64 - wx) + p01 * wx) * (64 - wy) + (p10 * (64 - wx) + p11 * wx) * wy) >>
                 12;
        };
        auto field = [&](int shift, uint32_t mask) {
          auto f = [&](size_t k) { return (uint32_t{img.pixels[k]} >> shift) & mask; };
          return lerp(f(at(sx, sy)), f(at(sx1, sy)), f(at(sx, sy1)), f(at(sx1, sy1))) << shift;
        };
        const uint16_t colour = static_cast<uint16_t>(field(11, 31) | field(5, 63) | field(0, 31));
        const uint32_t a = lerp(img.alpha[at(sx, sy)], img.alpha[at(sx1, sy)],
                                img.alpha[at(sx, sy1)], img.alpha[at(sx1, sy1)]);
        // The draw is additive onto a black canvas, so the expected pixel is AddAlphaPixel of the
        // interpolated colour and alpha at full draw alpha.
        ASSERT_EQ(canvas.at(x, y), AddAlphaPixel(0, colour, a, 256))
            << "scale " << scale << " at " << x << "," << y;
      }
    }
  }
}

// A zoomed item fades and adds like an unzoomed one: at scale 100 % the
// scaled routine gives exactly what the unscaled families give.
TEST(DrawImageScaled, AlphaAndAdditiveMatchTheUnscaledFamilies) {
  // At scale 1000, with pivot and position 0, the scaled routine must equal the unscaled families
  // for both formats, both blends, three alphas, and both nearest and smooth sampling.
  std::mt19937 rng(3);
  for (int32_t format : {kImageRgb565, kImageRgb565Alpha}) {
    Image img = MakeImage(16, 16, format, 0);
    for (size_t i = 0; i < 256; ++i) {
      img.pixels[i] = static_cast<uint16_t>(rng());
      if (img.alpha) img.alpha[i] = static_cast<uint8_t>(rng());
    }
    for (int32_t blend : {kBlendNormal, kBlendAdd}) {
      for (int32_t alpha : {256, 200, 64}) {
        for (bool smooth : {false, true}) {
          Canvas a(16, 16), b(16, 16);
          // The same varied background in both canvases, so the blends act on non-zero
          // destinations.
          for (size_t i = 0; i < 256; ++i) a.px[i] = b.px[i] = static_cast<uint16_t>(i * 977);
          DrawImageScaled(img, a.surface(), {{0, 0, 16, 16}, 0, 0, 0, 0, 1000, 1000, alpha, blend},
                          smooth, {0, 0, 16, 16});
          if (blend == kBlendAdd) {
            DrawImageAdd(img, b.surface(), 0, 0, {0, 0, 16, 16}, alpha);
          } else {
            DrawImage(img, b.surface(), 0, 0, {0, 0, 16, 16}, alpha);
          }
          EXPECT_EQ(a.px, b.px) << "format " << format << " blend " << blend << " alpha " << alpha
                                << " smooth " << smooth;
        }
      }
    }
  }
}

}  // namespace

namespace {

// Positions and rectangles at the ends of the integer range draw nothing and
// do not overflow (the undefined-behaviour sanitizer watches the sums).
// Positions and source corners at the ends of the 32-bit range put every
// picture pixel far off the surface: arithmetic that wraps would bring them
// back on (kMax - kMin wraps to -1, one pixel left of the surface). A fill of
// such a rectangle covers exactly its part on the surface.
TEST(Blitters, ExtremeNumbersDrawNothing) {
  constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
  static constexpr uint16_t kGround = 0x1234;
  Image img = MakeImage(4, 4, kImageRgb565Alpha, 0xFFFF, 255);
  struct Case {
    int32_t x, y;
    PixelRect src;
  } cases[] = {
      {kMax, kMax, {0, 0, 4, 4}},
      {kMin, kMin, {0, 0, 4, 4}},
      {0, 0, {kMin, kMin, kMax, kMax}},
      {kMax, 0, {kMin, 0, kMax, 4}},
      {0, kMax, {0, kMin, 4, kMax}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y << " src " << c.src.left << ","
                                    << c.src.top << "-" << c.src.right << "," << c.src.bottom);
    // Each draw on a fresh canvas, which it must leave as it was.
    auto drawsNothing = [](const char* what, const auto& draw) {
      // The fresh canvas is filled with kGround; all 64 pixels must still hold it after the draw.
      Canvas canvas(8, 8, kGround);
      draw(canvas.surface());
      EXPECT_EQ(std::count(canvas.px.begin(), canvas.px.end(), kGround), 64) << what;
    };
    drawsNothing("DrawImage", [&](const Surface& s) { DrawImage(img, s, c.x, c.y, c.src, 256); });
    drawsNothing("DrawImageAdd",
                 [&](const Surface& s) { DrawImageAdd(img, s, c.x, c.y, c.src, 256); });
    for (bool smooth : {false, true}) {
      drawsNothing(smooth ? "DrawImageScaled smooth" : "DrawImageScaled", [&](const Surface& s) {
        // Besides the extreme position and source, the pivot sits at the ends of the range and the
        // scale is 32767, to stress the scaled sums.
        DrawImageScaled(img, s, {c.src, c.x, c.y, kMax, kMin, 32767, 32767}, smooth, s.Bounds());
      });
    }
    Image dst = MakeImage(4, 4, kImageRgb565, 0);
    // OverlayImage onto a black 4 x 4 picture must leave every pixel at zero.
    OverlayImage(dst, img, c.x, c.y, c.src.left, c.src.top, kMax, kMax);
    for (uint32_t i = 0; i < 16; ++i) ASSERT_EQ(dst.pixels[i], 0) << "OverlayImage, pixel " << i;

    Canvas canvas(8, 8, kGround);
    FillColor(canvas.surface(), c.src, 0xFFFFFF, 256);
    // The fill must cover exactly the on-surface part. For example, {kMin, 0, kMax, 4} covers rows
    // 0 to 3 fully (32 pixels), and {kMin, kMin, kMax, kMax} covers all 64.
    const PixelRect on = Intersect(c.src, canvas.surface().Bounds());
    for (int32_t y = 0; y < canvas.h; ++y) {
      for (int32_t x = 0; x < canvas.w; ++x) {
        const bool inside = x >= on.left && x < on.right && y >= on.top && y < on.bottom;
        ASSERT_EQ(canvas.at(x, y), inside ? 0xFFFF : kGround) << "FillColor at " << x << "," << y;
      }
    }
  }
}

}  // namespace
