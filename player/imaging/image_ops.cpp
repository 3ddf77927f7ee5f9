/*
 * Whole-picture operations on RGB565 pixels: per-channel tinting, darkening, pasting one picture
 * onto another through its alpha plane, copying the back buffer into a picture, and building a
 * bitmap-file thumbnail by box averaging. Channel arithmetic goes through the widened 8-bit
 * helpers of pixel_ops, except darkening, which scales the 565 fields in place. Each routine that
 * changes a picture calls MarkChanged before writing its pixels.
 */
#include "player/imaging/image_ops.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "player/imaging/pixel_ops.h"
#include "player/imaging/screen_units.h"

namespace {

// Widened to size_t before multiplying, so a large picture's pixel count does not wrap in 32 bits.
size_t PixelCount(const Image& image) {
  return static_cast<size_t>(image.width) * image.height;
}

// Little-endian byte order, as the bitmap header fields need.
void PutLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void PutLe32(uint8_t* p, uint32_t v) {
  PutLe16(p, v);
  PutLe16(p + 2, v >> 16);
}

}  // namespace

void TintImage(Image& image, uint32_t percentages) {
  if (image.pixels == nullptr) return;
  image.MarkChanged();
  const uint32_t pr = percentages & 0xFF, pg = (percentages >> 8) & 0xFF,
                 pb = (percentages >> 16) & 0xFF;
  // Capped so an increase cannot spill into the next channel: a widened 200 at 150 percent gives
  // 300, stored as 255.
  auto scale = [](uint32_t c, uint32_t pct) { return std::min<uint32_t>(c * pct / 100, 255); };
  for (size_t i = 0, n = PixelCount(image); i < n; ++i) {
    const uint32_t p = image.pixels[i];
    image.pixels[i] = PackWide(scale(WideR(p), pr), scale(WideG(p), pg), scale(WideB(p), pb));
  }
}

void DarkenImage(Image& image, int32_t factor) {
  if (image.pixels == nullptr) return;
  if (image.format != kImageRgb565 && image.format != kImageRgb565Alpha) return;
  image.MarkChanged();
  // Capping at 256 keeps each field within its bits; 128 halves them, so green 63 becomes (63 x
  // 128) >> 8 = 31.
  const uint32_t f = static_cast<uint32_t>(std::clamp(factor, 0, 256));
  for (size_t i = 0, n = PixelCount(image); i < n; ++i) {
    const uint32_t p = image.pixels[i];
    const uint32_t r = ((p >> 11) * f) >> 8, g = (((p >> 5) & 0x3F) * f) >> 8,
                   b = ((p & 0x1F) * f) >> 8;
    image.pixels[i] = static_cast<uint16_t>((r << 11) | (g << 5) | b);
  }
}

void OverlayImage(Image& dst, const Image& src, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
                  int32_t w, int32_t h) {
  if (dst.format != kImageRgb565 || src.format != kImageRgb565Alpha) return;
  if (dst.pixels == nullptr || src.pixels == nullptr || src.alpha == nullptr) return;
  // Clip the source rectangle to the source, then its destination to dst (in
  // 64 bits: the caller's numbers may lie anywhere).
  const int64_t sx0 = std::max<int64_t>(sx, 0), sy0 = std::max<int64_t>(sy, 0);
  const int64_t sx1 = std::min<int64_t>(int64_t{sx} + w, src.width);
  const int64_t sy1 = std::min<int64_t>(int64_t{sy} + h, src.height);
  // The destination corner moves by as much as the source was clipped: sx = -5 gives sx0 = 0 and
  // dx0 = dx + 5. srcLeft and srcTop below apply the converse for the destination clip.
  const int64_t dx0 = int64_t{dx} + (sx0 - sx), dy0 = int64_t{dy} + (sy0 - sy);
  const int64_t left = std::max<int64_t>(dx0, 0), top = std::max<int64_t>(dy0, 0);
  const int64_t right = std::min<int64_t>(dx0 + (sx1 - sx0), dst.width);
  const int64_t bottom = std::min<int64_t>(dy0 + (sy1 - sy0), dst.height);
  if (sx0 >= sx1 || sy0 >= sy1 || left >= right || top >= bottom) return;
  dst.MarkChanged();
  const PixelRect d{static_cast<int32_t>(left), static_cast<int32_t>(top),
                    static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
  const size_t srcLeft = static_cast<size_t>(sx0 + (left - dx0));
  const size_t srcTop = static_cast<size_t>(sy0 + (top - dy0));
  for (int32_t y = 0; y < d.Height(); ++y) {
    uint16_t* out = dst.pixels + static_cast<size_t>(d.top + y) * dst.width + d.left;
    const size_t at = (srcTop + static_cast<size_t>(y)) * src.width + srcLeft;
    const uint16_t* in = src.pixels + at;
    const uint8_t* a = src.alpha + at;
    for (int32_t x = 0; x < d.Width(); ++x) {
      // Alpha 0 leaves the pixel and 255 copies it; otherwise the weights 256 - k and k sum to
      // 256, so k = 128 over a widened red of 248 and 0 gives 124, packed as 120.
      const uint32_t k = a[x];
      if (k == 0) continue;
      if (k == 255) {
        out[x] = in[x];
        continue;
      }
      const uint32_t o = out[x], n = in[x];
      out[x] = PackWide((WideR(o) * (256 - k) + WideR(n) * k) >> 8,
                        (WideG(o) * (256 - k) + WideG(n) * k) >> 8,
                        (WideB(o) * (256 - k) + WideB(n) * k) >> 8);
    }
  }
}

bool CaptureScreen(Image& image, const Surface& backBuffer) {
  if (backBuffer.pixels == nullptr || backBuffer.width <= 0 || backBuffer.height <= 0) return false;
  const uint32_t w = static_cast<uint32_t>(backBuffer.width);
  const uint32_t h = static_cast<uint32_t>(backBuffer.height);
  // The existing buffer is reused when the format and size already match.
  if (image.format != kImageRgb565 || image.width != w || image.height != h) {
    if (!image.Allocate(w, h, kImageRgb565)) return false;
  }
  image.MarkChanged();
  image.virtualWidth = ToVirtualX(backBuffer.width);
  image.virtualHeight = ToVirtualY(backBuffer.height);
  for (uint32_t y = 0; y < h; ++y) {
    // Copied row by row because the surface's stride may exceed its width.
    std::memcpy(image.pixels + static_cast<size_t>(y) * w, backBuffer.Row(static_cast<int32_t>(y)),
                static_cast<size_t>(w) * 2);
  }
  return true;
}

std::unique_ptr<uint8_t[]> MakeThumbnail(const uint16_t* pixels, int32_t width, int32_t height,
                                         int32_t thumbW, int32_t thumbH, size_t* outSize) {
  if (outSize != nullptr) *outSize = 0;
  if (pixels == nullptr || width <= 0 || height <= 0 || thumbW <= 0 || thumbH <= 0) return nullptr;
  // The 4096 cap keeps dataSize, at most 2 x 4096 x 4096, inside 32 bits.
  if (thumbW > 4096 || thumbH > 4096) return nullptr;
  const uint32_t dataSize = 2u * static_cast<uint32_t>(thumbW) * static_cast<uint32_t>(thumbH);
  // 54 bytes of header: the 14-byte file header and a 40-byte info header, whose unwritten fields
  // stay zero from the value-initialised buffer.
  const uint32_t total = 54 + dataSize;
  std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[total]());
  if (!out) return nullptr;
  uint8_t* p = out.get();
  p[0] = 'B';
  p[1] = 'M';
  PutLe32(p + 2, total);
  PutLe32(p + 10, 54);
  PutLe32(p + 14, 40);
  PutLe32(p + 18, static_cast<uint32_t>(thumbW));
  PutLe32(p + 22, static_cast<uint32_t>(thumbH));
  PutLe16(p + 26, 1);
  PutLe16(p + 28, 16);
  PutLe32(p + 34, dataSize);

  // Box edges in 10-bit fixed point: thumbnail pixel t covers source
  // columns (t x fx) >> 10 up to ((t + 1) x fx) >> 10.
  const int64_t fx = static_cast<int64_t>(width) * 1024 / thumbW;
  // Shrinking 640 columns to 160 gives fx = 4096, so thumbnail column 1 averages source columns 4
  // to 7.
  const int64_t fy = static_cast<int64_t>(height) * 1024 / thumbH;
  for (int32_t ty = 0; ty < thumbH; ++ty) {
    const int64_t y0 = std::min<int64_t>((ty * fy) >> 10, height);
    const int64_t y1 = std::min<int64_t>(((ty + 1) * fy) >> 10, height);
    // Thumbnail row 0 goes last in the file, matching the bottom-to-top order that a positive
    // height declares.
    uint8_t* row = p + 54 + static_cast<size_t>(thumbH - 1 - ty) * 2 * static_cast<size_t>(thumbW);
    for (int32_t tx = 0; tx < thumbW; ++tx) {
      const int64_t x0 = std::min<int64_t>((tx * fx) >> 10, width);
      const int64_t x1 = std::min<int64_t>(((tx + 1) * fx) >> 10, width);
      uint64_t r = 0, g = 0, b = 0, n = 0;
      for (int64_t y = y0; y < y1; ++y) {
        const uint16_t* line = pixels + y * width;
        for (int64_t x = x0; x < x1; ++x) {
          r += WideR(line[x]);
          g += WideG(line[x]);
          b += WideB(line[x]);
          ++n;
        }
      }
      // A box is empty when the thumbnail is wider or taller than the source: width 100 into 300
      // gives fx = 341, and pixel 0 spans 0 to 0. Such pixels stay black.
      const uint16_t v = n == 0
                             ? 0
                             : PackWide(static_cast<uint32_t>(r / n), static_cast<uint32_t>(g / n),
                                        static_cast<uint32_t>(b / n));
      PutLe16(row + 2 * tx, v);
    }
  }
  // The size is reported only once the bitmap is complete; every earlier return leaves it 0.
  if (outSize != nullptr) *outSize = total;
  return out;
}
