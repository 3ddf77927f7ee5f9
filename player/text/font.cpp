/*
 * Turns characters into antialiased pixels. The font engine draws a character at size times the
 * supersampling factor into the one-bit glyph bitmap, CoverageFromBitmap reduces that to per-pixel
 * levels, and the results are cached by character, size, factor, face id and weight. RenderCell
 * blends the levels onto the RGB565 back buffer, and DrawString blends counts into a picture with
 * an alpha plane. MakeMessageFont, SetMessageFace and ReleaseMessageFont manage the single engine
 * font the message font holds.
 */
#include "player/text/font.h"

#include <algorithm>
#include <cstring>

#include "common/image.h"
#include "common/sjis_string.h"
#include "player/imaging/screen_units.h"

// The face MakeMessageFont falls back to when the stored face cannot be made.
const char kDefaultFaceName[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

uint16_t CellCharacter(const char* text) {
  const auto lead = static_cast<uint8_t>(text[0]);
  // The lead byte goes in the low byte and the trail byte in the high one: bytes 0x82 0xA0 give
  // 0xA082. A lead byte followed by the terminator is taken alone.
  if (IsLeadByte(lead) && text[1] != '\0')
    return static_cast<uint16_t>(lead | (static_cast<uint8_t>(text[1]) << 8));
  return lead;
}

void GlyphBitmap::ClearSquare(int32_t side) {
  side = std::clamp(side, 0, kGlyphBitmapSize);
  // Whole bytes are cleared, so side 12 clears 2 bytes per row, and up to 7 pixels right of the
  // square are cleared too.
  const int32_t bytes = (side + 7) / 8;
  for (int32_t y = 0; y < side; ++y) std::memset(bits + y * kBytesPerRow, 0, static_cast<size_t>(bytes));
}

namespace {

int32_t WeightOf(int32_t weightIndex) {
  // Any index outside 0-4 uses entry 4, the heaviest weight.
  return kFontWeights[(weightIndex >= 0 && weightIndex <= 4) ? weightIndex : 4];
}

FontId MakeFont(FontEngine* engine, const char* face, int32_t height, int32_t weightIndex) {
  if (!engine) return 0;
  FontDescription d;
  d.face = face;
  d.height = height;
  d.weight = WeightOf(weightIndex);
  d.fixedPitch = true;
  return engine->CreateFont(d);
}

// Clears the side x side square and draws the character into it.
void Rasterise(FontEngine* engine, FontId font, GlyphBitmap& bitmap, uint16_t character,
               int32_t side) {
  // The side is limited to the bitmap. With no engine or no font, the square is only cleared, so
  // the coverage comes out empty.
  const int32_t clipped = std::min(side, kGlyphBitmapSize);
  bitmap.ClearSquare(clipped);
  if (engine && font != 0 && clipped > 0)
    engine->DrawCharacter(font, character, bitmap.bits, GlyphBitmap::kBytesPerRow, clipped, clipped);
}

inline uint16_t ToRgb565(uint32_t r, uint32_t g, uint32_t b) {
  // Keeps the top 5, 6 and 5 bits: (255, 255, 255) gives 0xFFFF.
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Level a (1-62 of 64 steps) of colour k over pixel p; red and blue are
// worked on together, green alone.
inline uint16_t Blend64(uint32_t p, uint32_t k, uint32_t a) {
  // The zero green gap between red and blue leaves room for blue's product. After the shift, the
  // mask drops what spilled into it. Because (64 - a) + a is 64, a = 32 gives the plain average.
  const uint32_t rb = (((p & 0xF81F) * (64 - a) + (k & 0xF81F) * a) >> 6) & 0xF81F;
  const uint32_t g = (((p & 0x07E0) * (64 - a) + (k & 0x07E0) * a) >> 6) & 0x07E0;
  return static_cast<uint16_t>(rb | g);
}

inline uint16_t Darken64(uint32_t p, uint32_t a) {
  const uint32_t rb = (((p & 0xF81F) * (64 - a)) >> 6) & 0xF81F;
  const uint32_t g = (((p & 0x07E0) * (64 - a)) >> 6) & 0x07E0;
  return static_cast<uint16_t>(rb | g);
}

// One pass of a cell onto the back buffer: the colour, or black for the shadow.
template <bool kShadow>
void BlendCell(const Surface& s, const GlyphCoverage& c, int32_t x, int32_t y, uint16_t k) {
  const int32_t size = c.size;
  // Rows and columns are clipped to the surface. Per row, only the span between the coverage's
  // start and end is visited.
  const int32_t j0 = std::max(0, -y);
  const int32_t j1 = std::min(size, s.height - y);
  for (int32_t j = j0; j < j1; ++j) {
    const int32_t start = std::max<int32_t>(c.rowStart[static_cast<size_t>(j)], -x);
    const int32_t end = std::min<int32_t>(c.rowEnd[static_cast<size_t>(j)], s.width - x);
    if (start >= end) continue;
    uint16_t* row = s.Row(y + j) + x;
    const uint8_t* level = c.levels.data() + static_cast<ptrdiff_t>(j) * size;
    for (int32_t i = start; i < end; ++i) {
      const uint32_t a = level[i];
      if (a == 0) continue;
      // Levels of 63 and above write the colour, or black for the shadow, without blending.
      if (a >= 63) {
        row[i] = kShadow ? 0 : k;
      } else {
        row[i] = kShadow ? Darken64(row[i], a) : Blend64(row[i], k, a);
      }
    }
  }
}

// One pass of a character into a picture with an alpha plane, with levels
// 0-255.
void BlendIntoImage(Image& image, const GlyphCoverage& c, int32_t x, int32_t y, uint16_t k) {
  const int32_t size = c.size;
  const int32_t area = c.factor * c.factor;
  const auto w = static_cast<int32_t>(image.width);
  const auto h = static_cast<int32_t>(image.height);
  for (int32_t j = std::max(0, -y); j < std::min(size, h - y); ++j) {
    const int32_t start = std::max<int32_t>(c.rowStart[static_cast<size_t>(j)], -x);
    const int32_t end = std::min<int32_t>(c.rowEnd[static_cast<size_t>(j)], w - x);
    const ptrdiff_t rowAt = static_cast<ptrdiff_t>(y + j) * w + x;
    const uint8_t* count = c.counts.data() + static_cast<ptrdiff_t>(j) * size;
    for (int32_t i = start; i < end; ++i) {
      // The count of set subpixels out of factor squared becomes 0-255. With factor 4 and 8 of 16
      // set, g is 127, so alpha 0 becomes 126 and the colour is blended at level 31 of 64.
      const uint32_t g = 255u * count[i] / static_cast<uint32_t>(area);
      if (g == 0) continue;
      uint16_t& p = image.pixels[rowAt + i];
      uint8_t* alpha = image.alpha ? &image.alpha[rowAt + i] : nullptr;
      if (g >= 255) {
        p = k;
        if (alpha) *alpha = 255;
      } else {
        if (alpha) *alpha = static_cast<uint8_t>(*alpha + (((255u - *alpha) * g) >> 8));
        const uint32_t a = g >> 2;
        if (a > 0) p = Blend64(p, k, a);
      }
    }
  }
}

}  // namespace

MessageFont::MessageFont(FontEngine* engine) : engine_(engine) {
  std::memcpy(face_, kDefaultFaceName, sizeof kDefaultFaceName);
  faceId_ = cache_.FaceId(face_);
}

MessageFont::~MessageFont() { ReleaseMessageFont(*this); }

void MessageFont::SetEngine(FontEngine* engine) {
  ReleaseMessageFont(*this);
  engine_ = engine;
  cache_.Clear();
}

const GlyphCoverage* MessageFont::Coverage(GlyphBitmap& bitmap, uint16_t character, int32_t size,
                                           int32_t factor) {
  // The factor is clamped to 1-4 before it enters the cache key.
  factor = std::clamp(factor, 1, kMaxSupersampling);
  // No cell is larger than the glyph bitmap; a size beyond it (a damaged
  // record) draws nothing rather than asking the engine for a giant font.
  if (size <= 0 || size > kGlyphBitmapSize) return nullptr;
  const GlyphCoverage* hit =
      cache_.Find(GlyphCache::Key(character, size, factor, faceId_, weightIndex_));
  if (hit) return hit;
  const int32_t side = size * factor;
  // The engine font is remade only on a cache miss at a new pixel height.
  if (height_ != side) {
    MakeMessageFont(*this, side, weightIndex_);
    // A face the engine could not make has become the default one.
    hit = cache_.Find(GlyphCache::Key(character, size, factor, faceId_, weightIndex_));
    if (hit) return hit;
  }
  Rasterise(engine_, font_, bitmap, character, side);
  ++rasterised_;
  GlyphCoverage c =
      CoverageFromBitmap(bitmap.bits, GlyphBitmap::kBytesPerRow, kGlyphBitmapSize, size, factor);
  if (font_ == 0) {
    // Nothing drawn for want of a font: shown blank, not remembered.
    static GlyphCoverage blank;
    blank = std::move(c);
    return &blank;
  }
  return cache_.Insert(GlyphCache::Key(character, size, factor, faceId_, weightIndex_),
                       std::move(c));
}

int32_t MakeMessageFont(MessageFont& font, int32_t pixelHeight, int32_t weightIndex) {
  ReleaseMessageFont(font);
  // The height is stored even when no font could be made, so Coverage does not retry at the same
  // side.
  font.height_ = pixelHeight;
  font.weightIndex_ = (weightIndex >= 0 && weightIndex <= 4) ? weightIndex : kDefaultWeightIndex;
  font.font_ = MakeFont(font.engine_, font.face_, pixelHeight, font.weightIndex_);
  // The default face is tried only once, and only when the stored face is not already the default.
  if (font.font_ == 0 && std::strcmp(font.face_, kDefaultFaceName) != 0) {
    std::memcpy(font.face_, kDefaultFaceName, sizeof kDefaultFaceName);
    font.faceId_ = font.cache_.FaceId(font.face_);
    font.font_ = MakeFont(font.engine_, font.face_, pixelHeight, font.weightIndex_);
  }
  return font.font_ != 0 ? 1 : 0;
}

void SetMessageFace(MessageFont& font, const char* face) {
  // A name that does not fit with its terminator leaves the face and font unchanged.
  if (!face || std::strlen(face) >= kFaceNameCapacity) return;
  std::strcpy(font.face_, face);
  font.faceId_ = font.cache_.FaceId(font.face_);
  MakeMessageFont(font, font.height_, font.weightIndex_);
}

void ReleaseMessageFont(MessageFont& font) {
  if (font.font_ != 0 && font.engine_) font.engine_->DeleteFont(font.font_);
  font.font_ = 0;
}

void RenderCell(MessageFont& font, GlyphBitmap& bitmap, const Surface& backBuffer, GlyphCell& cell,
                int32_t factor, bool shadow) {
  const GlyphCoverage* c = font.Coverage(bitmap, cell.character, cell.size, factor);
  if (c) {
    // The shadow goes one pixel down and right, in black, before the text, so the text covers it.
    if (shadow) BlendCell<true>(backBuffer, *c, cell.left + 1, cell.top + 1, 0);
    // The cell colour has red in its low byte, the reverse of DrawString's 0xRRGGBB.
    const uint16_t k = ToRgb565(cell.color & 0xFF, (cell.color >> 8) & 0xFF, (cell.color >> 16) & 0xFF);
    BlendCell<false>(backBuffer, *c, cell.left, cell.top, k);
  }
  cell.drawState = 0;
}

namespace {

// Draws a string into a picture, taking each character's coverage from get.
template <class Get>
void DrawString(Image& image, const char* text, int32_t size, int32_t spacing, uint32_t rgb,
                int32_t x, int32_t y, bool shadow, Get get) {
  if (!image.pixels || !text) return;
  image.MarkChanged();
  // l is the cell's side in target pixels; a size that maps to 0 draws nothing but still marks the
  // picture changed.
  const int32_t l = ToTargetX(size);
  if (l <= 0) return;
  // 64-bit pen: any spacing a caller passes must not wrap it.
  int64_t tx = ToTargetX(x);
  const int32_t ty = ToTargetY(y);
  const int64_t step = ToTargetX(spacing);
  const auto width = static_cast<int64_t>(image.width);
  const uint16_t k = ToRgb565((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  for (const char* p = text; *p != '\0';) {
    const bool wide = IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0';
    const uint16_t character = CellCharacter(p);
    p += wide ? 2 : 1;
    // Characters wholly to the left or starting past the right edge are skipped, but the pen still
    // advances.
    if (tx > -l - 1 && tx < width) {
      if (const GlyphCoverage* c = get(character, l)) {
        const auto px = static_cast<int32_t>(tx);
        if (shadow) BlendIntoImage(image, *c, px + 1, ty + 1, 0);
        BlendIntoImage(image, *c, px, ty, k);
      }
    }
    // A double-byte character advances l and a single-byte one l / 2, each plus the spacing: with
    // l 24 and step 2, 26 and 14.
    tx += (wide ? l : l / 2) + step;
  }
}

}  // namespace

void DrawTextIntoImage(MessageFont& font, GlyphBitmap& bitmap, Image& image, const char* text,
                       int32_t size, int32_t spacing, uint32_t rgb, int32_t x, int32_t y,
                       int32_t factor, bool shadow) {
  DrawString(image, text, size, spacing, rgb, x, y, shadow, [&](uint16_t character, int32_t l) {
    return font.Coverage(bitmap, character, l, factor);
  });
}

void DrawTextIntoImageFixedFace(MessageFont& font, GlyphBitmap& bitmap, Image& image,
                                const char* text, int32_t size, int32_t spacing, uint32_t rgb,
                                int32_t x, int32_t y, int32_t factor, bool shadow,
                                int32_t weightIndex) {
  factor = std::clamp(factor, 1, kMaxSupersampling);
  weightIndex = (weightIndex >= 0 && weightIndex <= 4) ? weightIndex : kDefaultWeightIndex;
  GlyphCache& cache = font.cache();
  const uint16_t face = cache.FaceId(kDefaultFaceName);
  FontEngine* engine = font.engine();
  FontId temporary = 0;
  bool made = false;
  static GlyphCoverage blank;
  DrawString(image, text, size, spacing, rgb, x, y, shadow,
             [&](uint16_t character, int32_t l) -> const GlyphCoverage* {
               // Larger cells than the bitmap draw nothing.
               if (l > kGlyphBitmapSize) return nullptr;
               const uint64_t key = GlyphCache::Key(character, l, factor, face, weightIndex);
               if (const GlyphCoverage* hit = cache.Find(key)) return hit;
               // The temporary font is made once, at the first cache miss, at that miss's l times
               // the factor. It is deleted after the whole string.
               if (!made) {
                 temporary = MakeFont(engine, kDefaultFaceName, l * factor, weightIndex);
                 made = true;
               }
               Rasterise(engine, temporary, bitmap, character, l * factor);
               GlyphCoverage c = CoverageFromBitmap(bitmap.bits, GlyphBitmap::kBytesPerRow,
                                                    kGlyphBitmapSize, l, factor);
               if (temporary == 0) {
                 blank = std::move(c);
                 return &blank;
               }
               // Entries go into the message font's cache, keyed by the default face's id and this
               // weight index.
               return cache.Insert(key, std::move(c));
             });
  if (temporary != 0) engine->DeleteFont(temporary);
}
