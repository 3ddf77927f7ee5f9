/*
 * Clipped drawing primitives and FreeType text for the builder's pictures. Shapes clip to the
 * picture and store their colour directly. All text goes through one face, opened on first use and
 * kept for the run. RenderText either only measures (no plot) or lays out glyphs and feeds each
 * covered pixel to a callback. The three public text calls each hold one mutex for the whole call,
 * because the face and its pixel size are shared state.
 */
#include "tools/samplegame/picture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>

namespace {

// Tried in order, after the SAMPLEGAME_FONT path.
constexpr const char* kFontPaths[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
};

// One face for the whole run; FreeType keeps the file mapped.
struct Font {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  // When every open fails, face stays null; RenderText then returns width 0 and draws nothing.
  Font() {
    if (FT_Init_FreeType(&lib) != 0) return;
    const char* env = std::getenv("SAMPLEGAME_FONT");
    if (env && FT_New_Face(lib, env, 0, &face) == 0) return;
    for (const char* path : kFontPaths) {
      if (FT_New_Face(lib, path, 0, &face) == 0) return;
    }
    // Reset explicitly so that a run of failed opens always ends with no face.
    face = nullptr;
  }
  ~Font() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
};

Font& TheFont() {
  // Constructed on the first text call and destroyed at program exit.
  static Font font;
  return font;
}

// Next code point of UTF-8 text; invalid bytes give U+FFFD.
uint32_t NextCodePoint(const std::string& s, size_t* i) {
  // Requires *i < s.size(). The lead byte sets the continuation count: 0xC0–0xDF one, 0xE0–0xEF
  // two, 0xF0 and above three. A stray continuation byte (0x80–0xBF) gives -1.
  unsigned char c = static_cast<unsigned char>(s[(*i)++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // Keeps the lead byte's payload bits. Example "あ" E3 81 82: 0x03, then 0x03<<6|0x01 = 0xC1, then
  // 0xC1<<6|0x02 = 0x3042. Continuation bytes are only masked, not checked; a sequence cut off by
  // the end gives U+FFFD.
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (*i >= s.size()) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[(*i)++]) & 0x3F);
  }
  return cp;
}

uint8_t Mix(uint8_t a, uint8_t b, int t, int range) {
  // Moves t/range of the way from a to b, truncating: t = 0 gives a, t = range gives b, and 0→255
  // at t = 1 of 3 gives 85.
  return static_cast<uint8_t>((a * (range - t) + b * t) / range);
}

// Lays out text and hands every glyph pixel's coverage (1..255) to plot;
// returns the text's advance width. Without plot only the width is measured.
int RenderText(int x, int y, int size, const std::string& utf8,
               const std::function<void(int, int, int)>& plot) {
  Font& font = TheFont();
  if (!font.face) return 0;
  // Set on every call because the face is shared. The ascender is 26.6 fixed point, so >> 6 gives
  // whole pixels; adding it turns y into the top of the line rather than the baseline.
  FT_Set_Pixel_Sizes(font.face, 0, static_cast<FT_UInt>(size));
  const int ascender = static_cast<int>(font.face->size->metrics.ascender >> 6);
  int penX = x;
  size_t i = 0;
  while (i < utf8.size()) {
    uint32_t cp = NextCodePoint(utf8, &i);
    // A glyph that fails to load is skipped and adds no advance. Measuring loads outlines without
    // rendering bitmaps.
    if (FT_Load_Char(font.face, cp, plot ? FT_LOAD_RENDER : FT_LOAD_DEFAULT) != 0) continue;
    FT_GlyphSlot g = font.face->glyph;
    if (plot) {
      const FT_Bitmap& bm = g->bitmap;
      for (unsigned row = 0; row < bm.rows; ++row) {
        for (unsigned col = 0; col < bm.width; ++col) {
          int cov = bm.buffer[row * bm.pitch + col];
          if (cov == 0) continue;
          plot(penX + g->bitmap_left + static_cast<int>(col),
               y + ascender - g->bitmap_top + static_cast<int>(row), cov);
        }
      }
    }
    penX += static_cast<int>(g->advance.x >> 6);
  }
  return penX - x;
}

// Serialises all use of the shared FreeType face.
std::mutex& FontLock() {
  static std::mutex m;
  return m;
}

}  // namespace

void FillRect(Picture* p, int x, int y, int w, int h, Rgba c) {
  int x0 = std::max(0, x), y0 = std::max(0, y);
  // Clipped to the picture; a zero or negative w or h leaves the loops empty.
  int x1 = std::min(p->width, x + w), y1 = std::min(p->height, y + h);
  for (int yy = y0; yy < y1; ++yy) {
    for (int xx = x0; xx < x1; ++xx) p->at(xx, yy) = c;
  }
}

void FrameRect(Picture* p, int x, int y, int w, int h, int t, Rgba c) {
  // Four bands of thickness t, all inside the rectangle; corner pixels are written twice with the
  // same colour.
  FillRect(p, x, y, w, t, c);
  FillRect(p, x, y + h - t, w, t, c);
  FillRect(p, x, y, t, h, c);
  FillRect(p, x + w - t, y, t, h, c);
}

void VerticalGradient(Picture* p, int x, int y, int w, int h, Rgba top, Rgba bottom) {
  for (int row = 0; row < h; ++row) {
    // Rows step t = 0..h-1 over range h-1, so the first row is exactly top and the last exactly
    // bottom. With h = 3, t is 0, 1, 2 over 2; with h = 1 the row gets top.
    int t = h > 1 ? row : 0, range = std::max(1, h - 1);
    Rgba c{Mix(top.r, bottom.r, t, range), Mix(top.g, bottom.g, t, range),
           Mix(top.b, bottom.b, t, range), Mix(top.a, bottom.a, t, range)};
    FillRect(p, x, y + row, w, 1, c);
  }
}

void FillEllipse(Picture* p, int cx, int cy, int rx, int ry, Rgba c) {
  if (rx <= 0 || ry <= 0) return;
  for (int dy = -ry; dy <= ry; ++dy) {
    // Half-width of the row: rx * sqrt(1 - (dy/ry)^2), in integers.
    long long num = static_cast<long long>(ry) * ry - static_cast<long long>(dy) * dy;
    int half = 0;
    while (static_cast<long long>(half + 1) * (half + 1) * ry * ry <= num * rx * rx) {
      ++half;
    }
    FillRect(p, cx - half, cy + dy, 2 * half + 1, 1, c);
  }
}

void Blit(Picture* dst, const Picture& src, int x, int y) {
  // Source pixels replace the destination, alpha included; parts falling outside dst are dropped.
  for (int row = 0; row < src.height; ++row) {
    int dy = y + row;
    if (dy < 0 || dy >= dst->height) continue;
    for (int col = 0; col < src.width; ++col) {
      int dx = x + col;
      if (dx >= 0 && dx < dst->width) dst->at(dx, dy) = src.at(col, row);
    }
  }
}

int DrawText(Picture* p, int x, int y, int size, const std::string& utf8, Rgba c) {
  std::lock_guard<std::mutex> lock(FontLock());
  // Colour channels move cov/255 of the way toward c. Alpha keeps the larger of the existing value
  // and the coverage scaled by c.a.
  return RenderText(x, y, size, utf8, [p, c](int px, int py, int cov) {
    if (px < 0 || py < 0 || px >= p->width || py >= p->height) return;
    Rgba& d = p->at(px, py);
    d.r = Mix(d.r, c.r, cov, 255);
    d.g = Mix(d.g, c.g, cov, 255);
    d.b = Mix(d.b, c.b, cov, 255);
    d.a = static_cast<uint8_t>(std::max<int>(d.a, cov * c.a / 255));
  });
}

int TextWidth(int size, const std::string& utf8) {
  std::lock_guard<std::mutex> lock(FontLock());
  return RenderText(0, 0, size, utf8, nullptr);
}

Mask TextMask(int size, const std::string& utf8, int pad) {
  std::lock_guard<std::mutex> lock(FontLock());
  Mask m;
  // Extra size/4 of width and size/3 of height give room for glyph parts beyond the advance and
  // below the baseline. Example: size 24 with pad 2 gives height 24 + 8 + 4 = 36.
  m.width = RenderText(0, 0, size, utf8, nullptr) + 2 * pad + size / 4;
  m.height = size + size / 3 + 2 * pad;
  m.coverage.assign(size_t(m.width) * m.height, 0);
  // Overlapping glyph pixels keep their highest coverage instead of adding up.
  RenderText(pad, pad, size, utf8, [&m](int px, int py, int cov) {
    if (px < 0 || py < 0 || px >= m.width || py >= m.height) return;
    uint8_t& a = m.coverage[size_t(py) * m.width + px];
    a = static_cast<uint8_t>(std::max<int>(a, cov));
  });
  return m;
}
