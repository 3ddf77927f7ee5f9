// Writes a back buffer as an RGB PNG file, for looking at rendered frames
// (set VELVIN_DUMP_FRAMES to a folder to get them from the effect tests).
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Expands each 16-bit pixel, with 5 bits of red at the top, 6 of green and 5 of blue, to 8-bit
// RGB. It returns false if the file cannot be opened or libpng reports an error.
inline bool WriteFramePng(const std::string& path, const uint16_t* pixels, int32_t width,
                          int32_t height) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on an error, so the structs and file are released before returning
  // false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint16_t p = pixels[y * width + x];
      // For example, 0xF800 gives red 0xF8 and green and blue 0. The low bits of each channel stay
      // zero.
      row[x * 3 + 0] = static_cast<uint8_t>((p >> 8) & 0xF8);
      row[x * 3 + 1] = static_cast<uint8_t>((p >> 3) & 0xFC);
      row[x * 3 + 2] = static_cast<uint8_t>((p << 3) & 0xF8);
    }
    // Rows are written one at a time from a single reused buffer.
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return true;
}
