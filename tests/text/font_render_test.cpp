// A page of text rendered through the font engine, checked against renders
// that were looked at (set VELVIN_DUMP_FRAMES to a folder to get the PNGs).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/sjis_convert.h"
#include "player/platform/emulated_platform.h"
#include "player/platform/freetype_font_engine.h"
#include "player/text/font.h"

namespace {

std::string Sjis(const char* utf8) {
  std::string out;
  EXPECT_TRUE(Utf8ToSjis(utf8, &out)) << utf8;
  return out;
}

// Cells of a line, one cell size apart.
void AddLine(std::vector<GlyphCell>* cells, const std::string& sjis, int32_t size, int32_t x,
             int32_t y, int32_t step, uint32_t color) {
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
    cells->push_back(c);
    i += (c.character >> 8) != 0 ? 2 : 1;
    x += step;
  }
}

uint64_t Fnv1a(const std::vector<uint16_t>& px) {
  uint64_t h = 1469598103934665603ull;
  for (uint16_t p : px) {
    h = (h ^ (p & 0xFF)) * 1099511628211ull;
    h = (h ^ (p >> 8)) * 1099511628211ull;
  }
  return h;
}

TEST(FontRender, PageAtLevelsZeroAndThreeWithShadowAndRuby) {
  // A name, three lines of 24 characters (the last "。" hanging as the
  // 25th) and ruby over two base characters, on a blue-grey gradient.
  std::vector<GlyphCell> page;
  AddLine(&page, Sjis("美咲千夏"), 22, 58, 10, 22, 0xF0FFD0);
  AddLine(&page, Sjis("桜の花びらが舞う坂道を、私はゆっくりと歩いていた。"), 22, 30, 56, 22, 0xFFFFFF);
  AddLine(&page, Sjis("「ねえ、明日も一緒に帰ろうよ」と彼女は笑って言う。"), 22, 30, 89, 22, 0xFFFFFF);
  AddLine(&page, Sjis("春の風が頬を撫でて、遠くで鐘の音が静かに響いた。"), 22, 30, 122, 22, 0xFFFFFF);
  AddLine(&page, Sjis("はな"), 11, 30 + 22 * 2, 45, 11, 0xFFFFFF);  // over "花"

  const int32_t w = 600, h = 150;
  struct Case {
    int32_t level;
    uint64_t checksum;
  } cases[] = {{0, 0x828233508cf9ac0full}, {3, 0xbd64e5080e94f627ull}};
  for (const Case& c : cases) {
    std::vector<uint16_t> back(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        back[static_cast<size_t>(y) * w + x] =
            static_cast<uint16_t>(((4 + y / 10) << 11) | ((10 + y / 6) << 5) | (12 + x / 40));
    FreeTypeFontEngine engine;
    MessageFont font(&engine);
    GlyphBitmap bitmap;
    std::vector<GlyphCell> cells = page;
    for (GlyphCell& cell : cells) RenderCell(font, bitmap, {back.data(), w, w, h}, cell, c.level + 1, true);
    if (const char* dir = std::getenv("VELVIN_DUMP_FRAMES")) {
      WriteRgb565Png(std::string(dir) + "/font_page_level" + std::to_string(c.level) + ".png",
                     back.data(), w, h);
    }
    EXPECT_EQ(Fnv1a(back), c.checksum) << "level " << c.level;
  }
}

}  // namespace
