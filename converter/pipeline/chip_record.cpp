#include "converter/pipeline/chip_record.h"

#include <cstring>

#include "common/image_record.h"

namespace {

enum Colour : uint8_t { kKey, kBlack, kWhite, kNavy, kSky, kGold, kCrimson, kGrey };

constexpr uint8_t kPalette[kChipColours][3] = {
    {255, 0, 255},    // key (magenta): transparent
    {0, 0, 0},        // black
    {255, 255, 255},  // white
    {96, 32, 16},     // navy
    {240, 200, 120},  // sky
    {40, 190, 240},   // gold
    {40, 30, 200},    // crimson
    {128, 128, 128},  // grey
};

// A round token: black rim, gold ring, navy face, a white four-pointed star
// with a sky halo; transparent outside the circle.
ChipPicture MakeToken() {
  ChipPicture p{};
  std::memcpy(p.palette, kPalette, sizeof(kPalette));
  for (int y = 0; y < kChipSize; ++y) {
    for (int x = 0; x < kChipSize; ++x) {
      // Twice the offset from the centre (63.5, 63.5), to stay in integers.
      int dx = 2 * x - 127, dy = 2 * y - 127;
      int d2 = dx * dx + dy * dy;  // (2r)^2
      int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
      uint8_t c;
      if (d2 > 124 * 124) {
        c = kKey;
      } else if (d2 > 118 * 118) {
        c = kBlack;
      } else if (d2 > 100 * 100) {
        c = kGold;
      } else if (ax * ay <= 24 * 24 && ax + ay <= 110) {
        c = kWhite;  // the star's four points
      } else if (d2 < 40 * 40) {
        c = kSky;
      } else {
        c = kNavy;
      }
      p.index[y * kChipSize + x] = c;
    }
  }
  return p;
}

// A square tile with cut corners: white border, grey face with crimson
// diagonal stripes, a black frame inside the border.
ChipPicture MakeTile() {
  ChipPicture p{};
  std::memcpy(p.palette, kPalette, sizeof(kPalette));
  for (int y = 0; y < kChipSize; ++y) {
    for (int x = 0; x < kChipSize; ++x) {
      int ex = x < kChipSize - 1 - x ? x : kChipSize - 1 - x;  // distance to the nearest edge
      int ey = y < kChipSize - 1 - y ? y : kChipSize - 1 - y;
      int edge = ex < ey ? ex : ey;
      uint8_t c;
      if (ex + ey < 12) {
        c = kKey;  // cut corner
      } else if (edge < 6) {
        c = kWhite;
      } else if (edge < 9) {
        c = kBlack;
      } else if ((x + y) % 24 < 8) {
        c = kCrimson;
      } else {
        c = kGrey;
      }
      p.index[y * kChipSize + x] = c;
    }
  }
  return p;
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

const ChipPicture& BuiltInChipPicture(int targetWidth) {
  static const ChipPicture token = MakeToken();
  static const ChipPicture tile = MakeTile();
  return targetWidth == 640 ? token : tile;
}

std::vector<uint8_t> MakeChipRecord(const ChipPicture& picture) {
  std::vector<uint8_t> out(kImageRecordHeaderSize + kChipSize * kChipSize * 2, 0);
  uint8_t* h = out.data();
  std::memcpy(h, "ZBP1", 4);
  PutU32(h + 4, kRecordRgb565);
  PutU32(h + 8, kChipSize);
  PutU32(h + 12, kChipSize);
  PutU32(h + 16, kImageRecordHeaderSize);
  h[20] = kChipSize;  // virtual width 128
  h[22] = kChipSize;  // virtual height 128
  uint8_t* px = h + kImageRecordHeaderSize;
  for (int i = 0; i < kChipSize * kChipSize; ++i) {
    const uint8_t* bgr = picture.palette[picture.index[i] & (kChipColours - 1)];
    uint16_t c = static_cast<uint16_t>((bgr[2] >> 3) << 11 | (bgr[1] >> 2) << 5 | (bgr[0] >> 3));
    px[2 * i] = static_cast<uint8_t>(c);
    px[2 * i + 1] = static_cast<uint8_t>(c >> 8);
  }
  return out;
}
