// Text for the desktop's own boxes (the message box, the notices over the
// picture) laid out in lines: decoded from UTF-8 and broken to a width, in any
// language.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The characters of a UTF-8 text; a byte that starts no valid character
// becomes U+FFFD.
std::u32string DecodeUtf8(const std::string& utf8);

// The lines of a text no wider than width, given each character's advance.
// The text's own line breaks stay. A line is broken after a space (which is
// dropped), after a slash (so that a long path breaks between its folders),
// or around a Japanese character; a word wider than the box is broken where
// it reaches the edge. Every character of the text is on some line except the
// spaces at the breaks.
std::vector<std::u32string> WrapMessage(const std::u32string& text, int32_t width,
                                        const std::function<int32_t(char32_t)>& advance);
