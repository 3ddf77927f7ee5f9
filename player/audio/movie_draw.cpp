#include "player/audio/movie_draw.h"

#include <algorithm>
#include <bit>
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
  if (t.uStep == -2) {
    // The row runs backwards through memory: written from its far end.
    uint8_t* at = row + static_cast<ptrdiff_t>(u0 + last - 1) * -2;
    for (int k = 0; k < 2; ++k) {
      const uint16_t* src = k == 0 ? a : b;
      if (!(k == 0 ? aIn : bIn)) continue;
      uint16_t* d = reinterpret_cast<uint16_t*>(at + k * t.vStep);
      for (int32_t i = last; i-- > first;) *d++ = src[i];
    }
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

// A target whose rows run across memory while its columns are neighbours
// (a landscape frame on a portrait panel, or the other way round) is drawn
// as its mirror image across the diagonal: the frame transposed onto the
// target with u and v exchanged, so that every output row is written in one
// run. The interpolated block is symmetric in its right and lower neighbours,
// so the doubled result is the same.
bool Crosswise(const Target& t) {
  return (t.vStep == 2 || t.vStep == -2) && t.uStep != 2 && t.uStep != -2;
}

Target Exchanged(const Target& t) {
  Target x;
  x.base = t.base;
  x.uStep = t.vStep;
  x.vStep = t.uStep;
  x.uMax = t.vMax;
  x.vMax = t.uMax;
  return x;
}

MovieFrame Transposed(const MovieFrame& f, std::vector<uint16_t>* scratch) {
  const size_t w = static_cast<size_t>(f.width), h = static_cast<size_t>(f.height);
  scratch->resize(w * h);
  uint16_t* out = scratch->data();
  // In 16 x 16 tiles, so that reads and writes both stay in a few lines.
  constexpr size_t kTile = 16;
  for (size_t y0 = 0; y0 < h; y0 += kTile) {
    const size_t y1 = std::min(h, y0 + kTile);
    for (size_t x0 = 0; x0 < w; x0 += kTile) {
      const size_t x1 = std::min(w, x0 + kTile);
      for (size_t y = y0; y < y1; ++y) {
        const uint16_t* row = f.pixels + y * f.stride;
        for (size_t x = x0; x < x1; ++x) out[x * h + y] = row[x];
      }
    }
  }
  MovieFrame t;
  t.pixels = out;
  t.stride = h;
  t.width = f.height;
  t.height = f.width;
  return t;
}

void Copy(const Target& t, const MovieFrame& f, int32_t u0, int32_t v0) {
  if (Crosswise(t)) {
    static thread_local std::vector<uint16_t> scratch;
    const MovieFrame across = Transposed(f, &scratch);
    return Copy(Exchanged(t), across, v0, u0);
  }
  for (int32_t y = 0; y < f.height; ++y) {
    PutRows(t, v0 + y, u0, f.pixels + static_cast<size_t>(y) * f.stride, nullptr, f.width);
  }
}

// The interpolated 2 x 2 blocks of the first count pixels of a row whose
// right neighbours all exist, each half-row pair stored as one 32-bit word
// (low half first in memory), which the compiler turns into vector code.
static_assert(std::endian::native == std::endian::little, "pairs are stored low half first");

void SmoothBlocks(const uint16_t* row, const uint16_t* below, int32_t count, uint16_t* top,
                  uint16_t* bottom) {
  for (int32_t x = 0; x < count; ++x) {
    const uint32_t p = row[x], r = row[x + 1], d = below[x], e = below[x + 1];
    const uint32_t pr = (p & r & 0x0821) | (((p & 0xF7DE) + (r & 0xF7DE)) >> 1);
    const uint32_t pd = (p & d & 0x0821) | (((p & 0xF7DE) + (d & 0xF7DE)) >> 1);
    const uint32_t all = (p & r & d & e & 0x1863) |
                         (((p & 0xE79C) + (r & 0xE79C) + (d & 0xE79C) + (e & 0xE79C)) >> 2);
    const uint32_t upper = p | pr << 16, lower = pd | all << 16;
    std::memcpy(top + 2 * x, &upper, 4);
    std::memcpy(bottom + 2 * x, &lower, 4);
  }
}

void Double(const Target& t, const MovieFrame& f, int32_t u0, int32_t v0, bool smooth) {
  if (Crosswise(t)) {
    static thread_local std::vector<uint16_t> scratch;
    const MovieFrame across = Transposed(f, &scratch);
    return Double(Exchanged(t), across, v0, u0, smooth);
  }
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
    SmoothBlocks(row, below, w - 1, top.data(), bottom.data());
    // The last column repeats its pixel for its right neighbour.
    const uint16_t p = row[w - 1], down = below[w - 1];
    top[n - 2] = top[n - 1] = p;
    bottom[n - 2] = MovieAverage(p, down);
    bottom[n - 1] = MovieAverage4(p, p, down, down);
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
