// The builder's drawing surface: 8-bit red, green, blue and alpha per pixel,
// rows top to bottom. Pictures are drawn procedurally and then written in the
// PC game's formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

inline constexpr Rgba kMagenta{255, 0, 255, 255};  // the key of pictures without alpha
inline constexpr Rgba kClear{0, 0, 0, 0};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;

  Picture() = default;
  Picture(int w, int h, Rgba fill = {}) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  Rgba& at(int x, int y) { return pixels[size_t(y) * width + x]; }
  const Rgba& at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Drawing, clipped to the picture. Colours are written as given (no blending)
// except by DrawText, which blends its glyph coverage over what is there.
void FillRect(Picture* p, int x, int y, int w, int h, Rgba c);
void FrameRect(Picture* p, int x, int y, int w, int h, int thickness, Rgba c);
// Top-to-bottom blend between two colours.
void VerticalGradient(Picture* p, int x, int y, int w, int h, Rgba top, Rgba bottom);
void FillEllipse(Picture* p, int cx, int cy, int rx, int ry, Rgba c);
// Copies src onto dst at (x, y).
void Blit(Picture* dst, const Picture& src, int x, int y);

// Text in UTF-8 with the Japanese gothic font, its top-left corner at (x, y).
// Returns the width drawn; 0 when no font could be opened (the picture then
// carries no label but is otherwise complete).
int DrawText(Picture* p, int x, int y, int pixelSize, const std::string& utf8, Rgba c);
// The width the text would take.
int TextWidth(int pixelSize, const std::string& utf8);
// The coverage of text (0..255 per pixel), its DrawText corner at (pad, pad),
// with room around it for an outline or a shadow of up to pad pixels.
struct Mask {
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;
  uint8_t at(int x, int y) const { return coverage[size_t(y) * width + x]; }
};
Mask TextMask(int pixelSize, const std::string& utf8, int pad);
