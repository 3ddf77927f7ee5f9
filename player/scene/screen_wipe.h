// The screen wipe: draws in place of the captured front layer while a soft
// wipe or a shatter runs. The captured (old) picture is uncovered along a
// mask, or cut into blocks that fly off, over the new scene that composition
// has already drawn behind it.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "common/image.h"
#include "player/imaging/pixel_rect.h"

enum WipeMode : int32_t {
  kWipeSoft = 1,
  kWipeShatter1 = 11,
  kWipeShatter2 = 12,
};

struct ShatterBlock {
  int32_t srcX = 0;  // home place, target pixels
  int32_t srcY = 0;
  int32_t curX = 0;  // current place, 10-bit fixed point
  int32_t curY = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t velX = 0;  // 10-bit fixed point per frame
  int32_t velY = 0;
  uint32_t delay = 0;  // ms before the block starts to move
};

struct ScreenWipe {
  int32_t width = 0;  // the target
  int32_t height = 0;
  std::vector<uint8_t> mask;
  int32_t maskWidth = 0;
  int32_t maskHeight = 0;
  uint32_t duration = 0;
  uint32_t start = 0;
  int32_t mode = kWipeSoft;
  int32_t columns = 0;
  int32_t rows = 0;
  std::vector<ShatterBlock> blocks;
  uint32_t largestDelay = 0;
  bool moved = false;     // blocks have moved at least once
  uint32_t lastMove = 0;  // frame time of the last move
};

// Soft wipe of the target size: sub-code 2 sweeps diagonally from the
// top-left corner; sub-code 1, and any other, from left to right.
ScreenWipe MakeSoftWipe(int32_t width, int32_t height, int32_t subCode, uint32_t durationMs,
                        uint32_t now);
// Shatter of kind 1 (all blocks at once, alternate columns to opposite sides)
// or 2 (a diagonal sweep from the top-left). The mask holds 25 frames of a
// block's outline side by side.
ScreenWipe MakeShatterWipe(int32_t width, int32_t height, int32_t kind, std::vector<uint8_t> mask,
                           int32_t maskWidth, int32_t maskHeight, uint32_t durationMs, uint32_t now,
                           std::minstd_rand& random);
// True once the wipe has run its time.
bool ScreenWipeOver(const ScreenWipe& wipe, uint32_t now);
// Moves the started shatter blocks by their velocity; once per frame time.
void AdvanceScreenWipe(ScreenWipe& wipe, uint32_t now);
// Draws the wipe's part inside clip: captured is the old picture.
void DrawScreenWipe(const ScreenWipe& wipe, const Image& captured, const Surface& dst,
                    const PixelRect& clip, uint32_t now);
