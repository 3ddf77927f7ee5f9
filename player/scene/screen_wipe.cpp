/*
 * Builds, moves and draws the two screen wipes that stand in for the captured front layer.
 * MakeSoftWipe fills a per-pixel threshold mask, and DrawSoftWipe compares it with the elapsed
 * time. MakeShatterWipe cuts the target into blocks, each with a random velocity and, for kind 2,
 * a start delay. On each frame the caller moves the blocks with AdvanceScreenWipe, draws with
 * DrawScreenWipe at the same frame time, and ends the wipe when ScreenWipeOver says so. Times are
 * unsigned milliseconds, and elapsed time is taken by unsigned subtraction, so it stays correct
 * when the clock wraps.
 */
#include "player/scene/screen_wipe.h"

#include <algorithm>
#include <cstring>

#include "common/geometry.h"
#include "player/imaging/pixel_ops.h"
#include "player/imaging/screen_units.h"

namespace {

// Blocks are 32 x 32 virtual pixels; the mask holds 25 frames per block.
constexpr int32_t kBlockVirtualSize = 32;
// The outline frame index k runs from 0 to 24 over a block's duration; at k = 25 the block is
// gone.
constexpr int32_t kMaskFrames = 25;

}  // namespace

ScreenWipe MakeSoftWipe(int32_t width, int32_t height, int32_t subCode, uint32_t durationMs,
                        uint32_t now) {
  ScreenWipe w;
  // Both sizes are clamped to at least 1, so the divisions in the mask loop never divide by zero;
  // the mask has exactly the target's size.
  w.width = w.maskWidth = std::max(width, 1);
  w.height = w.maskHeight = std::max(height, 1);
  w.mode = kWipeSoft;
  w.duration = durationMs;
  w.start = now;
  w.mask.resize(static_cast<size_t>(w.maskWidth) * static_cast<size_t>(w.maskHeight));
  // Lower mask values are uncovered earlier. With sub-code 2 on 800 x 600, pixel (400, 300) gets
  // 64 + 64 = 128. With any other sub-code, x = 400 gets 400 * 256 / 800 = 128.
  for (int32_t y = 0; y < w.maskHeight; ++y) {
    uint8_t* row = w.mask.data() + static_cast<size_t>(y) * static_cast<size_t>(w.maskWidth);
    for (int32_t x = 0; x < w.maskWidth; ++x) {
      // Values stay below 256: x < width, y < height.
      row[x] = static_cast<uint8_t>(subCode == 2 ? x * 128 / w.maskWidth + y * 128 / w.maskHeight
                                                 : x * 256 / w.maskWidth);
    }
  }
  return w;
}

ScreenWipe MakeShatterWipe(int32_t width, int32_t height, int32_t kind, std::vector<uint8_t> mask,
                           int32_t maskWidth, int32_t maskHeight, uint32_t durationMs, uint32_t now,
                           std::minstd_rand& random) {
  ScreenWipe w;
  w.width = width;
  w.height = height;
  w.mask = std::move(mask);
  w.maskWidth = maskWidth;
  w.maskHeight = maskHeight;
  // A negative claimed size counts as 0 in this check, and DrawShatter draws nothing unless both
  // mask sizes are positive.
  if (w.mask.size() < static_cast<size_t>(std::max(maskWidth, 0)) * std::max(maskHeight, 0)) {
    w.maskWidth = w.maskHeight = 0;  // a mask shorter than it claims is no mask
  }
  w.mode = kind == 1 ? kWipeShatter1 : kWipeShatter2;
  w.duration = durationMs;
  w.start = now;
  const int32_t bw = ToTargetX(kBlockVirtualSize), bh = ToTargetY(kBlockVirtualSize);
  w.columns = (width + bw - 1) / bw;
  w.rows = (height + bh - 1) / bh;
  // Kind 2 delays stay below 2000, because i + j is at most columns + rows - 2. ScreenWipeOver
  // adds this to the duration, so the last block to start still gets its full time.
  w.largestDelay = kind == 1 ? 0 : 2000;
  w.blocks.reserve(static_cast<size_t>(w.columns) * static_cast<size_t>(w.rows));
  for (int32_t i = 0; i < w.rows; ++i) {
    for (int32_t j = 0; j < w.columns; ++j) {
      ShatterBlock b;
      b.srcX = j * bw;
      b.srcY = i * bh;
      // Current positions keep 10 fraction bits, so 1024 units make one pixel.
      b.curX = b.srcX << 10;
      b.curY = b.srcY << 10;
      b.width = std::min(bw, width - b.srcX);
      b.height = std::min(bh, height - b.srcY);
      int32_t angle, radius;
      if (kind == 1) {
        // Odd columns leave to the left (150-210 degrees), even ones to the
        // right (330-30 degrees); 6 to 8 pixels per frame.
        const int32_t r = static_cast<int32_t>(random() % 6000);
        // Angles are in hundredths of a degree. For even columns, r below 3000 maps to 33000-35999
        // and the rest to 0-2999. Radius runs 6000 to 8016 in steps of 32.
        angle = (j & 1) ? 15000 + r : (r < 3000 ? 33000 + r : r - 3000);
        radius = static_cast<int32_t>(random() % 64) * 32 + 6000;
        b.delay = 0;
      } else {
        // The delay grows along the diagonal. With 25 columns and 19 rows, block (0, 0) starts at
        // 0 ms and block (18, 24) at 2000 * 42 / 44 = 1909 ms.
        b.delay = static_cast<uint32_t>(2000 * (i + j) / (w.columns + w.rows));
        angle = 12000 + static_cast<int32_t>(random() % 6000);
        radius = (static_cast<int32_t>(random() % 64) + 128) * 16;
      }
      PolarToXY100(angle, radius, &b.velX, &b.velY);
      w.blocks.push_back(b);
    }
  }
  return w;
}

// A soft wipe ends at duration. A shatter ends at largestDelay + duration.
bool ScreenWipeOver(const ScreenWipe& wipe, uint32_t now) {
  const uint32_t elapsed = now - wipe.start;
  const uint32_t end = wipe.mode == kWipeSoft ? wipe.duration : wipe.largestDelay + wipe.duration;
  return elapsed >= end;
}

// The soft wipe only depends on time, so it has nothing to move. The lastMove guard makes repeated
// calls with the same frame time move blocks once. The first call always moves, even when now
// equals the initial lastMove of 0. Blocks still inside their delay stay at home.
void AdvanceScreenWipe(ScreenWipe& wipe, uint32_t now) {
  if (wipe.mode == kWipeSoft) return;
  if (wipe.moved && wipe.lastMove == now) return;
  wipe.moved = true;
  wipe.lastMove = now;
  const uint32_t elapsed = now - wipe.start;
  for (auto& b : wipe.blocks) {
    if (elapsed < b.delay) continue;
    b.curX += b.velX;
    b.curY += b.velY;
  }
}

namespace {

// d rises from 0 to 512 over the duration, and each pixel uses f = d - mask value. With f <= 0 the
// old picture is kept. With 0 < f < 256 the two are blended with weight f >> 2 (0..63). With f >=
// 256 the new scene is left alone. For example, with a 1000 ms duration at 500 ms, d = 256, so
// mask 128 blends at weight 32 and mask 0 shows the new scene.
void DrawSoftWipe(const ScreenWipe& wipe, const Image& captured, const Surface& dst,
                  const PixelRect& clip, uint32_t now) {
  const PixelRect area = Intersect(Intersect(clip, dst.Bounds()),
                                   {0, 0, std::min<int32_t>(wipe.maskWidth, captured.width),
                                    std::min<int32_t>(wipe.maskHeight, captured.height)});
  if (area.IsEmpty() || wipe.duration == 0) return;
  // The product is taken in 64 bits, so elapsed * 512 cannot overflow.
  const int32_t d = static_cast<int32_t>(uint64_t{now - wipe.start} * 512 / wipe.duration);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    uint16_t* out = dst.Row(y);
    const uint16_t* old = captured.pixels + static_cast<size_t>(y) * captured.width;
    const uint8_t* m =
        wipe.mask.data() + static_cast<size_t>(y) * static_cast<size_t>(wipe.maskWidth);
    for (int32_t x = area.left; x < area.right; ++x) {
      const int32_t f = d - m[x];
      if (f <= 0) {
        out[x] = old[x];
      } else if (f < 256) {
        out[x] = Blend6(old[x], out[x], static_cast<uint32_t>(f) >> 2);
      }
    }
  }
}

// Copies the captured block at home (hx, hy) of size w x h to (x, y), where
// mask (if any) is nonzero; clipped to clip.
void DrawBlock(const Image& captured, const Surface& dst, const PixelRect& clip,
               const ShatterBlock& b, int32_t x, int32_t y, const uint8_t* mask, int32_t maskStride,
               int32_t maskW, int32_t maskH) {
  // Positions are relative to the block's current place. Source pixels outside the captured
  // picture are skipped. The mask is read at the block-relative offset, limited to maskW columns
  // so it cannot run into the next row.
  const PixelRect to = Intersect(Intersect(clip, dst.Bounds()), {x, y, x + b.width, y + b.height});
  for (int32_t ty = to.top; ty < to.bottom; ++ty) {
    const int32_t by = ty - y;
    const int32_t sy = b.srcY + by;
    if (sy < 0 || sy >= static_cast<int32_t>(captured.height)) continue;
    uint16_t* out = dst.Row(ty);
    for (int32_t tx = to.left; tx < to.right; ++tx) {
      const int32_t bx = tx - x;
      const int32_t sx = b.srcX + bx;
      if (sx < 0 || sx >= static_cast<int32_t>(captured.width)) continue;
      if (mask != nullptr) {
        if (bx >= maskW || by >= maskH || mask[by * maskStride + bx] == 0) continue;
      }
      out[tx] = captured.pixels[static_cast<size_t>(sy) * captured.width + static_cast<size_t>(sx)];
    }
  }
}

// Without a usable mask nothing is drawn, so every block vanishes at once. A block waiting out its
// delay is drawn unmasked at its home place.
void DrawShatter(const ScreenWipe& wipe, const Image& captured, const Surface& dst,
                 const PixelRect& clip, uint32_t now) {
  if (wipe.maskWidth <= 0 || wipe.maskHeight <= 0 || wipe.duration == 0) return;
  const uint32_t elapsed = now - wipe.start;
  for (const auto& b : wipe.blocks) {
    if (elapsed < b.delay) {
      DrawBlock(captured, dst, clip, b, b.srcX, b.srcY, nullptr, 0, 0, 0);
      continue;
    }
    // For example, with a 1000 ms duration, 420 ms after a block's delay gives k = 420 * 25 / 1000
    // = 10.
    const uint32_t k = (elapsed - b.delay) * uint64_t{kMaskFrames} / wipe.duration;
    if (k >= kMaskFrames) continue;
    // Frame k of the outline sits at column k x 25 of the mask; rows are the
    // mask's own rows. Parts of a frame beyond the mask count as empty.
    const int32_t frameX = static_cast<int32_t>(k) * ToTargetX(kBlockVirtualSize);
    if (frameX >= wipe.maskWidth) continue;
    // The fixed-point place is shifted down to whole pixels. The mask pointer starts at the
    // frame's column, and the remaining width bounds reads within the row.
    DrawBlock(captured, dst, clip, b, b.curX >> 10, b.curY >> 10, wipe.mask.data() + frameX,
              wipe.maskWidth, wipe.maskWidth - frameX, wipe.maskHeight);
  }
}

}  // namespace

void DrawScreenWipe(const ScreenWipe& wipe, const Image& captured, const Surface& dst,
                    const PixelRect& clip, uint32_t now) {
  // A picture without pixels draws nothing, so the new scene behind it shows as it is.
  if (captured.pixels == nullptr || dst.pixels == nullptr) return;
  if (wipe.mode == kWipeSoft) {
    DrawSoftWipe(wipe, captured, dst, clip, now);
  } else {
    DrawShatter(wipe, captured, dst, clip, now);
  }
}
