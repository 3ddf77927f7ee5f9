// Operations on whole pictures: recolouring, pasting with alpha, copying the
// screen and making save thumbnails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/image.h"
#include "player/imaging/pixel_rect.h"

// Scales each channel by its own percentage; percentages packed as red in
// bits 0-7, green 8-15, blue 16-23 (100 = unchanged). Channels stop at full.
void TintImage(Image& image, uint32_t percentages);
// Scales all three channels by factor / 256 (formats 16 and 24 only).
void DarkenImage(Image& image, int32_t factor);
// Blends the rectangle (sx, sy, w, h) of src (format 24) onto dst (format 16)
// at (dx, dy) with src's alpha. The rectangle is clipped to both pictures.
void OverlayImage(Image& dst, const Image& src, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
                  int32_t w, int32_t h);
// Copies the whole back buffer into image, which becomes a format 16 picture
// of the back buffer's size. False when it cannot be allocated.
bool CaptureScreen(Image& image, const Surface& backBuffer);
// A 16-bit uncompressed bitmap file (rows bottom to top, RGB565 pixels) of
// thumbW x thumbH, each pixel the average of its box of the source. nullptr
// for sizes that are zero or negative.
std::unique_ptr<uint8_t[]> MakeThumbnail(const uint16_t* pixels, int32_t width, int32_t height,
                                         int32_t thumbW, int32_t thumbH, size_t* outSize);
