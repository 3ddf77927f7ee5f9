// Small movies for the tests: every frame one solid colour that tells its
// number, written by the sample game's container writer, and panels in both
// orientations read back as the upright 640 x 480 picture.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "player/core/presenter.h"
#include "tools/samplegame/movie_writer.h"
#include "tools/samplegame/picture.h"

namespace movietest {

using Bytes = std::vector<uint8_t>;

// Red and green 8 apart per frame, each in the middle of its RGB565 step, so
// that the picture code's small error on a flat colour keeps the step.
inline Rgba FrameColour(int i) {
  return Rgba{static_cast<uint8_t>(8 * (i % 32) + 4), static_cast<uint8_t>(250 - 8 * (i % 32)), 96,
              255};
}

// The frame number whose colour is nearest to an RGB565 pixel; -1 for a
// pixel that is no frame's colour (black, or the scene behind the movie).
inline int FrameOfPixel(uint16_t p) {
  const int r = ((p >> 11) << 3) + 4, g = (((p >> 5) & 63) << 2) + 2, b = ((p & 31) << 3) + 4;
  int best = -1, bestDistance = 1 << 30;
  for (int i = 0; i < 32; ++i) {
    const Rgba c = FrameColour(i);
    const int d = std::abs(r - c.r) + std::abs(g - c.g) + std::abs(b - c.b);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  // Frames are 8 apart in red and green; what the encoder and RGB565 lose
  // stays well inside that.
  return bestDistance <= 24 ? best : -1;
}

// A movie of solid frames as stored: width x height as the file gives them
// (a second-version movie is portrait).
inline Bytes SolidMovie(int version, int width, int height, int fps, int frames) {
  std::vector<Bytes> encoded;
  for (int i = 0; i < frames; ++i) {
    encoded.push_back(EncodeMovieFrame(Picture(width, height, FrameColour(i)), 90));
  }
  return MakeMovieContainer(version, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                            static_cast<uint32_t>(fps), encoded);
}

inline void PutU32(Bytes* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t GetU32(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}

// An emulated panel, landscape (640 x 480) or portrait (480 x 640), and its
// portrait view as the presenter keeps it.
struct Panel {
  bool portrait = false;
  std::vector<uint16_t> pixels;
  DisplayProperties view;

  explicit Panel(bool portraitPanel, uint16_t fill = 0x1234) : portrait(portraitPanel) {
    pixels.assign(640 * 480, fill);
    FrameBufferInfo info;
    info.pixelFormat = kPixelFormatRgb565;
    info.bitsPerPixel = 16;
    info.address = reinterpret_cast<uint8_t*>(pixels.data());
    info.width = portrait ? 480 : 640;
    info.height = portrait ? 640 : 480;
    info.xStride = 2;
    info.yStride = info.width * 2;
    ReadDisplayProperties(info, &view);
  }
  // Landscape pixel (x, y) of the upright picture.
  uint16_t At(int x, int y) const {
    const uint8_t* at = view.address + static_cast<ptrdiff_t>(view.yStep) * (639 - x) +
                        static_cast<ptrdiff_t>(view.xStep) * y;
    uint16_t v;
    std::memcpy(&v, at, 2);
    return v;
  }
  // Pixel (column, row) of the view's own rows.
  uint16_t ViewAt(int column, int row) const {
    const uint8_t* at = view.address + static_cast<ptrdiff_t>(view.yStep) * row +
                        static_cast<ptrdiff_t>(view.xStep) * column;
    uint16_t v;
    std::memcpy(&v, at, 2);
    return v;
  }
};

}  // namespace movietest
