// The desktop message box's text: decoded from UTF-8, broken into lines that
// fit the box, and drawn with the player's own fonts whatever the language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/platform/freetype_font_engine.h"
#include "player/platform/text_layout.h"

namespace {

TEST(MessageBoxLayout, DecodesUtf8AndMarksBrokenBytes) {
  const struct {
    const char* name;
    std::string utf8;
    std::u32string expected;
  } cases[] = {
      {"ASCII and kana", "a\xE3\x83\x87", U"a\u30C7"},
      {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"a stray byte", "a\xFF-", U"a\uFFFD-"},
      {"cut short at the end", "\xE3\x83", U"\uFFFD\uFFFD"},
      {"an overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"a surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeUtf8(c.utf8), c.expected);
  }
}

// Latin characters 10 pixels wide, Japanese ones 20; the box is 100 wide.
int32_t TestAdvance(char32_t c) {
  return c >= 0x2E80 ? 20 : 10;
}

TEST(MessageBoxLayout, BreaksLinesToTheBoxWidth) {
  const struct {
    const char* name;
    std::u32string text;
    std::vector<std::u32string> lines;
  } cases[] = {
      {"fits", U"short", {U"short"}},
      {"at a space, which goes", U"one two three four", {U"one two", U"three four"}},
      {"the text's own breaks stay", U"a\nb\n", {U"a", U"b", U""}},
      {"a path after a slash, an overlong word at the edge",
       U"/tmp/a-long-folder/data/",
       {U"/tmp/", U"a-long-fol", U"der/data/"}},
      {"Japanese anywhere, a full stop hangs rather than start a line",
       U"\u30C7\u30FC\u30BF\u30D5\u30A9\u30EB\u30C0\u304C\u898B\u3064\u304B\u308A\u307E\u305B\u3093"
       U"\u3002",
       {U"\u30C7\u30FC\u30BF\u30D5\u30A9", U"\u30EB\u30C0\u304C\u898B\u3064",
        U"\u304B\u308A\u307E\u305B\u3093\u3002"}},
      {"Japanese then English",
       U"\u898B\u3064\u304B\u308A\u307E\u305B\u3093 No data",
       {U"\u898B\u3064\u304B\u308A\u307E", U"\u305B\u3093 No", U"data"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WrapMessage(c.text, 100, TestAdvance), c.lines);
  }
}

// The box's Japanese line is drawn from Unicode with an installed Japanese
// face: every character has a glyph, as wide as the cell.
TEST(MessageBoxLayout, TheFontEngineDrawsJapaneseFromUnicode) {
  FreeTypeFontEngine fonts;
  FontDescription description;
  description.height = 18;
  description.fixedPitch = false;
  const FontId font = fonts.CreateFont(description);
  ASSERT_NE(font, 0) << "no font (fonts-ipafont-gothic: scripts/install-deps)";
  for (char32_t c : std::u32string(U"\u30C7\u30FC\u30BF\u898B\u3064")) {
    SCOPED_TRACE(static_cast<uint32_t>(c));
    std::vector<uint8_t> bits(5 * 18, 0);
    const int32_t advance = fonts.DrawCodePoint(font, c, bits.data(), 5, 36, 18);
    EXPECT_GE(advance, 16);
    int set = 0;
    for (uint8_t b : bits) set += __builtin_popcount(b);
    EXPECT_GT(set, 10);
  }
  std::vector<uint8_t> bits(5 * 18, 0);
  EXPECT_EQ(fonts.DrawCodePoint(font, 0x10FFFD, bits.data(), 5, 36, 18),
            FreeTypeFontEngine::kNoGlyph);
}

}  // namespace
