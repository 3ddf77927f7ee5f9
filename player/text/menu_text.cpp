/*
 * Draws menu text in a fixed-pitch default face straight into a 16-bit portrait frame turned a
 * quarter turn, either into a given buffer or at the display's address. The writer holds one font
 * at one height and rebuilds it when a call asks for another height. Each character is rasterised
 * into the writer's bitmap and copied pixel by pixel.
 */
#include <algorithm>
#include <cstring>

#include "common/sjis_string.h"
#include "player/text/font.h"

MenuTextWriter::MenuTextWriter(FontEngine& engine, const DisplayProperties& display)
    : engine_(engine), display_(display) {
  MakeFont(12);
}

MenuTextWriter::~MenuTextWriter() {
  if (font_ != 0) engine_.DeleteFont(font_);
}

void MenuTextWriter::MakeFont(int32_t height) {
  if (font_ != 0) engine_.DeleteFont(font_);
  height_ = height;
  FontDescription d;
  d.face = kDefaultFaceName;
  d.height = height;
  d.weight = 400;
  d.fixedPitch = true;
  font_ = engine_.CreateFont(d);
}

void DrawMenuText(MenuTextWriter& writer, uint16_t* destination, const char* text, int32_t x,
                  int32_t y, int32_t grey, int32_t pixelHeight) {
  if (!text) return;
  if (pixelHeight > 0 && pixelHeight != writer.height_) writer.MakeFont(pixelHeight);
  const auto g = static_cast<uint32_t>(std::clamp(grey, 0, 255));
  // The grey is packed 5-6-5 with the same level in each field; 255 gives 0xFFFF and 128 gives (16
  // << 11) | (32 << 5) | 16.
  const auto color = static_cast<uint16_t>(((g / 8) << 11) | ((g / 4) << 5) | (g / 8));
  const DisplayProperties& d = writer.display_;
  if (!destination && !d.address) return;
  const int32_t h = writer.height_;
  for (const char* p = text; *p != '\0';) {
    const bool wide = IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0';
    const uint16_t character = CellCharacter(p);
    p += wide ? 2 : 1;
    // Double-byte characters are as wide as the height, single bytes half that.
    const int32_t width = wide ? h : h / 2;
    std::memset(writer.bits_, 0, sizeof writer.bits_);
    if (writer.font_ != 0) {
      writer.engine_.DrawCharacter(writer.font_, character, writer.bits_,
                                   MenuTextWriter::kBytesPerRow, MenuTextWriter::kBitmapSize,
                                   MenuTextWriter::kBitmapSize);
    }
    const int32_t rows = std::min(h, MenuTextWriter::kBitmapSize);
    const int32_t cols = std::min(width, MenuTextWriter::kBitmapSize);
    for (int32_t i = 0; i < rows; ++i) {
      const uint8_t* row = writer.bits_ + i * MenuTextWriter::kBytesPerRow;
      const int32_t ly = y + i;
      if (ly < 0 || ly >= kPortraitWidth) continue;
      for (int32_t j = 0; j < cols; ++j) {
        if (!((row[j >> 3] >> (7 - (j & 7))) & 1)) continue;
        const int32_t lx = x + j;
        if (lx < 0 || lx >= kPortraitHeight) continue;
        // Landscape column lx becomes portrait row kPortraitHeight - 1 - lx and landscape row ly
        // the portrait column, so lx 0 lands on the last row.
        const int32_t portraitRow = kPortraitHeight - 1 - lx;
        if (destination) {
          destination[portraitRow * kPortraitWidth + ly] = color;
        } else if (portraitRow < d.height && ly < d.width) {
          uint8_t* at = d.address + static_cast<ptrdiff_t>(portraitRow) * d.yStep +
                        static_cast<ptrdiff_t>(ly) * d.xStep;
          std::memcpy(at, &color, sizeof color);
        }
      }
    }
    x += width;
  }
}
