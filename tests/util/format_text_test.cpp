#include "common/format_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Case {
  const char* format;
  std::vector<FormatArg> args;
  std::string expected;
};

std::string Render(const char* format, const std::vector<FormatArg>& args) {
  char out[512];
  FormatTextV(out, sizeof out, format, args.data(), args.size());
  return out;
}

TEST(FormatText, Directives) {
  const std::vector<Case> cases = {
      {"save%z3.dat", {7}, "save007.dat"},
      {"%z3", {1234}, "234"},
      {"%z3", {1000}, "000"},
      {"%z2", {123}, "23"},
      {"%z4-%z2-%z2", {2005, 3, 9}, "2005-03-09"},
      {
          "%z",
          {42},
          "",
      },
      {"%z123", {5}, "0000000000053"},  // width 12, then the text 3
      {"%d", {-12}, "12"},
      {"%d+", {-12}, "-12"},
      {"%d+", {12}, "+12"},
      {"%d-", {12}, "12"},
      {"%d-", {-12}, "-12"},
      {"%d-3", {12}, " 12"},
      {"%d+4", {-5}, "  -5"},
      {"%d+2", {-12}, "-12"},  // no pad position left: the sign goes in front
      {"%d2", {0}, " 0"},
      {"%d", {0}, "0"},
      {"%d", {-2147483647 - 1}, "2147483648"},
      {"%u", {0}, "0"},
      {"%u+3", {7}, "  7"},
      {"%lu", {4000000000u}, "4000000000"},
      {"%x4", {255}, "00FF"},
      {"%x", {255}, ""},
      {"%lx8", {0xDEADBEEFu}, "DEADBEEF"},
      {"%x2", {0x1234}, "34"},
      {"%o3", {8}, "010"},
      {"%t", {12345678901234ull}, "12345678901234"},
      {"%t15", {12345678901234ull}, " 12345678901234"},
      {"%f2.2", {22.05}, "22.05"},
      {"%f2.2", {44.1}, "44.10"},
      {"%f2.2", {3.999}, " 3.99"},
      {"%f2", {3.5}, " 3."},
      {"%f.3", {1.5}, "1.500"},
      {"%f.2", {0.5}, "0.50"},             // no width: all the integer digits
      {"%f0.2", {0.5}, ".50"},             // width 0: none
      {"%x12", {0x1234}, "000000001234"},  // wider than 32 bits hold: zero-padded
      {"%f+3.1", {-2.25}, " -2.2"},
      {"%s3", {"abcdef"}, "abc"},
      {"%s3", {"a"}, "a  "},
      {"%s", {"voice"}, "voice"},
      {"%c%c", {'O', 'K'}, "OK"},
      {"100%%", {}, "100%"},
      {"%q%z2", {5}, "05"},     // unknown letter: nothing, no argument taken
      {"%lq%z2", {5}, "05"},    // unknown letter after l: dropped with %l
      {"end%", {}, "end%"},     // a lone % at the end stays text
      {"%z2%z2", {1}, "0100"},  // a missing argument renders as 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Render(c.format, c.args), c.expected) << "format " << c.format;
  }
}

TEST(FormatText, FullWidthForms) {
  const std::vector<Case> cases = {
      {"%D2", {5}, "\x81\x40\x82\x54"},     {"%Z2", {7}, "\x82\x4F\x82\x56"},
      {"%D+", {-3}, "-\x82\x52"},          // a sign without width stays half-width
      {"%D+2", {-3}, "\x81\x51\x82\x52"},  // inside the width it is converted, '-' to 81 51
      {"%X2", {0xAB}, "\x82\x60\x82\x61"},  {"%S", {"A-_"}, "\x82\x60\x81\x51\x81\x51"},
      {"%S2", {"abc"}, "\x82\x81\x82\x82"}, {"%S3", {"a"}, "\x82\x81    "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Render(c.format, c.args), c.expected) << "format " << c.format;
  }
}

TEST(FormatText, AppendDirectiveKeepsExistingText) {
  char out[32] = "data\\";
  FormatText(out, sizeof out, "%rbgm\\%z3.ogg", 12);
  EXPECT_STREQ(out, "data\\bgm\\012.ogg");
}

TEST(FormatText, NeverWritesPastCapacity) {
  char out[16];
  std::memset(out, 'X', sizeof out);
  size_t n = FormatText(out, 8, "%s-%z4", "abcdefgh", 12);
  EXPECT_EQ(n, 7u);
  EXPECT_STREQ(out, "abcdefg");
  EXPECT_EQ(out[8], 'X');
  EXPECT_EQ(FormatText(out, 0, "abc"), 0u);
  EXPECT_EQ(out[0], 'a');  // nothing written at capacity 0
}

// Zero-padded and space-padded decimals against the C library, every value in
// a range and every width that the data uses.
TEST(FormatText, DecimalMatchesReference) {
  char out[64], ref[64], fmt[8];
  for (int width = 1; width <= 6; ++width) {
    unsigned mod = 1;
    for (int i = 0; i < width; ++i) mod *= 10;
    for (unsigned v = 0; v < 120000; v += (v < 2000 ? 1 : 7)) {
      std::snprintf(fmt, sizeof fmt, "%%z%d", width);
      FormatText(out, sizeof out, fmt, v);
      std::snprintf(ref, sizeof ref, "%0*u", width, v % mod);
      ASSERT_STREQ(out, ref) << fmt << " of " << v;
      std::snprintf(fmt, sizeof fmt, "%%u%d", width);
      FormatText(out, sizeof out, fmt, v);
      if (v < mod) {
        std::snprintf(ref, sizeof ref, "%*u", width, v);
      } else {
        std::snprintf(ref, sizeof ref, "%0*u", width, v % mod);
      }
      ASSERT_STREQ(out, ref) << fmt << " of " << v;
    }
  }
}

TEST(ToFullWidth, ConvertsSingleBytesOnly) {
  struct {
    const char* in;
    const char* out;
    size_t replaced;
  } cases[] = {
      {"A-_", "\x82\x60\x81\x51\x81\x51", 3},
      {"\xB1", "\x83\x41", 1},
      {"\x88\x9F"
       "1",
       "\x88\x9F\x82\x50", 1},  // a double-byte character stays
      {"\x7F\x80", "\x7F\x80", 0},
      {"\\~", "\x81\x8F\x81\x50", 2},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    char out[32];
    EXPECT_EQ(ToFullWidth(out, sizeof out, c.in), c.replaced) << c.in;
    EXPECT_STREQ(out, c.out) << c.in;
  }
}

}  // namespace
