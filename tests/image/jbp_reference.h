// A slow decode of coefficients to RGB565, written from the payload's
// definition, and random coefficient sets that exercise the entropy code.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "common/jbp_decoder.h"
#include "common/jbp_encoder.h"

namespace jbptest {

inline uint8_t Clamp8(int v) {
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Decodes coefficients the slow way: the block transform, then the colour
// formula with each product shifted on its own, clamped and packed.
inline std::vector<uint16_t> ReferenceDecode(const JbpCoefficients& c) {
  const uint32_t pw = (c.width + 15) & ~15u, ph = (c.height + 15) & ~15u;
  std::vector<uint16_t> out(static_cast<size_t>(pw) * ph);
  auto mul = [](int v, int k) { return static_cast<int>((static_cast<int64_t>(v) * k) >> 16); };
  size_t mb = 0;
  for (uint32_t my = 0; my < ph / 16; ++my) {
    for (uint32_t mx = 0; mx < pw / 16; ++mx, ++mb) {
      int16_t s[6][64];
      for (int b = 0; b < 6; ++b) {
        JbpInverseTransform(&c.blocks[(mb * 6 + b) * 64], c.quant[b < 4 ? 0 : 1], s[b]);
      }
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
          int yv = s[(y / 8) * 2 + x / 8][(y % 8) * 8 + x % 8];
          int cb = s[4][(y / 2) * 8 + x / 2], cr = s[5][(y / 2) * 8 + x / 2];
          uint8_t r = Clamp8(yv + 128 + mul(cr, 91881));
          uint8_t g = Clamp8(yv + 128 - (mul(cb, 22553) + mul(cr, 46801)));
          uint8_t bl = Clamp8(yv + 128 + mul(cb, 116129));
          out[(my * 16 + y) * pw + mx * 16 + x] =
              static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (bl >> 3));
        }
      }
    }
  }
  return out;
}

// Random coefficients exercising long zero runs, big values, large DC steps
// across components and blocks that end on position 63.
inline JbpCoefficients RandomCoefficients(uint32_t w, uint32_t h, uint32_t seed) {
  std::mt19937 rng(seed);
  JbpCoefficients c;
  c.width = w;
  c.height = h;
  c.quality = 90;
  for (int t = 0; t < 2; ++t) {
    for (int i = 0; i < 64; ++i) c.quant[t][i] = static_cast<uint8_t>(1 + rng() % 12);
  }
  size_t blocks = static_cast<size_t>((w + 15) / 16) * ((h + 15) / 16) * 6;
  c.blocks.assign(blocks * 64, 0);
  for (size_t b = 0; b < blocks; ++b) {
    int16_t* blk = &c.blocks[b * 64];
    blk[0] = static_cast<int16_t>(static_cast<int>(rng() % 201) - 100);
    int kind = static_cast<int>(rng() % 4);
    int terms = kind == 0 ? 0 : static_cast<int>(rng() % (kind == 3 ? 60 : 6));
    for (int t = 0; t < terms; ++t) {
      int pos = 1 + static_cast<int>(rng() % 63);
      blk[kJbpZigzag[pos]] = static_cast<int16_t>(static_cast<int>(rng() % 61) - 30);
    }
    if (rng() % 8 == 0) blk[63] = static_cast<int16_t>(1 + rng() % 500);
  }
  return c;
}

}  // namespace jbptest
