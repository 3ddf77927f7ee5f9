// Lines of text drawn with the player's own fonts into a 32-bit picture, for
// what the desktop draws itself (the message box, the notices over the game's
// picture). One character cell at a time through the font engine, whatever
// the language; each character's advance is remembered.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "player/platform/font_engine.h"

class FreeTypeFontEngine;

// A picture of 0xAARRGGBB pixels, rows top to bottom.
struct Canvas {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;

  Canvas() = default;
  Canvas(int32_t w, int32_t h, uint32_t colour)
      : width(w), height(h), pixels(static_cast<size_t>(w) * h, colour) {}
  // Fills the part of the rectangle that lies on the canvas.
  void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
};

class TextPainter {
 public:
  // The font's character cell is textHeight pixels high.
  TextPainter(FreeTypeFontEngine& fonts, FontId font, int32_t textHeight);

  int32_t Advance(char32_t c);
  int32_t Width(const std::u32string& line);
  // Draws a line in ink with its cell's top-left corner at (x, y); what falls
  // off the canvas is cut.
  void DrawLine(const std::u32string& line, Canvas& canvas, int32_t x, int32_t y, uint32_t ink);

 private:
  // Draws one character into the cell; returns its advance.
  int32_t Draw(char32_t c);

  FreeTypeFontEngine& fonts_;
  FontId font_;
  int32_t textHeight_;
  // Wide enough for any glyph of the cell's height, italics included.
  int32_t cellWidth_;
  int32_t bytesPerRow_;
  std::vector<uint8_t> cell_;
  std::unordered_map<char32_t, int32_t> advances_;
};
