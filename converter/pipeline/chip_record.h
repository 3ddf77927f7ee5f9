// The converter's built-in chip picture: a 128 x 128 picture of eight colours
// that goes into the graphics pack first, without scaling, as a raw record.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kChipSize = 128;
constexpr int kChipColours = 8;

struct ChipPicture {
  uint8_t index[kChipSize * kChipSize];  // palette index per pixel, rows top to bottom
  uint8_t palette[kChipColours][3];      // blue, green, red; entry 0 is the key colour
};

// The picture built in for a target screen width: 640 (the round token of the
// 640 x 480 pack) or anything else (the square tile of the 320 x 240 pack).
const ChipPicture& BuiltInChipPicture(int targetWidth);

// The record: "ZBP1", type 13, 128 x 128, virtual size 128 x 128, no trim,
// each pixel the RGB565 value of its palette colour (the key becomes 0xF81F).
std::vector<uint8_t> MakeChipRecord(const ChipPicture& picture);
