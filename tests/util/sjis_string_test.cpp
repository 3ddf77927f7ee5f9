/*
 * Tests the Shift-JIS aware string helpers: lead-byte detection, case-insensitive comparison, a
 * backward search, tokenizing, number parsing and bounded copies. The rule they share is that a
 * two-byte character is handled as one unit, so its trail byte is never matched as '\\', folded as
 * a letter or split from its lead byte.
 */
#include "common/sjis_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SjisString, LeadBytes) {
  for (int b = 0; b < 256; ++b) {
    // Lead bytes lie in 0x81-0x9F and 0xE0-0xFC, and every other byte, ASCII included, stands
    // alone.
    bool expected = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(IsLeadByte(static_cast<unsigned char>(b)), expected ? 1 : 0) << b;
  }
}

TEST(SjisString, Comparisons) {
  struct {
    const char* a;
    const char* b;
    // startsWith is 1 when a begins with b, not the reverse.
    int equal;
    int startsWith;
  } cases[] = {
      {"Voice", "VOICE", 1, 1},
      {"ab", "abc", 0, 0},
      {"abc", "ab", 0, 1},
      {"VOICE\\sys", "voice", 0, 1},
      {"\x82\x60", "\x82\x81", 0, 0},  // full-width A and a are not folded
      {"\x83\x5C\\x", "\x83\x5C\\X", 1, 1},
      {"[", "{", 0, 0},  // only letters fold
      {"", "", 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EqualNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(StartsWithNoCase(c.a, c.b), c.startsWith) << c.a << " / " << c.b;
  }
}

TEST(SjisString, FindLastCharSkipsTrailBytes) {
  // 0x95 0x5C and 0x83 0x5C are characters whose trail byte is '\'.
  const char* path = "a\\\x95\x5C\\\x83\x5C";
  const char* found = FindLastChar(path, '\\');
  ASSERT_NE(found, nullptr);
  // Index 4 is the backslash between the two characters, and the 0x5C trail bytes at indices 3 and
  // 6 are skipped.
  EXPECT_EQ(found - path, 4);
  EXPECT_EQ(FindLastChar("\x95\x5C", '\\'), nullptr);
  EXPECT_EQ(FindLastChar("abc", 'x'), nullptr);
}

TEST(SjisString, ReadToken) {
  struct {
    const char* src;
    const char* delimiters;
    bool skipBlanks;
    const char* token;
    const char* rest;
  } cases[] = {
      {"KEY = value", "=", true, "KEY", "= value"},
      {" a b\tc ", "", true, "abc", ""},
      {"\"a=b\"=c", "=", false, "a=b", "=c"},
      {"\"\"x", "", false, "x", ""},
      {"\"open", "", false, "open", ""},
      {"a\r\nb", "", true, "ab", ""},
      {"name]tail", "]", true, "name", "]tail"},
  };
  // With skipBlanks, spaces, tabs and line breaks are dropped anywhere in the token. Quotes group
  // text that would otherwise stop at a delimiter, and an unclosed quote runs to the end.
  for (const auto& c : cases) {
    char out[64];
    const char* stop = ReadToken(c.src, out, sizeof out, c.delimiters, c.skipBlanks);
    EXPECT_STREQ(out, c.token) << c.src;
    EXPECT_STREQ(stop, c.rest) << c.src;
  }
  // Cut short at the capacity, never in the middle of a double-byte character.
  struct {
    const char* src;
    const char* token;
  } cut[] = {
      {"abcdef", "abc"},
      {"ab\x95\x5C", "ab"},
      {"a\x95\x5C"
       "b",
       "a\x95\x5C"},
      {"ab\x95\x5C"
       "c",
       "ab"},
  };
  for (const auto& c : cut) {
    char small[4];
    // Four bytes hold 3 of text, so when "ab" is followed by a two-byte character that would need
    // a fourth byte, the character is left out rather than split.
    ReadToken(c.src, small, sizeof small, "", false);
    EXPECT_STREQ(small, c.token) << c.src;
  }
}

TEST(SjisString, ParseNumber) {
  struct {
    const char* text;
    int32_t value;
    int sign;
  } cases[] = {
      {"-15", -15, 1}, {"0x1F", 31, -1}, {"0xff", 255, -1}, {"1a2", 102, -1},
      {"+7", 7, 0},    {"", 0, -1},      {"42", 42, -1},    {"-2147483648", INT32_MIN, 1},
  };
  for (const auto& c : cases) {
    int32_t v = 99;
    // The return is 1 for a leading '-', 0 for '+' and -1 with no sign; a 0x prefix reads hex, and
    // other non-digits are skipped, so "1a2" gives 102.
    EXPECT_EQ(ParseNumber(c.text, &v), c.sign) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(SjisString, BoundedCopyKeepsCharactersWhole) {
  char out[4];
  // "ab" plus the two-byte character and a terminator would need 5 bytes, so the copy stops after
  // 2.
  EXPECT_EQ(StringCopyBounded(out, sizeof out, "ab\x82\x60"), 2u);
  EXPECT_STREQ(out, "ab");
  char buf[8] = "ab";
  // The append fills up to capacity minus one and returns the resulting length of 7.
  EXPECT_EQ(StringAppendBounded(buf, sizeof buf, "cdefghij"), 7u);
  EXPECT_STREQ(buf, "abcdefg");
}

}  // namespace
