/*
 * Draw renders a character into one shared 1-bit cell and records its advance. Advance and Width
 * answer from that record, rendering once to fill it. DrawLine renders each character again and
 * copies the cell's set bits onto a canvas in one ink.
 */
#include "player/platform/text_painter.h"

#include <algorithm>

#include "player/platform/freetype_font_engine.h"

void Canvas::Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  for (int32_t row = std::max(y, 0); row < std::min(y + h, height); ++row) {
    for (int32_t col = std::max(x, 0); col < std::min(x + w, width); ++col) {
      pixels[static_cast<size_t>(row) * width + col] = colour;
    }
  }
}

TextPainter::TextPainter(FreeTypeFontEngine& fonts, FontId font, int32_t textHeight)
    : fonts_(fonts),
      font_(font),
      textHeight_(textHeight),
      cellWidth_(textHeight * 2),
      bytesPerRow_((textHeight * 2 + 7) / 8),
      cell_(static_cast<size_t>(bytesPerRow_) * textHeight) {}

int32_t TextPainter::Advance(char32_t c) {
  auto known = advances_.find(c);
  if (known != advances_.end()) return known->second;
  return Draw(c);
}

int32_t TextPainter::Width(const std::u32string& line) {
  int32_t width = 0;
  for (char32_t c : line) width += Advance(c);
  return width;
}

void TextPainter::DrawLine(const std::u32string& line, Canvas& canvas, int32_t x, int32_t y,
                           uint32_t ink) {
  for (char32_t c : line) {
    // The cell holds one glyph at a time, so each character is rendered anew even when its advance
    // is already known.
    const int32_t advance = Draw(c);
    for (int32_t row = 0; row < textHeight_; ++row) {
      for (int32_t col = 0; col < cellWidth_; ++col) {
        // Bits are read most significant first: column 10 is bit 0x80 >> 2 of the row's byte 1.
        if ((cell_[static_cast<size_t>(row) * bytesPerRow_ + col / 8] & (0x80 >> (col % 8))) == 0)
          continue;
        const int32_t px = x + col, py = y + row;
        if (px >= 0 && px < canvas.width && py >= 0 && py < canvas.height) {
          canvas.pixels[static_cast<size_t>(py) * canvas.width + px] = ink;
        }
      }
    }
    x += advance;
  }
}

int32_t TextPainter::Draw(char32_t c) {
  // Cleared first, so no bit of the previous glyph is left for DrawLine to copy.
  std::fill(cell_.begin(), cell_.end(), 0);
  int32_t advance = 0;
  if (c != U'\t') {
    advance = fonts_.DrawCodePoint(font_, c, cell_.data(), bytesPerRow_, cellWidth_, textHeight_);
  }
  // A character no face has takes the room of half a cell.
  if (advance < 0) advance = textHeight_ / 2;
  advances_[c] = advance;
  return advance;
}
