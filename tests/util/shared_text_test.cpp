/*
 * Checks the Shift-JIS to UTF-16 conversion and the shared text buffer, where SetSharedText stores
 * a string and GetSharedText copies it out, cut to the caller's capacity.
 */
#include "common/shared_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SharedText, WideConversionOfShiftJis) {
  struct {
    const char* sjis;
    std::u16string wide;
  } cases[] = {
      {"", u""},
      {"save\\001.dat", u"save\\001.dat"},
      {"\x82\xA0\x83\x41", u"\u3042\u30A2"},  // hiragana a, katakana a
      {"\xB1", u"\uFF71"},                    // half-width katakana a
      {"\x81\x5C", u"\u2015"},                // the code page's own dash mapping
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::u16string(ToWideShared(c.sjis)), c.wide) << c.sjis;
  }
}

TEST(SharedText, CopiesOutAtMostTheCapacity) {
  SetSharedText(
      "\x82\xA0"
      "bc");
  char whole[16];
  GetSharedText(whole, sizeof whole);
  EXPECT_STREQ(whole,
               "\x82\xA0"
               "bc");
  // Three bytes hold the two-byte character and the terminator, so "bc" is dropped.
  char small[3];
  GetSharedText(small, sizeof small);
  EXPECT_STREQ(small, "\x82\xA0");
  SetSharedText("");
  GetSharedText(whole, sizeof whole);
  EXPECT_STREQ(whole, "");
}

}  // namespace
