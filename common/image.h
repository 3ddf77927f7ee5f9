// A picture held in memory in the back buffer's colour format (RGB565), with
// an optional 8-bit alpha plane. Image slots own one each.
#pragma once

#include <cstdint>
#include <memory>

enum ImageFormat : int32_t {
  kImageRgb565 = 16,       // colour only
  kImageRgb565Alpha = 24,  // colour plus a separate alpha plane
  kImageEmpty = 32,        // no pixels
};

struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t virtualWidth = 0;  // size on the 800 x 600 virtual screen
  int32_t virtualHeight = 0;
  // The member name it was loaded under, only while its pixels are still
  // that member's: Allocate and whatever draws into a loaded picture empty
  // it (MarkChanged), so a picture with a name may stand in for decoding that
  // member again.
  char name[64] = {};
  // How far the member's picture was trimmed from the left and the top.
  int16_t trimX = 0, trimY = 0;
  int32_t format = kImageEmpty;
  uint16_t* pixels = nullptr;  // width x height values, rows top to bottom
  uint8_t* alpha = nullptr;    // width x height bytes when format is 24
  // The storage behind pixels and alpha; pixels and alpha point into it.
  std::unique_ptr<uint8_t[]> storage;

  // Allocates zeroed storage for the given size and format (16 or 24).
  // Returns false (leaving the image empty) when the size is absurd.
  bool Allocate(uint32_t w, uint32_t h, int32_t fmt);
  void Clear();
  bool HasPixels() const { return pixels != nullptr; }
  void MarkChanged() { name[0] = '\0'; }
};
