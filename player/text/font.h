// The player's text drawing. The platform's font engine draws one character
// at a time, black and white, into a one-bit glyph bitmap; the player scales
// that down by box filtering into coverage levels and blends them into its
// RGB565 pictures, which gives antialiased text at four quality levels (the
// supersampling factor 1-4). Also here: the plain grey writer of the popup
// menu and the status line (MenuTextWriter), and the list of fonts the
// reader may choose for the message text (FontList).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "player/imaging/pixel_rect.h"
#include "player/platform/font_engine.h"
#include "player/core/presenter.h"
#include "player/text/glyph_cache.h"
#include "player/text/glyph_cell.h"

struct Image;

// The default face, "ＭＳ ゴシック" in Shift-JIS; the font engine resolves it
// to an installed Japanese gothic.
extern const char kDefaultFaceName[];
constexpr size_t kFaceNameCapacity = 128;  // bytes, the NUL included
// Font weights by weight index.
constexpr int32_t kFontWeights[5] = {0, 200, 400, 600, 900};
constexpr int32_t kDefaultWeightIndex = 4;
// The largest supersampling factor, and the glyph bitmap's side.
constexpr int32_t kMaxSupersampling = 4;
constexpr int32_t kGlyphBitmapSize = 256;

// The one-bit picture a character is rasterised into: 256 x 256 pixels, top
// down, 32 bytes per row, bit 7 the leftmost pixel; 1 is white.
struct GlyphBitmap {
  static constexpr int32_t kBytesPerRow = kGlyphBitmapSize / 8;
  uint8_t bits[kGlyphBitmapSize * kBytesPerRow] = {};

  // Clears the top-left side x side square to black.
  void ClearSquare(int32_t side);
  bool Bit(int32_t x, int32_t y) const {
    return (bits[y * kBytesPerRow + (x >> 3)] >> (7 - (x & 7))) & 1;
  }
};

// The message font: one per process, held by the engine. It is made for one
// pixel height at a time and remade when the drawn size changes. The cache
// keeps every character it rendered, so a cell drawn again costs no
// rasterising and, on a hit, no remaking of the font either.
class MessageFont {
 public:
  explicit MessageFont(FontEngine* engine = nullptr);
  ~MessageFont();
  MessageFont(const MessageFont&) = delete;
  MessageFont& operator=(const MessageFont&) = delete;

  void SetEngine(FontEngine* engine);
  FontEngine* engine() const { return engine_; }

  FontId font() const { return font_; }
  const char* face() const { return face_; }
  int32_t height() const { return height_; }
  int32_t weightIndex() const { return weightIndex_; }
  GlyphCache& cache() { return cache_; }
  // How many characters were rasterised through the font engine.
  uint64_t Rasterised() const { return rasterised_; }

  // The coverage of one character drawn at size x factor pixels in this
  // font's face and weight: from the cache, or rendered into the bitmap
  // (remaking the font at that height when it differs) and kept.
  const GlyphCoverage* Coverage(GlyphBitmap& bitmap, uint16_t character, int32_t size,
                                int32_t factor);

 private:
  friend int32_t MakeMessageFont(MessageFont&, int32_t, int32_t);
  friend void SetMessageFace(MessageFont&, const char*);
  friend void ReleaseMessageFont(MessageFont&);
  FontEngine* engine_ = nullptr;
  FontId font_ = 0;
  char face_[kFaceNameCapacity] = {};
  int32_t height_ = 0;
  int32_t weightIndex_ = kDefaultWeightIndex;
  uint16_t faceId_ = 0;
  GlyphCache cache_;
  uint64_t rasterised_ = 0;
};

// Makes the message font at a pixel height and weight index (0-4; others
// are taken as 4), releasing the previous one. Falls back to the default
// face when the engine cannot make the stored one. 1 when a font was made.
int32_t MakeMessageFont(MessageFont& font, int32_t pixelHeight, int32_t weightIndex);
// Stores a face name (ignored when it is 128 bytes or longer) and remakes the
// font with the current height and weight index.
void SetMessageFace(MessageFont& font, const char* face);
void ReleaseMessageFont(MessageFont& font);

// Draws one cell onto the back buffer (RGB565) with supersampling factor
// 1-4, its shadow first when asked, and sets its draw state to 0.
void RenderCell(MessageFont& font, GlyphBitmap& bitmap, const Surface& backBuffer, GlyphCell& cell,
                int32_t factor, bool shadow);

// Draws a string into a picture and its alpha plane: size and spacing and
// the position in virtual units, colour 0xRRGGBB. The message font draws it.
void DrawTextIntoImage(MessageFont& font, GlyphBitmap& bitmap, Image& image, const char* text,
                       int32_t size, int32_t spacing, uint32_t rgb, int32_t x, int32_t y,
                       int32_t factor, bool shadow);
// The same in a temporary default-face font of the given weight index; the
// message font is left as it was (its cache is shared).
void DrawTextIntoImageFixedFace(MessageFont& font, GlyphBitmap& bitmap, Image& image,
                                const char* text, int32_t size, int32_t spacing, uint32_t rgb,
                                int32_t x, int32_t y, int32_t factor, bool shadow,
                                int32_t weightIndex);

// The popup menu's writer: grey text without antialiasing straight into
// portrait frame memory, in its own default-face font of weight 400.
class MenuTextWriter {
 public:
  static constexpr int32_t kBitmapSize = 32;
  static constexpr int32_t kBytesPerRow = 4;

  MenuTextWriter(FontEngine& engine, const DisplayProperties& display);
  ~MenuTextWriter();
  MenuTextWriter(const MenuTextWriter&) = delete;
  MenuTextWriter& operator=(const MenuTextWriter&) = delete;

  int32_t height() const { return height_; }
  FontId font() const { return font_; }

 private:
  friend void DrawMenuText(MenuTextWriter&, uint16_t*, const char*, int32_t, int32_t, int32_t,
                           int32_t);
  void MakeFont(int32_t height);
  FontEngine& engine_;
  DisplayProperties display_;
  FontId font_ = 0;
  int32_t height_ = 12;
  uint8_t bits_[kBitmapSize * kBytesPerRow] = {};
};

// Portrait buffers of 480 x 640 values hold the landscape picture turned: its
// pixel (X, Y) at index (639 - X) x 480 + Y.
constexpr int32_t kPortraitWidth = 480;
constexpr int32_t kPortraitHeight = 640;

// Draws text at landscape target pixel (x, y) in grey level 0-255 into a
// portrait buffer, or into the display's frame memory when destination is
// null. A height above 0 remakes the writer's font at that height.
void DrawMenuText(MenuTextWriter& writer, uint16_t* destination, const char* text, int32_t x,
                  int32_t y, int32_t grey, int32_t pixelHeight);

// The fonts the reader may choose for the message text.
constexpr int32_t kFontListCapacity = 15;
constexpr size_t kFontNameCapacity = 128;  // bytes, the NUL included

struct FontList {
  char preferred[kFontListCapacity][kFontNameCapacity] = {};
  int32_t preferredCount = 0;
  char found[kFontListCapacity][kFontNameCapacity] = {};
  int32_t foundCount = 0;
  int32_t pass = 0;
};

// Adds a preferred name (a configured PUT_LIST_nn). False, and nothing added,
// for an empty name, a name of 128 bytes or more, or a full list.
bool AddPreferredFont(FontList& list, const char* name);
// Reads PUT_LIST_00 upwards from the configuration file into the preferred
// names, stopping at the first empty one.
void ReadPreferredFonts(FontList& list, const char* profilePath);
// Fills the found names: the installed outline families, preferred ones
// first, names in Shift-JIS (families whose names it cannot write are left
// out). The default face alone when nothing is installed.
void BuildFontList(FontList& list, FontEngine& engine);
int32_t FontIndexOf(const FontList& list, const char* name);  // 0 when absent
const char* FontNameAt(const FontList& list, int32_t index);  // "" beyond the count
int32_t FontCount(const FontList& list);
// A font name as the menu shows it: cut to 24 bytes, or 25 when the 24th is a
// lead byte, so that no character is split.
std::string FontMenuLabel(const char* name);
