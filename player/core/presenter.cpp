#include "player/core/presenter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "player/core/row_worker.h"

Presenter::Presenter()
    : backBuffer(new uint16_t[static_cast<size_t>(kBackBufferWidth) * kBackBufferHeight]()) {}

bool ReadDisplayProperties(const FrameBufferInfo& panel, DisplayProperties* view) {
  *view = DisplayProperties{};
  if (panel.address == nullptr || panel.bitsPerPixel != 16 || panel.width <= 0 ||
      panel.height <= 0) {
    return false;
  }
  view->bitsPerPixel = panel.bitsPerPixel;
  view->pixelFormat = panel.pixelFormat;
  if (panel.width > panel.height) {
    // A landscape panel seen as portrait: turned a quarter back, so view
    // column c is panel row c and view row r is panel column (width-1-r).
    view->width = panel.height;
    view->height = panel.width;
    view->xStep = panel.yStride;
    view->yStep = -panel.xStride;
    view->address = panel.address + static_cast<ptrdiff_t>(panel.xStride) * (panel.width - 1);
  } else {
    view->width = panel.width;
    view->height = panel.height;
    view->xStep = panel.xStride;
    view->yStep = panel.yStride;
    view->address = panel.address;
  }
  return true;
}

namespace {

// Back-buffer columns whose view row (639 - x) lies on the panel, and rows
// whose view column (y) does: a panel smaller than the picture is drawn in part
// instead of being written past its end.
struct Clip {
  int32_t minX, maxX, maxY;  // x in [minX, maxX), y in [0, maxY)
};

Clip ViewClip(const DisplayProperties& d) {
  return Clip{std::max(0, kBackBufferWidth - d.height), kBackBufferWidth,
              std::min(kBackBufferHeight, d.width)};
}

void CopyRect(const Presenter& p, const Clip& clip, int32_t left, int32_t top, int32_t right,
              int32_t bottom) {
  const DisplayProperties& d = p.display;
  left = std::max(left, clip.minX);
  top = std::max(top, 0);
  right = std::min(right, clip.maxX);
  bottom = std::min(bottom, clip.maxY);
  if (left >= right || top >= bottom) return;
  const uint16_t* back = p.backBuffer.get();
  // A back-buffer row runs up a panel column, so a row at a time would write
  // one pixel per panel row. Bands of kBand rows instead write kBand
  // neighbouring pixels of each panel row in turn, which keeps the writes in
  // the same cache lines.
  constexpr int32_t kBand = 16;
  if (d.xStep == 2 && d.yStep == 960) {
    // The standard 480 x 640 panel: one step up the panel is 480 pixels back.
    uint16_t* base = reinterpret_cast<uint16_t*>(d.address);
    for (int32_t y0 = top; y0 < bottom; y0 += kBand) {
      const int32_t y1 = std::min(y0 + kBand, bottom);
      for (int32_t x = left; x < right; ++x) {
        uint16_t* dst = base + static_cast<ptrdiff_t>(kBackBufferWidth - 1 - x) * 480;
        const uint16_t* src = back + x;
        for (int32_t y = y0; y < y1; ++y) dst[y] = src[static_cast<size_t>(y) * kBackBufferWidth];
      }
    }
    return;
  }
  if (std::abs(d.yStep) <= std::abs(d.xStep)) {
    // A landscape panel seen as portrait: a back-buffer row is a panel row,
    // walked in memory order.
    for (int32_t y = top; y < bottom; ++y) {
      const uint16_t* src = back + static_cast<size_t>(y) * kBackBufferWidth + left;
      uint8_t* dst = d.address + static_cast<ptrdiff_t>(d.yStep) * (kBackBufferWidth - 1 - left) +
                     static_cast<ptrdiff_t>(d.xStep) * y;
      if (d.yStep == -2) {
        // Upright 16-bit pixels: the row is one block.
        std::memcpy(dst, src, static_cast<size_t>(right - left) * 2);
        continue;
      }
      for (int32_t x = left; x < right; ++x, dst -= d.yStep) std::memcpy(dst, src++, 2);
    }
    return;
  }
  for (int32_t y0 = top; y0 < bottom; y0 += kBand) {
    const int32_t y1 = std::min(y0 + kBand, bottom);
    for (int32_t x = left; x < right; ++x) {
      uint8_t* dst = d.address + static_cast<ptrdiff_t>(d.yStep) * (kBackBufferWidth - 1 - x);
      const uint16_t* src = back + x;
      for (int32_t y = y0; y < y1; ++y) {
        std::memcpy(dst + static_cast<ptrdiff_t>(d.xStep) * y,
                    src + static_cast<size_t>(y) * kBackBufferWidth, 2);
      }
    }
  }
}

}  // namespace

void Present(const Presenter& presenter, const PresentRect* rects, size_t count) {
  if (!presenter.HasDisplay()) return;
  const Clip clip = ViewClip(presenter.display);
  for (size_t i = 0; i < count; ++i) {
    const PresentRect& r = rects[i];
    // Rows go to distinct panel pixels, so the halves can be copied at once.
    ForRows(presenter.rows, r.top, r.bottom, r.right - r.left, [&](int32_t top, int32_t bottom) {
      CopyRect(presenter, clip, r.left, top, r.right, bottom);
    });
  }
}

void PresentWhole(const Presenter& presenter, int32_t shakeX, int32_t shakeY) {
  if (!presenter.HasDisplay()) return;
  const Clip clip = ViewClip(presenter.display);
  if (shakeX == 0 && shakeY == 0) {
    const PresentRect whole{0, 0, kBackBufferWidth, kBackBufferHeight};
    Present(presenter, &whole, 1);
    return;
  }
  // Screen pixel (x, y) shows back-buffer pixel (x - shakeX, y - shakeY); the
  // covered part of the screen is [max(0, e), min(640, 640 + e)).
  const int32_t left = std::max(0, shakeX),
                right = std::min(kBackBufferWidth, kBackBufferWidth + shakeX);
  const int32_t top = std::max(0, shakeY),
                bottom = std::min(kBackBufferHeight, kBackBufferHeight + shakeY);
  const DisplayProperties& d = presenter.display;
  for (int32_t y = std::max(top, 0); y < std::min(bottom, clip.maxY); ++y) {
    const int32_t startX = std::max(left, clip.minX);
    const uint16_t* src = presenter.backBuffer.get() +
                          static_cast<size_t>(y - shakeY) * kBackBufferWidth + (startX - shakeX);
    uint8_t* dst = d.address + static_cast<ptrdiff_t>(d.yStep) * (kBackBufferWidth - 1 - startX) +
                   static_cast<ptrdiff_t>(d.xStep) * y;
    for (int32_t x = startX; x < right; ++x, dst -= d.yStep) std::memcpy(dst, src++, 2);
  }
}
