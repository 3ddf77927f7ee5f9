// The converter's side of image records: the compact form (a compact JPEG
// payload, with an LZSS alpha plane for 32-bit pictures) for pictures of at
// least 8 x 8 pixels, the raw RGB565 form for smaller ones.
#pragma once

#include <cstdint>
#include <vector>

#include "common/jbp_encoder.h"

// JPEG quality of the dialog's image quality choice: 1 -> 100, 2 -> 90,
// 3 -> 80, 4 -> 90. Any other value is taken as the default choice, 90.
int JpegQualityForType(int qualityType);

// The record for a scaled picture. Empty when the picture is empty, has
// another depth than 24 or 32 bits, or is too large for the payload's 16-bit
// sizes.
std::vector<uint8_t> MakeImageRecord(const PictureView& pic, int qualityType, int16_t trim,
                                     int16_t virtualWidth, int16_t virtualHeight);
