/*
 * Draws RGB565 pictures, solid fills and clears onto a 16-bit surface, either as an opaque copy, a
 * six-bit weighted blend, a per-pixel alpha blend or a saturating add. Each entry point first
 * clamps the draw alpha to 0-256 and clips the draw to the picture and the surface. It then walks
 * the rows and passes each row to a row kernel from blend_rows.h. Scaled drawing works
 * differently: ScaledDrawArea finds the destination rectangle, MakeTaps maps each destination
 * column and row to source pixels, and ScaledLoop combines nearest or bilinear samples with a
 * per-pixel put function.
 */
#include "player/imaging/blitters.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "player/imaging/blend_rows.h"
#include "player/imaging/pixel_ops.h"

namespace {

// Alpha 256 means fully opaque; callers may pass any value, and values outside 0-256 are clamped
// rather than rejected.
int32_t ClampAlpha(int32_t alpha) {
  return std::clamp(alpha, 0, 256);
}

PixelRect ImageBounds(const Image& image) {
  return {0, 0, static_cast<int32_t>(image.width), static_cast<int32_t>(image.height)};
}

// Cuts a draw of src at (x, y) down to what lies inside both the picture and
// the surface. False when nothing is left.
bool ClipDraw(const Image& image, const Surface& dst, int32_t* x, int32_t* y, PixelRect* src) {
  if (image.pixels == nullptr || dst.pixels == nullptr) return false;
  // The source rectangle is cut to the picture first, so a request reaching past the image never
  // indexes outside its pixels.
  const PixelRect s = Intersect(*src, ImageBounds(image));
  if (s.IsEmpty()) return false;
  // In 64 bits: the caller's position may lie anywhere.
  const int64_t dx = int64_t{*x} + (int64_t{s.left} - src->left);
  const int64_t dy = int64_t{*y} + (int64_t{s.top} - src->top);
  // The destination is trimmed at the surface edges, and the source moves by the same amount: x =
  // -5 with s.left = 0 gives dx = -5 and left = 0, so src->left becomes 5.
  const int64_t left = std::max<int64_t>(dx, 0), top = std::max<int64_t>(dy, 0);
  const int64_t right = std::min<int64_t>(dx + s.Width(), dst.width);
  const int64_t bottom = std::min<int64_t>(dy + s.Height(), dst.height);
  if (left >= right || top >= bottom) return false;
  src->left = static_cast<int32_t>(s.left + (left - dx));
  src->top = static_cast<int32_t>(s.top + (top - dy));
  src->right = static_cast<int32_t>(src->left + (right - left));
  src->bottom = static_cast<int32_t>(src->top + (bottom - top));
  *x = static_cast<int32_t>(left);
  *y = static_cast<int32_t>(top);
  return true;
}

// Calls op(destination row, source colours, source alphas or nullptr, count)
// once per row of a clipped draw.
template <class Op>
void ForEachRow(const Image& image, const Surface& dst, int32_t x, int32_t y, const PixelRect& src,
                Op op) {
  const int32_t w = src.Width();
  for (int32_t row = 0; row < src.Height(); ++row) {
    // The colour and alpha planes share this index, with image.width as the stride of both.
    size_t at = static_cast<size_t>(src.top + row) * image.width + static_cast<size_t>(src.left);
    op(dst.Row(y + row) + x, image.pixels + at, image.alpha ? image.alpha + at : nullptr, w);
  }
}

template <class Op>
void ForEachFillRow(const Surface& dst, const PixelRect& rect, Op op) {
  if (dst.pixels == nullptr) return;
  // Fills are clipped only to the surface; a rectangle wholly outside it draws nothing.
  PixelRect c = Intersect(rect, dst.Bounds());
  if (c.IsEmpty()) return;
  for (int32_t y = c.top; y < c.bottom; ++y) op(dst.Row(y) + c.left, c.Width());
}

}  // namespace

void DrawImage(const Image& image, const Surface& dst, int32_t x, int32_t y, const PixelRect& src,
               int32_t alpha) {
  alpha = ClampAlpha(alpha);
  PixelRect s = src;
  if (alpha == 0 || !ClipDraw(image, dst, &x, &y, &s)) return;
  if (image.format == kImageRgb565) {
    // At full alpha the rows are copied without any blending.
    if (alpha == 256) {
      ForEachRow(image, dst, x, y, s,
                 [](uint16_t* d, const uint16_t* p, const uint8_t*, int32_t n) {
                   std::memcpy(d, p, static_cast<size_t>(n) * 2);
                 });
      return;
    }
    // The six-bit weight is alpha >> 2: alpha 128 gives 32, a half blend. Alpha 1-3 gives 0, and
    // BlendRow returns without drawing.
    const uint32_t c = static_cast<uint32_t>(alpha) >> 2;
    ForEachRow(image, dst, x, y, s, [c](uint16_t* d, const uint16_t* p, const uint8_t*, int32_t n) {
      BlendRow(d, p, n, c);
    });
  } else if (image.format == kImageRgb565Alpha && image.alpha != nullptr) {
    const uint32_t w = static_cast<uint32_t>(alpha) >> 2;
    ForEachRow(image, dst, x, y, s,
               [w](uint16_t* d, const uint16_t* p, const uint8_t* a, int32_t n) {
                 BlendRowAlpha(d, p, a, n, w);
               });
  }
}

void DrawImageAdd(const Image& image, const Surface& dst, int32_t x, int32_t y,
                  const PixelRect& src, int32_t alpha) {
  alpha = ClampAlpha(alpha);
  PixelRect s = src;
  if (alpha == 0 || !ClipDraw(image, dst, &x, &y, &s)) return;
  // The add kernels take the full 0-256 alpha as a factor over 256, so 256 adds the source at full
  // strength.
  const uint32_t da = static_cast<uint32_t>(alpha);
  if (image.format == kImageRgb565) {
    ForEachRow(
        image, dst, x, y, s,
        [da](uint16_t* d, const uint16_t* p, const uint8_t*, int32_t n) { AddRow(d, p, n, da); });
  } else if (image.format == kImageRgb565Alpha && image.alpha != nullptr) {
    ForEachRow(image, dst, x, y, s,
               [da](uint16_t* d, const uint16_t* p, const uint8_t* a, int32_t n) {
                 AddRowAlpha(d, p, a, n, da);
               });
  }
}

void FillColor(const Surface& dst, const PixelRect& rect, uint32_t rgb, int32_t alpha) {
  alpha = ClampAlpha(alpha);
  if (alpha == 0) return;
  const uint16_t packed = PackRgb(rgb);
  if (alpha == 256) {
    // At full alpha the fill writes the packed colour as it is.
    ForEachFillRow(dst, rect, [packed](uint16_t* d, int32_t n) { std::fill_n(d, n, packed); });
    return;
  }
  const uint32_t c = static_cast<uint32_t>(alpha) >> 2;
  ForEachFillRow(dst, rect, [=](uint16_t* d, int32_t n) { BlendColourRow(d, n, packed, c); });
}

void FillColorAdd(const Surface& dst, const PixelRect& rect, uint32_t rgb, int32_t alpha) {
  alpha = ClampAlpha(alpha);
  if (alpha == 0) return;
  const uint32_t a = static_cast<uint32_t>(alpha);
  // Each channel is scaled by a / 256 before it is added, so 200 at alpha 128 adds 100;
  // AddColourRow then stops each widened channel at 255.
  const uint32_t r = (((rgb >> 16) & 0xFF) * a) >> 8;
  const uint32_t g = (((rgb >> 8) & 0xFF) * a) >> 8;
  const uint32_t b = ((rgb & 0xFF) * a) >> 8;
  ForEachFillRow(dst, rect, [=](uint16_t* d, int32_t n) {
    AddColourRow(d, n, static_cast<uint16_t>(r), static_cast<uint16_t>(g),
                 static_cast<uint16_t>(b));
  });
}

void ClearRect(const Surface& dst, const PixelRect& rect) {
  ForEachFillRow(dst, rect,
                 [](uint16_t* d, int32_t n) { std::memset(d, 0, static_cast<size_t>(n) * 2); });
}

// ---------------------------------------------------------------------------
// Scaled drawing.
//
// Source positions are 10-bit fixed point. The destination size is the
// source size times the scale, truncated; one destination pixel steps the
// source by 1,024,000 / scale.

PixelRect ScaledDrawArea(const ScaledDraw& draw) {
  // Scales are in thousandths: 1000 keeps the size and 2000 doubles it. The pivot stays in place,
  // so pivotX 100 at scale 2000 gives left = x - 100, which puts the pivot at x + 100 both before
  // and after scaling.
  if (draw.scaleX <= 0 || draw.scaleY <= 0) return {};
  int64_t w = (int64_t{draw.src.right} - draw.src.left) * draw.scaleX / 1000;
  int64_t h = (int64_t{draw.src.bottom} - draw.src.top) * draw.scaleY / 1000;
  int64_t left = int64_t{draw.x} + draw.pivotX - int64_t{draw.pivotX} * draw.scaleX / 1000;
  int64_t top = int64_t{draw.y} + draw.pivotY - int64_t{draw.pivotY} * draw.scaleY / 1000;
  // Clamping to half the int32 range keeps the edges and their differences within 32 bits.
  auto fit = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
  };
  return {fit(left), fit(top), fit(left + std::max<int64_t>(w, 0)),
          fit(top + std::max<int64_t>(h, 0))};
}

namespace {

// Spreads the three fields of an RGB565 pixel 21 bits apart, so that one
// 64-bit multiply by a weight of up to 4096 scales all three without a
// field spilling into its neighbour.
inline uint64_t Spread(uint32_t p) {
  // Each field, after two six-bit weightings, is at most 63 x 4096, which is below 2^21, so the
  // fields never overlap.
  return (p & 0x1F) | (static_cast<uint64_t>((p >> 5) & 0x3F) << 21) |
         (static_cast<uint64_t>(p >> 11) << 42);
}

inline uint16_t Gather(uint64_t v) {
  // This is called after the sum has been divided by 4096, when each field is back to its 5- or
  // 6-bit range.
  return static_cast<uint16_t>((v & 0x1F) | (((v >> 21) & 0x3F) << 5) | (((v >> 42) & 0x1F) << 11));
}

// One source column or row per destination column or row: the pixel, its
// right (or lower) neighbour and the 6-bit weight of the neighbour.
struct Tap {
  // The source index on this axis, or -1 when the tap lies outside the source rectangle.
  int32_t at;
  // The neighbour index, which equals at on the last column or row so that reads stay inside the
  // rectangle.
  int32_t next;
  uint32_t weight;
};

// Builds the taps of one axis. Taps beyond the source rectangle are marked
// with at = -1 and skipped.
std::vector<Tap> MakeTaps(int64_t start, int64_t step, int32_t count, int32_t lo, int32_t hi) {
  // A negative count gives no taps.
  std::vector<Tap> taps(static_cast<size_t>(std::max(count, 0)));
  int64_t u = start;
  for (auto& t : taps) {
    // The whole part of the 10-bit fixed-point position is the pixel. The top six fraction bits
    // are the neighbour's weight: u = 5 x 1024 + 512 gives p = 5 and weight 32.
    int64_t p = u >> 10;
    if (p < lo || p >= hi) {
      t = {-1, -1, 0};
    } else {
      int32_t at = static_cast<int32_t>(p);
      t = {at, at + 1 < hi ? at + 1 : at, static_cast<uint32_t>((u >> 4) & 63)};
    }
    u += step;
  }
  return taps;
}

template <class Put>
void ScaledLoop(const Image& image, const Surface& dst, const PixelRect& area, const PixelRect& src,
                const std::vector<Tap>& cols, const std::vector<Tap>& rows, bool smooth, Put put) {
  const bool hasAlpha = image.format == kImageRgb565Alpha && image.alpha != nullptr;
  const size_t w = image.width;
  // Smooth: each row first blends its two source rows over the source
  // rectangle's columns (the vertical half of the 2 x 2 weights); each pixel
  // then blends two of those. The sum is the same four-term sum, with no
  // rounding in between.
  std::vector<uint64_t> colour(smooth ? static_cast<size_t>(src.Width()) : 0);
  std::vector<uint32_t> alpha(smooth && hasAlpha ? static_cast<size_t>(src.Width()) : 0);
  for (int32_t j = 0; j < area.Height(); ++j) {
    const Tap& ty = rows[static_cast<size_t>(j)];
    // Rows whose source falls outside the rectangle leave the destination unchanged.
    if (ty.at < 0) continue;
    uint16_t* d = dst.Row(area.top + j) + area.left;
    const size_t row0 = static_cast<size_t>(ty.at) * w;
    if (!smooth) {
      for (int32_t i = 0; i < area.Width(); ++i) {
        const Tap& tx = cols[static_cast<size_t>(i)];
        if (tx.at < 0) continue;
        const size_t k = row0 + static_cast<size_t>(tx.at);
        // Pictures without an alpha plane are treated as opaque, with alpha 255.
        d[i] = put(d[i], image.pixels[k], hasAlpha ? image.alpha[k] : uint8_t{255});
      }
      continue;
    }
    const size_t row1 = static_cast<size_t>(ty.next) * w;
    const uint32_t wy = ty.weight;
    for (int32_t x = src.left; x < src.right; ++x) {
      const size_t at = static_cast<size_t>(x - src.left);
      // The entries are relative to src.left and carry a factor of 64 from the vertical weights.
      colour[at] = Spread(image.pixels[row0 + static_cast<size_t>(x)]) * (64 - wy) +
                   Spread(image.pixels[row1 + static_cast<size_t>(x)]) * wy;
      if (hasAlpha) {
        alpha[at] = image.alpha[row0 + static_cast<size_t>(x)] * (64 - wy) +
                    image.alpha[row1 + static_cast<size_t>(x)] * wy;
      }
    }
    for (int32_t i = 0; i < area.Width(); ++i) {
      const Tap& tx = cols[static_cast<size_t>(i)];
      if (tx.at < 0) continue;
      const size_t k0 = static_cast<size_t>(tx.at - src.left);
      const size_t k1 = static_cast<size_t>(tx.next - src.left);
      const uint32_t wx = tx.weight;
      // Shifting right by 12 divides by 64 x 64, the total of the two weight pairs, and the result
      // is floored.
      const uint16_t c = Gather((colour[k0] * (64 - wx) + colour[k1] * wx) >> 12);
      // The largest sum is 255 x 4096, which fits easily in 32 bits.
      const uint8_t a =
          hasAlpha ? static_cast<uint8_t>((alpha[k0] * (64 - wx) + alpha[k1] * wx) >> 12) : 255;
      d[i] = put(d[i], c, a);
    }
  }
}

}  // namespace

void DrawImageScaled(const Image& image, const Surface& dst, const ScaledDraw& draw, bool smooth,
                     const PixelRect& clip) {
  const int32_t alpha = ClampAlpha(draw.alpha);
  if (alpha == 0 || image.pixels == nullptr || dst.pixels == nullptr) return;
  if (draw.scaleX <= 0 || draw.scaleY <= 0) return;
  // Other formats draw nothing.
  if (image.format != kImageRgb565 && image.format != kImageRgb565Alpha) return;
  const PixelRect src = Intersect(draw.src, ImageBounds(image));
  if (src.IsEmpty()) return;
  const PixelRect full = ScaledDrawArea(draw);
  const PixelRect area = Intersect(Intersect(full, clip), dst.Bounds());
  if (area.IsEmpty()) return;

  // One destination pixel steps the source by this many 1/1024ths: scale 2000 gives 512, half a
  // source pixel. The division truncates.
  const int64_t stepU = 1024000 / draw.scaleX;
  const int64_t stepV = 1024000 / draw.scaleY;
  // The source starts at the item's source rectangle (not the clipped one);
  // columns and rows cut off at the left and top advance it by whole steps.
  const int64_t u0 = (static_cast<int64_t>(draw.src.left) << 10) + (area.left - full.left) * stepU;
  const int64_t v0 = (static_cast<int64_t>(draw.src.top) << 10) + (area.top - full.top) * stepV;
  // Taps are bounded by the clipped source, while u0 and v0 start from draw.src, so clipping never
  // shifts the sampling grid.
  const auto cols = MakeTaps(u0, stepU, area.Width(), src.left, src.right);
  const auto rows = MakeTaps(v0, stepV, area.Height(), src.top, src.bottom);

  const uint32_t da = static_cast<uint32_t>(alpha);
  const bool withAlpha = image.format == kImageRgb565Alpha && image.alpha != nullptr;
  if (draw.blend == kBlendAdd) {
    if (withAlpha) {
      ScaledLoop(image, dst, area, src, cols, rows, smooth,
                 [da](uint16_t d, uint16_t s, uint8_t a) { return AddAlphaPixel(d, s, a, da); });
    } else {
      ScaledLoop(image, dst, area, src, cols, rows, smooth,
                 [da](uint16_t d, uint16_t s, uint8_t) { return AddScaled(d, s, da); });
    }
  } else if (withAlpha) {
    ScaledLoop(image, dst, area, src, cols, rows, smooth,
               [da](uint16_t d, uint16_t s, uint8_t a) { return PutAlphaPixel(d, s, a, da); });
  } else if (da == 256) {
    ScaledLoop(image, dst, area, src, cols, rows, smooth,
               [](uint16_t, uint16_t s, uint8_t) { return s; });
  } else {
    // The six-bit weight is 0-63 here, since 256 is handled above.
    const uint32_t c = da >> 2;
    ScaledLoop(image, dst, area, src, cols, rows, smooth,
               [c](uint16_t d, uint16_t s, uint8_t) { return Blend6(d, s, c); });
  }
}
