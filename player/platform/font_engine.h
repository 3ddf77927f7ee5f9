// The platform's font engine: it makes fonts from a face name, a pixel height
// and a weight, and draws one Shift-JIS character at a time into a one-bit
// bitmap, white on black. Everything finer (antialiasing, colour, blending)
// is the player's own work on top of these bitmaps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A font made by the engine; 0 is no font.
using FontId = int32_t;

struct FontDescription {
  std::string face;         // Shift-JIS face name; empty asks for the default
  int32_t height = 0;       // pixels of the character cell, top to bottom; 0 the usual
  int32_t weight = 400;     // 0 (any) or 100 (thin) to 900 (heavy)
  bool fixedPitch = true;
};

// One installed font family.
struct FontFamily {
  std::string name;      // UTF-8; the Japanese name when the family has one
  bool outline = false;  // TrueType or OpenType outlines (not a bitmap font)
};

class FontEngine {
 public:
  virtual ~FontEngine() = default;

  // Makes a font for a Shift-JIS character set; 0 when the engine has no face
  // to make it from.
  virtual FontId CreateFont(const FontDescription& description) = 0;
  virtual void DeleteFont(FontId font) = 0;

  // Sets the bits of one character's glyph in a one-bit top-down bitmap (bit 7
  // of each byte is the leftmost pixel), the character cell's top-left corner
  // at (0, 0); bits outside the glyph are left alone, and nothing is drawn
  // outside width x height. The character is in the glyph cells' form: a
  // double-byte character as its two bytes with the lead byte low, or a
  // single byte. Returns the character's advance in pixels, or -1 when
  // nothing could be drawn (no font, or a code that is no character).
  virtual int32_t DrawCharacter(FontId font, uint16_t character, uint8_t* bits,
                                int32_t bytesPerRow, int32_t width, int32_t height) = 0;

  // The installed families, each once, in the engine's order: those that
  // write Japanese first, fixed-pitch before proportional, then by name.
  virtual std::vector<FontFamily> ListFamilies() = 0;

  // The family a font draws with (UTF-8); empty for no font.
  virtual std::string FamilyOf(FontId font) = 0;
};
