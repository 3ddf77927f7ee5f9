// Shrinking of the game's pictures to the handheld's screen: two passes (rows,
// then columns) with weights in 1/1024 of a source pixel, integer arithmetic
// only. The three scalers differ in how the magenta key colour (blue 255,
// green 0, red 255) and alpha take part.
#pragma once

#include <cstdint>

#include "converter/pipeline/raw_picture.h"

namespace ferrule {

// Output side for a source side at percentage s: s x side / 100, at least 1.
uint32_t ScaledSide(uint32_t side, uint32_t percent);

// A channel's value from its weighted sum and total weight:
// floor(acc * 1024 / total), at most 255.
uint8_t ScaledChannel(uint32_t acc, uint32_t total);

// 24-bit in, 24-bit out: key-colour pixels contribute nothing; a span with no
// other pixel stays key colour.
RawPicture ScaleKeyedAverage(const RawPicture& in, uint32_t percent);
// 24-bit in, 32-bit out: the row pass turns key coverage into alpha, so colour
// and alpha come out scaled by the covered fraction.
RawPicture ScaleKeyCoverage(const RawPicture& in, uint32_t percent);
// 32-bit in and out: key-colour pixels that are not opaque turn black first,
// then plain weighted averages of all four channels.
RawPicture ScaleWithAlpha(RawPicture in, uint32_t percent);

// Cuts the transparent columns shared by both sides of a 32-bit character
// sprite, keeping the width a multiple of 16; sets trim and the virtual size
// (trimmed width and height back at 100 %).
RawPicture TrimSprite(const RawPicture& in, uint32_t percent);

}  // namespace ferrule
