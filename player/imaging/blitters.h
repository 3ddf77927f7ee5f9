// The pixel blitters that draw pictures and colour rectangles into an RGB565
// surface. Alpha is the draw alpha, 0-256 (256 opaque). Every routine clips
// what it is given to the picture and to the surface, so a caller's rounding
// can never make it read or write outside either.
#pragma once

#include <cstdint>

#include "common/image.h"
#include "player/imaging/pixel_rect.h"

enum BlendMode : int32_t { kBlendNormal = 0, kBlendAdd = 1 };

// Draws the part src of image with its top-left corner at (x, y).
void DrawImage(const Image& image, const Surface& dst, int32_t x, int32_t y, const PixelRect& src,
               int32_t alpha);
// As DrawImage, adding the picture's channels to the destination's.
void DrawImageAdd(const Image& image, const Surface& dst, int32_t x, int32_t y,
                  const PixelRect& src, int32_t alpha);
// Fills rect with rgb (0xRRGGBB).
void FillColor(const Surface& dst, const PixelRect& rect, uint32_t rgb, int32_t alpha);
// Adds rgb's channels to every pixel of rect.
void FillColorAdd(const Surface& dst, const PixelRect& rect, uint32_t rgb, int32_t alpha);
// Fills rect with black.
void ClearRect(const Surface& dst, const PixelRect& rect);

// A draw item with a scale: the pivot (relative to (x, y)) stays fixed.
struct ScaledDraw {
  PixelRect src;
  int32_t x = 0;
  int32_t y = 0;
  int32_t pivotX = 0;
  int32_t pivotY = 0;
  int32_t scaleX = 1000;  // thousandths
  int32_t scaleY = 1000;
  int32_t alpha = 256;
  int32_t blend = kBlendNormal;
};

// The rectangle that a scaled draw covers before clipping.
PixelRect ScaledDrawArea(const ScaledDraw& draw);

// Draws a scaled item, nearest-pixel or (smooth) interpolated from the 2 x 2
// neighbourhood, clipped to clip. Alpha below 256 and the additive mode use
// the arithmetic of the unscaled families, so a zoomed item fades and adds
// like any other.
void DrawImageScaled(const Image& image, const Surface& dst, const ScaledDraw& draw, bool smooth,
                     const PixelRect& clip);
