// Text rendered through the font engine: what the reader sees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/sjis_convert.h"
#include "player/platform/emulated_platform.h"
#include "player/platform/freetype_font_engine.h"
#include "player/text/font.h"

namespace {

FreeTypeFontEngine& Engine() {
  static FreeTypeFontEngine engine;
  return engine;
}

std::string Sjis(const char* utf8) {
  std::string out;
  EXPECT_TRUE(Utf8ToSjis(utf8, &out)) << utf8;
  return out;
}

// A line of cells laid out the way the message window does.
std::vector<GlyphCell> Line(const std::string& sjis, int32_t size, int32_t x, int32_t y,
                            uint32_t color) {
  std::vector<GlyphCell> cells;
  for (size_t i = 0; i < sjis.size();) {
    GlyphCell c;
    c.inUse = 1;
    c.drawState = 1;
    c.character = CellCharacter(sjis.c_str() + i);
    c.size = size;
    c.color = color;
    c.left = static_cast<int16_t>(x);
    c.top = static_cast<int16_t>(y);
    c.right = static_cast<int16_t>(x + size + 1);
    c.bottom = static_cast<int16_t>(y + size + 1);
    cells.push_back(c);
    i += (c.character >> 8) != 0 ? 2 : 1;
    x += size;
  }
  return cells;
}

void Dump(const char* name, const std::vector<uint16_t>& pixels, int32_t w, int32_t h) {
  if (const char* dir = std::getenv("VELVIN_DUMP_FRAMES")) {
    WriteRgb565Png(std::string(dir) + "/" + name + ".png", pixels.data(), w, h);
  }
}

TEST(FontRender, SampleLine) {
  const int32_t w = 320, h = 100;
  std::vector<uint16_t> back(w * h, 0x2945);
  Surface s{back.data(), w, w, h};
  MessageFont font(&Engine());
  GlyphBitmap bitmap;
  int32_t y = 4;
  for (int level = 0; level < 4; ++level) {
    auto cells = Line(Sjis("「春の桜が、咲いた。」Ag"), 22, 4, y, 0xFFFFFF);
    for (auto& c : cells) RenderCell(font, bitmap, s, c, level + 1, level >= 2);
    y += 24;
  }
  Dump("sample_line", back, w, h);
}

}  // namespace
