// The message font, cells and strings drawn through it, the glyph cache, the
// menu writer and the font list. The real engine (FreeType over fontconfig
// with the installed Japanese gothic) draws wherever pixels are checked; a
// scripted engine stands in where the installed fonts must not matter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/image.h"
#include "common/profile.h"
#include "common/sjis_convert.h"
#include "player/platform/freetype_font_engine.h"
#include "player/text/font.h"

namespace {

FreeTypeFontEngine& RealEngine() {
  static FreeTypeFontEngine engine;
  return engine;
}

std::string Sjis(const char* utf8) {
  std::string out;
  EXPECT_TRUE(Utf8ToSjis(utf8, &out)) << utf8;
  return out;
}

GlyphCell Cell(const char* sjisChar, int32_t size, int32_t x, int32_t y, uint32_t color) {
  GlyphCell c;
  c.inUse = 1;
  c.drawState = 1;
  c.character = CellCharacter(sjisChar);
  c.size = size;
  c.color = color;
  c.left = static_cast<int16_t>(x);
  c.top = static_cast<int16_t>(y);
  c.right = static_cast<int16_t>(int64_t{x} + size + 1);
  c.bottom = static_cast<int16_t>(int64_t{y} + size + 1);
  return c;
}

// A small back buffer filled with one colour.
struct Back {
  int32_t w, h;
  std::vector<uint16_t> px;
  Back(int32_t width, int32_t height, uint16_t fill) : w(width), h(height), px(width * height, fill) {}
  Surface surface() { return {px.data(), w, w, h}; }
  uint16_t at(int32_t x, int32_t y) const { return px[y * w + x]; }
};

// A font engine that draws a filled box for every character it knows and
// can be told which faces it lacks.
class ScriptedEngine : public FontEngine {
 public:
  std::set<std::string> missingFaces;
  std::vector<FontFamily> families;
  std::vector<FontDescription> made;
  std::map<FontId, FontDescription> live;
  int32_t draws = 0;

  FontId CreateFont(const FontDescription& d) override {
    made.push_back(d);
    if (missingFaces.count(d.face)) return 0;
    live[next_] = d;
    return next_++;
  }
  void DeleteFont(FontId font) override { live.erase(font); }
  int32_t DrawCharacter(FontId font, uint16_t, uint8_t* bits, int32_t bytesPerRow, int32_t width,
                        int32_t height) override {
    if (!live.count(font)) return -1;
    ++draws;
    // The upper-left quarter of the cell.
    const int32_t side = live[font].height / 2;
    for (int32_t y = 0; y < std::min(side, height); ++y)
      for (int32_t x = 0; x < std::min(side, width); ++x)
        bits[y * bytesPerRow + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    return live[font].height;
  }
  std::vector<FontFamily> ListFamilies() override { return families; }
  std::string FamilyOf(FontId font) override { return live.count(font) ? live[font].face : ""; }

 private:
  FontId next_ = 1;
};

// --- Faces -------------------------------------------------------------------

TEST(FontEngine, FaceNamesResolveToFacesThatWriteJapanese) {
  struct Case {
    const char* nameUtf8;
    const char* family;  // the family that must draw it
  } cases[] = {
      {"ＭＳ ゴシック", "IPAGothic"},  // the handheld's default face is never Latin-only
      {"MS Gothic", "IPAGothic"},
      {"", "IPAGothic"},
      {"No Such Face", "IPAGothic"},
      {"IPAゴシック", "IPAGothic"},  // a family asked for by its Japanese name
      {"DejaVu Serif", "DejaVu Serif"},  // an installed Latin family is taken as asked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nameUtf8);
    FontDescription d;
    d.face = Sjis(c.nameUtf8);
    d.height = 22;
    const FontId font = RealEngine().CreateFont(d);
    ASSERT_NE(font, 0);
    EXPECT_EQ(RealEngine().FamilyOf(font), c.family);
    // Every face draws kana and kanji: a Latin face takes them from another.
    for (const char* ch : {"あ", "漢", "。"}) {
      uint8_t bits[4 * 32] = {};
      EXPECT_GT(RealEngine().DrawCharacter(font, CellCharacter(Sjis(ch).c_str()), bits, 4, 32, 32), 0)
          << ch;
      int set = 0;
      for (uint8_t b : bits) set += __builtin_popcount(b);
      EXPECT_GT(set, 5) << ch;
    }
    RealEngine().DeleteFont(font);
  }
}

TEST(FontEngine, MissingWeightsAreEmboldened) {
  // The installed gothic has one weight (regular): heavier ones are made by
  // widening the outlines, lighter ones stay regular.
  struct Case {
    int32_t weight;
    bool widened;
  } cases[] = {{0, false}, {200, false}, {400, false}, {600, true}, {900, true}};
  int previousBits = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weight);
    FontDescription d;
    d.face = kDefaultFaceName;
    d.height = 64;
    d.weight = c.weight;
    const FontId font = RealEngine().CreateFont(d);
    ASSERT_NE(font, 0);
    EXPECT_EQ(RealEngine().EmboldenOf(font) > 0, c.widened);
    uint8_t bits[8 * 64] = {};
    RealEngine().DrawCharacter(font, CellCharacter(Sjis("田").c_str()), bits, 8, 64, 64);
    int set = 0;
    for (uint8_t b : bits) set += __builtin_popcount(b);
    if (c.widened) {
      EXPECT_GT(set, previousBits * 11 / 10);
    }
    previousBits = set;
    RealEngine().DeleteFont(font);
  }
}

TEST(FontEngine, EmboldenedGlyphsKeepTheirTopLeftAndStayInTheCell) {
  struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  };
  auto box = [](int32_t weight, const std::string& ch) {
    FontDescription d;
    d.face = kDefaultFaceName;
    d.height = 88;
    d.weight = weight;
    const FontId font = RealEngine().CreateFont(d);
    // Drawn into a larger bitmap, to see whether anything falls outside the cell.
    std::vector<uint8_t> bits(16 * 128);
    RealEngine().DrawCharacter(font, CellCharacter(ch.c_str()), bits.data(), 16, 128, 128);
    RealEngine().DeleteFont(font);
    Box b;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x)
        if ((bits[y * 16 + (x >> 3)] >> (7 - (x & 7))) & 1) {
          b.left = std::min(b.left, x), b.top = std::min(b.top, y);
          b.right = std::max(b.right, x), b.bottom = std::max(b.bottom, y);
        }
    return b;
  };
  for (const char* ch : {"「", "」", "国", "響", "g", "W"}) {
    SCOPED_TRACE(ch);
    const Box regular = box(400, Sjis(ch)), heavy = box(900, Sjis(ch));
    EXPECT_NEAR(heavy.left, regular.left, 1);
    EXPECT_NEAR(heavy.top, regular.top, 1);
    EXPECT_GT(heavy.right, regular.right);
    EXPECT_GT(heavy.bottom, regular.bottom);
    EXPECT_GE(heavy.top, 0);
    EXPECT_LT(heavy.right, 88);
    EXPECT_LT(heavy.bottom, 88);
  }
}

TEST(FontEngine, CodesThatAreNoCharacterDrawNothing) {
  FontDescription d;
  d.face = kDefaultFaceName;
  d.height = 22;
  const FontId font = RealEngine().CreateFont(d);
  uint8_t bits[4 * 32] = {};
  for (uint16_t code : {uint16_t{0x0081}, uint16_t{0x3081}, uint16_t{0}, uint16_t{0x4100}})
    EXPECT_EQ(RealEngine().DrawCharacter(font, code, bits, 4, 32, 32), -1) << code;
  EXPECT_EQ(RealEngine().DrawCharacter(0, 'A', bits, 4, 32, 32), -1);
  for (uint8_t b : bits) EXPECT_EQ(b, 0);
  RealEngine().DeleteFont(font);
}

// --- The message font ----------------------------------------------------------

TEST(MessageFont, FallsBackToTheDefaultFaceAndIgnoresOverlongNames) {
  ScriptedEngine engine;
  engine.missingFaces = {"Gone"};
  MessageFont font(&engine);
  EXPECT_STREQ(font.face(), kDefaultFaceName);

  SetMessageFace(font, "Gone");
  EXPECT_STREQ(font.face(), kDefaultFaceName);
  EXPECT_NE(font.font(), 0);

  SetMessageFace(font, "Kept");
  EXPECT_STREQ(font.face(), "Kept");
  const std::string tooLong(128, 'x');
  SetMessageFace(font, tooLong.c_str());
  EXPECT_STREQ(font.face(), "Kept");
  SetMessageFace(font, std::string(127, 'y').c_str());
  EXPECT_EQ(std::strlen(font.face()), 127u);

  // Neither face: no font, and cells draw nothing.
  engine.missingFaces.insert(kDefaultFaceName);
  engine.missingFaces.insert(std::string(127, 'y'));
  EXPECT_EQ(MakeMessageFont(font, 30, 2), 0);
  EXPECT_EQ(font.font(), 0);
  Back back(40, 40, 0x1234);
  GlyphBitmap bitmap;
  GlyphCell cell = Cell("A", 20, 2, 2, 0xFFFFFF);
  RenderCell(font, bitmap, back.surface(), cell, 1, true);
  for (uint16_t p : back.px) EXPECT_EQ(p, 0x1234);
  EXPECT_EQ(cell.drawState, 0);
}

TEST(MessageFont, WeightTable) {
  ScriptedEngine engine;
  MessageFont font(&engine);
  const int32_t expected[] = {0, 200, 400, 600, 900, 900, 900};
  const int32_t index[] = {0, 1, 2, 3, 4, 5, -1};
  for (size_t i = 0; i < std::size(index); ++i) {
    EXPECT_EQ(MakeMessageFont(font, 24, index[i]), 1);
    EXPECT_EQ(engine.made.back().weight, expected[i]) << index[i];
    EXPECT_EQ(engine.made.back().height, 24);
    EXPECT_TRUE(engine.made.back().fixedPitch);
  }
  EXPECT_EQ(engine.live.size(), 1u);  // each remake released the one before
}

TEST(MessageFont, FontIsMadeAtFactorTimesSizeAndOnlyWhenThatChanges) {
  ScriptedEngine engine;
  MessageFont font(&engine);
  GlyphBitmap bitmap;
  Back back(200, 100, 0);
  struct Step {
    int32_t size, factor;
    int32_t height;  // the font's height after the cell
    size_t made;     // fonts made so far
  } steps[] = {
      {22, 4, 88, 1}, {22, 4, 88, 1},  // the same cell again: no remake
      {11, 4, 44, 2},                  // ruby
      {22, 4, 44, 2},                  // text again: from the cache, nothing made
      {22, 1, 22, 3}, {22, 2, 44, 4},
  };
  for (const Step& s : steps) {
    GlyphCell cell = Cell("A", s.size, 4, 4, 0xFFFFFF);
    RenderCell(font, bitmap, back.surface(), cell, s.factor, false);
    EXPECT_EQ(font.height(), s.height) << s.size << " x " << s.factor;
    EXPECT_EQ(engine.made.size(), s.made) << s.size << " x " << s.factor;
  }
}

// --- Cells -----------------------------------------------------------------------

TEST(RenderCell, LevelZeroWritesOnlyTheColourAndShadowLiesOneRightOneDown) {
  MessageFont font(&RealEngine());
  GlyphBitmap bitmap;
  const uint16_t bg = 0x5AEB;
  const uint16_t k = 0xFFE0;  // yellow: red 255, green 255, blue 0
  Back plain(40, 40, bg), shadowed(40, 40, bg);
  GlyphCell a = Cell(Sjis("永").c_str(), 22, 5, 5, 0x00FFFF);
  GlyphCell b = a;
  RenderCell(font, bitmap, plain.surface(), a, 1, false);
  RenderCell(font, bitmap, shadowed.surface(), b, 1, true);
  int text = 0;
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      const uint16_t p = plain.at(x, y);
      ASSERT_TRUE(p == bg || p == k) << x << "," << y;
      text += p == k;
      const bool textHere = p == k;
      const bool textUpLeft = x > 0 && y > 0 && plain.at(x - 1, y - 1) == k;
      const uint16_t expect = textHere ? k : textUpLeft ? 0 : bg;
      ASSERT_EQ(shadowed.at(x, y), expect) << x << "," << y;
    }
  }
  EXPECT_GT(text, 40);
}

TEST(RenderCell, HigherLevelsBlendTheEdgesIn64Steps) {
  MessageFont font(&RealEngine());
  GlyphBitmap bitmap;
  const uint16_t bg = 0x0000;
  for (int32_t factor = 2; factor <= 4; ++factor) {
    Back back(40, 40, bg);
    GlyphCell c = Cell(Sjis("あ").c_str(), 22, 5, 5, 0xFFFFFF);
    RenderCell(font, bitmap, back.surface(), c, factor, false);
    std::set<uint16_t> greens;
    for (uint16_t p : back.px) {
      // White over black in 64 steps: red and blue alike, green of the same step.
      const uint32_t g = (p >> 5) & 0x3F;
      EXPECT_EQ((p >> 11) & 0x1F, p & 0x1F);
      bool step = false;
      for (uint32_t a = 0; a <= 64 && !step; ++a)
        step = g == ((63 * a) >> 6) && (p & 0x1F) == ((31 * a) >> 6);
      EXPECT_TRUE(step) << p;
      greens.insert(static_cast<uint16_t>(g));
    }
    EXPECT_GE(greens.size(), static_cast<size_t>(factor * factor / 2 + 1)) << factor;
  }
}

TEST(RenderCell, CellsAtTheEdgeOfTheBufferAreClipped) {
  MessageFont font(&RealEngine());
  GlyphBitmap bitmap;
  Back back(30, 30, 0);
  for (auto [x, y] : {std::pair{-10, -10}, std::pair{20, 20}, std::pair{-30, 5}, std::pair{29, 29}}) {
    GlyphCell c = Cell(Sjis("国").c_str(), 22, x, y, 0xFFFFFF);
    RenderCell(font, bitmap, back.surface(), c, 4, true);  // the sanitizer watches the bounds
  }
  // A cell larger than the glyph bitmap holds at this factor keeps to it.
  GlyphCell big = Cell(Sjis("国").c_str(), 100, 0, 0, 0xFFFFFF);
  Back large(120, 120, 0);
  RenderCell(font, bitmap, large.surface(), big, 4, false);
  for (int32_t y = 64; y < 120; ++y)
    for (int32_t x = 0; x < 120; ++x) ASSERT_EQ(large.at(x, y), 0) << x << "," << y;
  // Sizes no cell can have (a damaged record) draw nothing and make no font.
  const int32_t height = font.height();
  for (int32_t size : {0, -5, 257, 100000, INT32_MAX}) {
    GlyphCell odd = Cell(Sjis("国").c_str(), size, 0, 0, 0xFFFFFF);
    Back b(20, 20, 7);
    RenderCell(font, bitmap, b.surface(), odd, 4, true);
    for (uint16_t p : b.px) ASSERT_EQ(p, 7) << size;
    EXPECT_EQ(odd.drawState, 0);
  }
  EXPECT_EQ(font.height(), height);
  FontDescription giant;
  giant.height = 1 << 20;
  EXPECT_EQ(RealEngine().CreateFont(giant), 0);
}

// --- The glyph cache --------------------------------------------------------------

// Renders a page of cells on a patterned background.
std::vector<uint16_t> RenderPage(MessageFont& font, const std::string& text, int32_t factor,
                                 bool shadow) {
  GlyphBitmap bitmap;
  Back back(320, 80, 0);
  for (size_t i = 0; i < back.px.size(); ++i) back.px[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
  int32_t x = 2, y = 2;
  for (size_t i = 0; i < text.size();) {
    const bool ruby = (i / 2) % 5 == 4;  // some cells at the ruby size
    GlyphCell c = Cell(text.c_str() + i, ruby ? 11 : 22, x, y, 0x80F0D0);
    RenderCell(font, bitmap, back.surface(), c, factor, shadow);
    i += (c.character >> 8) ? 2 : 1;
    x += 23;
    if (x > 290) x = 2, y += 24;
  }
  return back.px;
}

TEST(GlyphCache, RedrawsAreIdenticalToFreshRendersAndRasteriseNothing) {
  const std::string page = Sjis("「春の桜が、咲いた。」ABCxyz漢字とかなとカナ、ルビ。");
  for (int32_t factor = 1; factor <= 4; ++factor) {
    for (bool shadow : {false, true}) {
      SCOPED_TRACE(testing::Message() << "factor " << factor << " shadow " << shadow);
      MessageFont fresh(&RealEngine());
      const std::vector<uint16_t> first = RenderPage(fresh, page, factor, shadow);
      const uint64_t rasterised = fresh.Rasterised();
      EXPECT_EQ(RenderPage(fresh, page, factor, shadow), first);
      EXPECT_EQ(fresh.Rasterised(), rasterised);  // the redraw came from the cache

      // A cache too small for the page evicts all the time and still draws the same.
      MessageFont starved(&RealEngine());
      starved.cache() = GlyphCache(600);
      RenderPage(starved, page, factor, shadow);
      EXPECT_EQ(RenderPage(starved, page, factor, shadow), first);
      EXPECT_LE(starved.cache().Entries(), 1u);
    }
  }
}

TEST(GlyphCache, FaceAndWeightChangesAreNeverServedStale) {
  const std::string page = Sjis("AgあW漢");
  MessageFont reference(&RealEngine());
  MessageFont font(&RealEngine());
  const auto gothic = RenderPage(font, page, 3, false);
  SetMessageFace(font, "DejaVu Serif");
  EXPECT_STREQ(font.face(), "DejaVu Serif");
  const auto serif = RenderPage(font, page, 3, false);
  EXPECT_NE(serif, gothic);
  // Chosen before any text was drawn (at start, from the configuration).
  MessageFont serifFresh(&RealEngine());
  SetMessageFace(serifFresh, "DejaVu Serif");
  EXPECT_STREQ(serifFresh.face(), "DejaVu Serif");
  EXPECT_EQ(RenderPage(serifFresh, page, 3, false), serif);

  SetMessageFace(font, kDefaultFaceName);
  EXPECT_EQ(RenderPage(font, page, 3, false), gothic);
  MakeMessageFont(font, font.height(), 2);
  const auto regular = RenderPage(font, page, 3, false);
  EXPECT_NE(regular, gothic);
  MakeMessageFont(reference, 10, 2);
  EXPECT_EQ(RenderPage(reference, page, 3, false), regular);
}

TEST(GlyphCache, StaysWithinItsBudget) {
  GlyphCache cache(20000);
  for (uint16_t ch = 0x21; ch < 0x7F; ++ch) {
    uint8_t bits[32 * 256] = {};
    bits[0] = 0xFF;
    cache.Insert(GlyphCache::Key(ch, 22, 4, 0, 4), CoverageFromBitmap(bits, 32, 256, 22, 4));
    EXPECT_LE(cache.Bytes(), 20000u);
  }
  EXPECT_GT(cache.Entries(), 5u);
  // The newest are kept, the oldest gone.
  EXPECT_NE(cache.Find(GlyphCache::Key(0x7E, 22, 4, 0, 4)), nullptr);
  EXPECT_EQ(cache.Find(GlyphCache::Key(0x21, 22, 4, 0, 4)), nullptr);
}

TEST(GlyphCache, CoverageCountsTheWhiteBitsOfEachBlock) {
  // Bits set in a known pattern: in block (i, j) of factor 2, i + j bits
  // (at most 4).
  uint8_t bits[32 * 256] = {};
  auto set = [&](int x, int y) { bits[y * 32 + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7)); };
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      for (int n = 0; n < std::min(i + j, 4); ++n) set(2 * i + (n & 1), 2 * j + (n >> 1));
  const GlyphCoverage c = CoverageFromBitmap(bits, 32, 256, 3, 2);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      const int count = std::min(i + j, 4);
      EXPECT_EQ(c.counts[j * 3 + i], count) << i << "," << j;
      EXPECT_EQ(c.levels[j * 3 + i], 63 * count / 4) << i << "," << j;
    }
  }
  EXPECT_EQ(c.rowStart[0], 1);
  EXPECT_EQ(c.rowEnd[0], 3);
  EXPECT_EQ(c.rowStart[1], 0);
}

// --- Strings into pictures ----------------------------------------------------------

struct Picture {
  Image image;
  explicit Picture(uint32_t w = 200, uint32_t h = 40) {
    image.Allocate(w, h, kImageRgb565Alpha);
    for (uint32_t i = 0; i < w * h; ++i) image.pixels[i] = 0x39E7;
  }
  std::vector<uint16_t> pixels() const {
    return {image.pixels, image.pixels + image.width * image.height};
  }
  std::vector<uint8_t> alpha() const { return {image.alpha, image.alpha + image.width * image.height}; }
};

TEST(DrawTextIntoImage, CharactersAdvanceByTheirWidthAndTheSpacing) {
  // Size 28 is 22 target pixels: a double-byte character takes 22, a single
  // byte 11, and the spacing adds its target width.
  struct Case {
    const char* textUtf8;
    const char* firstUtf8;
    const char* restUtf8;
    int32_t spacing;  // virtual
    int32_t restX;    // virtual x where the rest starts
  } cases[] = {
      {"AB", "A", "B", 0, 14},           // 11 target pixels
      {"あい", "あ", "い", 0, 28},       // 22
      {"Aい", "A", "い", 10, 24},        // 11 + 8
      {"あB", "あ", "B", 5, 33},         // 22 + 4
  };
  MessageFont font(&RealEngine());
  GlyphBitmap bitmap;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textUtf8);
    for (bool shadow : {false, true}) {
      Picture whole, parts;
      DrawTextIntoImage(font, bitmap, whole.image, Sjis(c.textUtf8).c_str(), 28, c.spacing, 0xFF8000,
                        0, 0, 3, shadow);
      DrawTextIntoImage(font, bitmap, parts.image, Sjis(c.firstUtf8).c_str(), 28, c.spacing,
                        0xFF8000, 0, 0, 3, shadow);
      DrawTextIntoImage(font, bitmap, parts.image, Sjis(c.restUtf8).c_str(), 28, c.spacing,
                        0xFF8000, c.restX, 0, 3, shadow);
      EXPECT_EQ(whole.pixels(), parts.pixels());
      EXPECT_EQ(whole.alpha(), parts.alpha());
    }
  }
}

TEST(DrawTextIntoImage, LevelsReachTheAlphaPlaneAndTheColour) {
  MessageFont font(&RealEngine());
  GlyphBitmap bitmap;
  Picture p;
  DrawTextIntoImage(font, bitmap, p.image, Sjis("国").c_str(), 28, 0, 0xFF0000, 0, 0, 4, false);
  int full = 0, partial = 0;
  for (uint32_t i = 0; i < p.image.width * p.image.height; ++i) {
    const uint8_t a = p.image.alpha[i];
    if (a == 255) {
      ++full;
      EXPECT_EQ(p.image.pixels[i], 0xF800);  // red has the high byte of the colour here
    } else if (a > 0) {
      ++partial;
    } else {
      EXPECT_EQ(p.image.pixels[i], 0x39E7);
    }
  }
  EXPECT_GT(full, 30);
  EXPECT_GT(partial, 10);
  // Drawing over the edge of the picture stays inside it.
  DrawTextIntoImage(font, bitmap, p.image, Sjis("国国").c_str(), 28, 0, 0xFFFFFF, 220, 30, 4, true);
  DrawTextIntoImage(font, bitmap, p.image, Sjis("国").c_str(), 28, 0, 0xFFFFFF, -20, -20, 4, true);
  // Positions and spacings no screen uses neither wrap the pen nor reach
  // outside the picture (the sanitizers watch); sizes beyond a cell draw nothing.
  const std::vector<uint16_t> before = p.pixels();
  const std::string many = Sjis("国国国国国国国国国国国国");
  for (auto [x, y, spacing] : {std::tuple{INT32_MIN, 0, 0}, std::tuple{INT32_MIN, 0, INT32_MIN},
                               std::tuple{0, INT32_MIN, 0},
                               std::tuple{INT32_MAX, INT32_MAX, INT32_MAX},
                               std::tuple{300, 0, INT32_MIN}}) {
    DrawTextIntoImage(font, bitmap, p.image, many.c_str(), 28, spacing, 0xFFFFFF, x, y, 4, true);
  }
  DrawTextIntoImage(font, bitmap, p.image, many.c_str(), 400, 0, 0xFFFFFF, 0, 0, 4, true);
  EXPECT_EQ(p.pixels(), before);
}

TEST(DrawTextIntoImage, FixedFaceDrawsTheDefaultFaceAndLeavesTheMessageFont) {
  MessageFont font(&RealEngine());
  GlyphBitmap bitmap;
  SetMessageFace(font, "DejaVu Serif");
  MakeMessageFont(font, 50, 4);
  const FontId before = font.font();

  Picture fixed;
  DrawTextIntoImageFixedFace(font, bitmap, fixed.image, Sjis("保存データAb").c_str(), 20, 0, 0xFFFFFF,
                             0, 0, 3, true, 2);
  EXPECT_EQ(font.font(), before);
  EXPECT_EQ(font.height(), 50);
  EXPECT_EQ(font.weightIndex(), 4);
  EXPECT_STREQ(font.face(), "DejaVu Serif");

  MessageFont plain(&RealEngine());
  MakeMessageFont(plain, 10, 2);
  Picture expected;
  DrawTextIntoImage(plain, bitmap, expected.image, Sjis("保存データAb").c_str(), 20, 0, 0xFFFFFF, 0, 0,
                    3, true);
  EXPECT_EQ(fixed.pixels(), expected.pixels());
  EXPECT_EQ(fixed.alpha(), expected.alpha());
}

// --- The menu writer ------------------------------------------------------------------

TEST(MenuText, LandscapePixelsLandTurnedInThePortraitBufferAndOnBothPanels) {
  const std::string text = Sjis("セーブ Save");
  const int32_t x0 = 100, y0 = 50;

  // The landscape picture: every pixel of the writer's characters, in grey
  // 200 (red and blue 25, green 50), and nothing else.
  const uint16_t grey = (25 << 11) | (50 << 5) | 25;
  FontDescription d;
  d.face = kDefaultFaceName;
  d.height = 12;
  d.weight = 400;
  const FontId font = RealEngine().CreateFont(d);
  std::vector<uint16_t> landscape(640 * 480, 0x0001);
  int32_t x = x0;
  for (size_t i = 0; i < text.size();) {
    const uint16_t ch = CellCharacter(text.c_str() + i);
    const bool wide = (ch >> 8) != 0;
    uint8_t bits[4 * 32] = {};
    RealEngine().DrawCharacter(font, ch, bits, 4, 32, 32);
    const int32_t width = wide ? 12 : 6;
    for (int32_t r = 0; r < 12; ++r)
      for (int32_t c = 0; c < width; ++c)
        if ((bits[r * 4 + (c >> 3)] >> (7 - (c & 7))) & 1) landscape[(y0 + r) * 640 + x + c] = grey;
    x += width;
    i += wide ? 2 : 1;
  }
  RealEngine().DeleteFont(font);
  std::vector<uint16_t> portrait(480 * 640);
  for (int32_t ly = 0; ly < 480; ++ly)
    for (int32_t lx = 0; lx < 640; ++lx) portrait[(639 - lx) * 480 + ly] = landscape[ly * 640 + lx];

  // Into a portrait buffer.
  std::vector<uint16_t> buffer(480 * 640, 0x0001);
  {
    MenuTextWriter writer(RealEngine(), DisplayProperties{});
    EXPECT_EQ(writer.height(), 12);
    DrawMenuText(writer, buffer.data(), text.c_str(), x0, y0, 200, 0);
  }
  EXPECT_EQ(buffer, portrait);

  // Into the frame memory of a portrait and of a landscape panel: each shows
  // the picture upright.
  struct Panel {
    int32_t width, height;
    const std::vector<uint16_t>* expected;
  } panels[] = {{480, 640, &portrait}, {640, 480, &landscape}};
  for (const Panel& p : panels) {
    std::vector<uint16_t> memory(480 * 640, 0x0001);
    FrameBufferInfo info;
    info.pixelFormat = kPixelFormatRgb565;
    info.bitsPerPixel = 16;
    info.address = reinterpret_cast<uint8_t*>(memory.data());
    info.width = p.width;
    info.height = p.height;
    info.xStride = 2;
    info.yStride = p.width * 2;
    DisplayProperties display;
    ASSERT_TRUE(ReadDisplayProperties(info, &display));
    MenuTextWriter writer(RealEngine(), display);
    DrawMenuText(writer, nullptr, text.c_str(), x0, y0, 200, 0);
    EXPECT_EQ(memory, *p.expected) << p.width << " x " << p.height;
  }
}

TEST(MenuText, HeightChangesRemakeTheFontAndEdgesClip) {
  ScriptedEngine engine;
  MenuTextWriter writer(engine, DisplayProperties{});
  EXPECT_EQ(engine.made.back().height, 12);
  EXPECT_EQ(engine.made.back().weight, 400);
  EXPECT_EQ(engine.made.back().face, kDefaultFaceName);
  std::vector<uint16_t> buffer(kPortraitWidth * kPortraitHeight, 0);
  DrawMenuText(writer, buffer.data(), "AB", 630, 470, 255, 20);
  EXPECT_EQ(writer.height(), 20);
  EXPECT_EQ(engine.made.size(), 2u);
  DrawMenuText(writer, buffer.data(), "AB", -5, -5, 255, 0);
  EXPECT_EQ(engine.made.size(), 2u);
  // The scripted box is the upper-left 10 x 10 of each cell: 'A' at x = 630
  // covers landscape columns 630-639 and rows 470-479.
  int set = 0;
  for (size_t i = 0; i < buffer.size(); ++i) set += buffer[i] == 0xFFFF;
  EXPECT_EQ(set, 100 + 5 * 5 + 10 * 5);  // 'A' at x = -5 shows 5 columns, 'B' at x = 5 all 10
  EXPECT_EQ(buffer[(639 - 630) * 480 + 470], 0xFFFF);
  // No display and no buffer: nothing to draw into.
  DrawMenuText(writer, nullptr, "AB", 0, 0, 255, 0);
}

// --- The font list -------------------------------------------------------------------

TEST(FontList, BuildsFromInstalledOutlineFamiliesPreferredFirst) {
  std::vector<FontFamily> installed = {
      {"Alpha", true},      {"Bitmap Only", false}, {"IPAゴシック", true}, {"@Vertical", true},
      {"$Dollar", true},    {"나눔고딕", true},     {"Omega", true},       {std::string(130, 'L'), true},
      {"Preferred B", true}, {"Preferred A", true},
  };
  struct Case {
    std::vector<const char*> preferred;
    std::vector<const char*> expected;  // UTF-8
  } cases[] = {
      {{}, {"Alpha", "IPAゴシック", "Omega", "Preferred B", "Preferred A"}},
      // Preferred families first, in the installed order, then the others.
      {{"preferred a", "Preferred B"}, {"Preferred B", "Preferred A", "Alpha", "IPAゴシック", "Omega"}},
      {{"Not Installed", "Omega"}, {"Omega", "Alpha", "IPAゴシック", "Preferred B", "Preferred A"}},
      // Bitmap fonts and vertical or system names are never listed.
      {{"Bitmap Only", "@Vertical"}, {"Alpha", "IPAゴシック", "Omega", "Preferred B", "Preferred A"}},
  };
  for (const Case& c : cases) {
    ScriptedEngine engine;
    engine.families = installed;
    FontList list;
    for (const char* p : c.preferred) ASSERT_TRUE(AddPreferredFont(list, p));
    BuildFontList(list, engine);
    std::vector<std::string> got;
    for (int32_t i = 0; i < FontCount(list); ++i) {
      std::string utf8;
      ASSERT_TRUE(SjisToUtf8(FontNameAt(list, i), &utf8));
      got.push_back(utf8);
    }
    EXPECT_EQ(got, std::vector<std::string>(c.expected.begin(), c.expected.end()))
        << (c.preferred.empty() ? "" : c.preferred[0]);
  }
}

TEST(FontList, HoldsFifteenAndFallsBackToTheDefaultFace) {
  ScriptedEngine engine;
  for (int i = 0; i < 20; ++i) engine.families.push_back({"Face " + std::to_string(100 + i), true});
  FontList list;
  BuildFontList(list, engine);
  EXPECT_EQ(FontCount(list), 15);
  EXPECT_STREQ(FontNameAt(list, 14), "Face 114");

  ScriptedEngine none;
  none.families = {{"Bitmap", false}};
  FontList empty;
  BuildFontList(empty, none);
  EXPECT_EQ(FontCount(empty), 1);
  EXPECT_STREQ(FontNameAt(empty, 0), kDefaultFaceName);
}

TEST(FontList, LooksUpNames) {
  ScriptedEngine engine;
  engine.families = {{"Alpha", true}, {"IPAゴシック", true}, {"Omega", true}};
  FontList list;
  BuildFontList(list, engine);
  struct Case {
    const char* name;
    int32_t index;
  } cases[] = {{"Alpha", 0}, {"OMEGA", 2}, {"Missing", 0}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(FontIndexOf(list, c.name), c.index) << c.name;
  EXPECT_EQ(FontIndexOf(list, Sjis("IPAゴシック").c_str()), 1);
  EXPECT_STREQ(FontNameAt(list, 3), "");
  EXPECT_STREQ(FontNameAt(list, -1), "");
  EXPECT_STREQ(FontNameAt(list, 2), "Omega");
}

TEST(FontList, PreferredNamesComeFromTheConfigurationUpToTheFirstEmpty) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "font_list_cfg";
  std::filesystem::create_directories(dir);
  struct Case {
    const char* file;
    std::vector<std::string> preferred;
  } cases[] = {
      {"[FONT_LIST_CONFIG]\r\nPUT_LIST_00=Omega\r\nPUT_LIST_01=Alpha\r\nPUT_LIST_03=Late\r\n",
       {"Omega", "Alpha"}},
      {"[FONT_LIST_CONFIG]\r\nPUT_LIST_00=\r\nPUT_LIST_01=Alpha\r\n", {}},
      {"[OTHER]\r\nPUT_LIST_00=Omega\r\n", {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = (dir / ("c" + std::to_string(n++) + ".cfg")).string();
    std::ofstream(path, std::ios::binary) << c.file;
    FontList list;
    ReadPreferredFonts(list, path.c_str());
    ProfileDiscard();
    std::vector<std::string> got(list.preferred, list.preferred + list.preferredCount);
    EXPECT_EQ(got, c.preferred) << c.file;
  }
}

TEST(FontList, RealFamiliesPutTheJapaneseGothicFirstUnlessAnotherIsPreferred) {
  // A reader who chose no font gets the list's first entry as the message
  // face: the fixed-pitch Japanese gothic, before its proportional sibling
  // and before every Latin family, however many are installed.
  FontList plain;
  BuildFontList(plain, RealEngine());
  ASSERT_GE(FontCount(plain), 2);
  EXPECT_STREQ(FontNameAt(plain, 0), Sjis("IPAゴシック").c_str());
  EXPECT_LT(FontIndexOf(plain, Sjis("IPAゴシック").c_str()), FontIndexOf(plain, Sjis("IPA Pゴシック").c_str()));

  FontList preferred;
  ASSERT_TRUE(AddPreferredFont(preferred, "DejaVu Serif"));
  BuildFontList(preferred, RealEngine());
  EXPECT_STREQ(FontNameAt(preferred, 0), "DejaVu Serif");
  EXPECT_EQ(FontIndexOf(preferred, Sjis("IPAゴシック").c_str()), 1);
}

TEST(FontList, MenuLabelsNeverSplitACharacter) {
  struct Case {
    std::string name;
    size_t length;
  } cases[] = {
      {"Short", 5},
      {std::string(30, 'a'), 24},
      {std::string(23, 'a') + Sjis("あい"), 25},  // a character starting at byte 24 is kept whole
      {std::string(22, 'a') + Sjis("あい"), 24},
      {Sjis("あいうえおかきくけこさしすせそ"), 24},
  };
  for (const Case& c : cases) EXPECT_EQ(FontMenuLabel(c.name.c_str()).size(), c.length) << c.name;
}

}  // namespace
