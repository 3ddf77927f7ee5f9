// Conversions between the data's Shift-JIS (code page 932) and the host's
// Unicode forms, for the places where text leaves or enters the data: font
// names and the characters handed to the font engine.
#pragma once

#include <cstdint>
#include <string>

// The whole text or nothing: false when a character has no form on the other
// side or the input is not valid in its encoding.
bool Utf8ToSjis(const std::string& utf8, std::string* sjis);
bool SjisToUtf8(const std::string& sjis, std::string* utf8);

// One character in the glyph cells' form: a double-byte character as the
// 16-bit value of its two bytes with the lead byte low, or a single byte.
// Returns its Unicode code point, or 0 when it has none.
char32_t SjisCharToUnicode(uint16_t character);
