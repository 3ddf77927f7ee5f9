// Writer of the compact JPEG payload ("JBP1"). The picture is encoded as a
// baseline 4:2:0 JPEG by libjpeg, whose quantisation tables and quantised
// coefficients are then re-coded with the payload's own entropy code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A picture in the converter's working form: rows top to bottom without
// padding, each pixel blue, green, red (24 bits) or blue, green, red, alpha
// (32 bits).
struct PictureView {
  const uint8_t* pixels = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  int bitsPerPixel = 24;  // 24 or 32
};

// The quantised coefficients of a picture, as the payload carries them.
struct JbpCoefficients {
  uint32_t width = 0;
  uint32_t height = 0;
  int quality = 0;
  uint8_t quant[2][64] = {};  // luminance, chrominance; natural order
  // Six blocks per 16 x 16 macroblock (four luminance, Cb, Cr), macroblocks in
  // row-major order; 64 values per block in natural order.
  std::vector<int16_t> blocks;
};

// One AC symbol and the coefficient bits that follow it (bitCount 0 for none).
struct JbpAcToken {
  uint8_t symbol;
  uint8_t bitCount;
  uint16_t bits;
  bool operator==(const JbpAcToken&) const = default;
};

// Size category of a value: 0 for 0, else the bit count of |v|, at most 15.
int JbpCategory(int v);

// The AC symbols of one block (natural order), with the zero-run rule: runs
// over 30 as 255 per 30 zeros, runs of 15 to 30 as 240 + (run - 15) followed
// by the plain size symbol, an end symbol 0 only when the block ends in zeros.
void JbpAcTokens(const int16_t* block, std::vector<JbpAcToken>* out);

// Codes coefficients as a payload. Empty when the picture is larger than the
// payload's 16-bit sizes or the block count does not match the size.
std::vector<uint8_t> JbpEncodeCoefficients(const JbpCoefficients& c);

// Encodes the picture with libjpeg at the given quality (1-100) and reads back
// its coefficients. False when libjpeg fails or the picture is empty.
bool JbpJpegCoefficients(const PictureView& pic, int quality, JbpCoefficients* out);

// The whole writer: JbpJpegCoefficients then JbpEncodeCoefficients. Empty on
// failure.
std::vector<uint8_t> MakeJbp1(const PictureView& pic, int quality);
