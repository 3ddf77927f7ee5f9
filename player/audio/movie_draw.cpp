#include "player/audio/movie_draw.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The output as rows along u: pixel (u, v) of [0, uMax) x [0, vMax) lies at
// base + u uStep + v vStep.
struct Target {
  uint8_t* base = nullptr;
  ptrdiff_t uStep = 0;
  ptrdiff_t vStep = 0;
  int32_t uMax = 0;
  int32_t vMax = 0;
};

// Landscape screen coordinates: u = X, v = Y.
Target LandscapeTarget(const DisplayProperties& d) {
  Target t;
  t.uMax = d.height;
  t.vMax = d.width;
  t.uStep = -static_cast<ptrdiff_t>(d.yStep);
  t.vStep = d.xStep;
  t.base = d.address + static_cast<ptrdiff_t>(d.yStep) * (d.height - 1);
  return t;
}

// The view's own rows: u = column, v = row.
Target PortraitTarget(const DisplayProperties& d) {
  Target t;
  t.uMax = d.width;
  t.vMax = d.height;
  t.uStep = d.xStep;
  t.vStep = d.yStep;
  t.base = d.address;
  return t;
}

void Store(uint8_t* at, uint16_t value) { std::memcpy(at, &value, 2); }

// Writes n values of row a at output row v (and of row b at v + 1 when b is
// given), from column u0, leaving out what lies off the output.
void PutRows(const Target& t, int32_t v, int32_t u0, const uint16_t* a, const uint16_t* b,
             int32_t n) {
  int32_t first = 0, last = n;  // source indices [first, last)
  if (u0 < 0) first = -u0;
  if (u0 + n > t.uMax) last = t.uMax - u0;
  if (first >= last) return;
  const bool aIn = v >= 0 && v < t.vMax;
  const bool bIn = b != nullptr && v + 1 >= 0 && v + 1 < t.vMax;
  if (!aIn && !bIn) return;
  uint8_t* row = t.base + static_cast<ptrdiff_t>(v) * t.vStep;
  if (t.uStep == 2) {
    const size_t bytes = static_cast<size_t>(last - first) * 2;
    uint8_t* at = row + static_cast<ptrdiff_t>(u0 + first) * 2;
    if (aIn) std::memcpy(at, a + first, bytes);
    if (bIn) std::memcpy(at + t.vStep, b + first, bytes);
    return;
  }
  if (aIn && bIn && (t.vStep == 2 || t.vStep == -2)) {
    // The two rows are neighbours in memory: one 32-bit store per pair.
    const bool up = t.vStep == 2;
    uint8_t* at = row + (up ? 0 : t.vStep) + static_cast<ptrdiff_t>(u0 + first) * t.uStep;
    for (int32_t i = first; i < last; ++i, at += t.uStep) {
      const uint32_t lo = up ? a[i] : b[i], hi = up ? b[i] : a[i];
      const uint32_t pair = lo | hi << 16;
      std::memcpy(at, &pair, 4);
    }
    return;
  }
  uint8_t* at = row + static_cast<ptrdiff_t>(u0 + first) * t.uStep;
  for (int32_t i = first; i < last; ++i, at += t.uStep) {
    if (aIn) Store(at, a[i]);
    if (bIn) Store(at + t.vStep, b[i]);
  }
}

void Copy(const Target& t, const MovieFrame& f, int32_t u0, int32_t v0) {
  for (int32_t y = 0; y < f.height; ++y) {
    PutRows(t, v0 + y, u0, f.pixels + static_cast<size_t>(y) * f.stride, nullptr, f.width);
  }
}

void Double(const Target& t, const MovieFrame& f, int32_t u0, int32_t v0, bool smooth) {
  const int32_t w = f.width, n = 2 * w;
  std::vector<uint16_t> top(static_cast<size_t>(n)), bottom(static_cast<size_t>(n));
  for (int32_t y = 0; y < f.height; ++y) {
    const int32_t v = v0 + 2 * y;
    if (v + 1 < 0 || v >= t.vMax) continue;
    const uint16_t* row = f.pixels + static_cast<size_t>(y) * f.stride;
    if (!smooth) {
      for (int32_t x = 0; x < w; ++x) top[2 * x] = top[2 * x + 1] = row[x];
      PutRows(t, v, u0, top.data(), top.data(), n);
      continue;
    }
    const uint16_t* below = y + 1 < f.height ? row + f.stride : row;
    for (int32_t x = 0; x < w; ++x) {
      const int32_t r = x + 1 < w ? x + 1 : x;
      const uint16_t p = row[x], right = row[r], down = below[x], diag = below[r];
      top[2 * x] = p;
      top[2 * x + 1] = MovieAverage(p, right);
      bottom[2 * x] = MovieAverage(p, down);
      bottom[2 * x + 1] = MovieAverage4(p, right, down, diag);
    }
    PutRows(t, v, u0, top.data(), bottom.data(), n);
  }
}

}  // namespace

void ClearMoviePanel(const DisplayProperties& d) {
  if (d.address == nullptr) return;
  const Target t = PortraitTarget(d);
  const std::vector<uint16_t> black(static_cast<size_t>(std::max(0, t.uMax)), 0);
  for (int32_t v = 0; v < t.vMax; v += 2) {
    PutRows(t, v, 0, black.data(), v + 1 < t.vMax ? black.data() : nullptr, t.uMax);
  }
}

void DrawLandscapeFrame(const DisplayProperties& d, const MovieFrame& f, bool smooth) {
  if (d.address == nullptr || f.width <= 0 || f.height <= 0) return;
  const Target t = LandscapeTarget(d);
  const int32_t W = t.uMax, H = t.vMax;
  if (f.width >= 640) {
    if (W == 640) Copy(t, f, W / 2 - f.width / 2, H / 2 - f.height / 2);
  } else if (W >= 640) {
    Double(t, f, W / 2 - f.width, H / 2 - f.height, smooth);
  } else {
    Copy(t, f, W / 2 - f.width / 2, H / 2 - f.height / 2);
  }
}

void DrawPortraitFrame(const DisplayProperties& d, const MovieFrame& f, bool smooth) {
  if (d.address == nullptr || f.width <= 0 || f.height <= 0) return;
  const Target t = PortraitTarget(d);
  const int32_t W = d.height;  // the landscape screen's width
  if (f.height >= 640) {
    if (W == 640) Copy(t, f, 0, 0);
  } else if (W >= 640) {
    Double(t, f, 0, 0, smooth);
  } else {
    Copy(t, f, 0, 0);
  }
}

bool MovieDirectOutput(const DisplayProperties& d, uint32_t width, uint32_t height) {
  return d.address != nullptr && d.width == 480 && d.height == 640 && d.xStep == 2 &&
         d.yStep == 960 && width == 480 && height == 640;
}
