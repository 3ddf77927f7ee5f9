// One character placed on the screen: the unit the message window lays out,
// the font renderer draws onto the back buffer and the text log stores.
#pragma once

#include <cstdint>

struct GlyphCell {
  int32_t inUse = 0;       // 1 while the cell holds a character
  int16_t drawState = 0;   // 1 draw in the next frame, 0 drawn; 2 and above never redrawn
  uint16_t character = 0;  // double-byte: its two bytes, lead byte low; else the byte
  int32_t size = 0;        // target pixels, square
  uint32_t color = 0;      // red in the low byte, then green, then blue
  int16_t left = 0;        // target pixels
  int16_t top = 0;
  int16_t right = 0;       // left + size + 1 (room for the shadow)
  int16_t bottom = 0;      // top + size + 1
};
static_assert(sizeof(GlyphCell) == 24, "a glyph cell is 24 bytes, as the text log stores it");

// The cell form of the character at text (one byte, or two after a lead byte).
uint16_t CellCharacter(const char* text);
