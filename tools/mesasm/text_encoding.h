// The assembler's sources are UTF-8; the compiled scripts hold Shift-JIS.
#pragma once

#include <string>

// Converts UTF-8 text to Shift-JIS (code page 932). Returns false when a
// character has no Shift-JIS form or the input is not valid UTF-8.
bool Utf8ToSjisStrict(const std::string& utf8, std::string* sjis);
// The reverse, for the disassembler's listing; false on invalid Shift-JIS.
bool SjisToUtf8Strict(const std::string& sjis, std::string* utf8);
