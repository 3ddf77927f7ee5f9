// The typewriter: where each character of a page lands, and when.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_window_harness.h"

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Text origin (38, 76) of the window at (6, 380): target (35, 364); cells of
// 22 pixels, lines 33 apart; ruby 11 pixels, 11 above the base.
struct CellCase {
  const char* what;
  std::string name;
  std::string text;
  int index;  // cell to check
  int left, top, size;
  int cellCount;
};

class LayoutTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(LayoutTest, CellLandsWhereItShould) {
  const CellCase& c = GetParam();
  WindowHarness h;
  h.Page(c.name, c.text);
  h.TypeAll();
  ASSERT_EQ(h.w->cellCount, c.cellCount);
  const GlyphCell& cell = h.w->cells[static_cast<size_t>(c.index)];
  EXPECT_EQ(cell.left, c.left);
  EXPECT_EQ(cell.top, c.top);
  EXPECT_EQ(cell.size, c.size);
  EXPECT_EQ(cell.right, c.left + c.size + 1);
  EXPECT_EQ(cell.bottom, c.top + c.size + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Page, LayoutTest,
    ::testing::Values(
        CellCase{"full stop hangs in the 25th column", "", Repeat("あ", 24) + "。", 24, 563, 364,
                 22, 25},
        CellCase{"other 25th character opens a line", "", Repeat("あ", 24) + "い", 24, 35, 397, 22,
                 25},
        CellCase{"comma hangs", "", Repeat("あ", 24) + "、", 24, 563, 364, 22, 25},
        CellCase{"closing quote hangs after a full stop", "", Repeat("あ", 24) + "。」", 25, 585,
                 364, 22, 26},
        CellCase{"after the hanging ones the line breaks", "", Repeat("あ", 24) + "。」い", 26, 35,
                 397, 22, 27},
        CellCase{"slash breaks the line", "", "あ/い", 1, 35, 397, 22, 2},
        CellCase{"backslash breaks the line", "", "あ/い\\う", 2, 35, 430, 22, 3},
        CellCase{"line feed breaks the line", "", "あ\nい", 1, 35, 397, 22, 2},
        CellCase{"spaces take no room", "", "あ  い", 1, 57, 364, 22, 2},
        // A name of 8 bytes starts 72 virtual pixels into the window.
        CellCase{"four-character name", "歩美先輩", "あ", 0, 62, 313, 22, 5},
        CellCase{"two-character name", "明里", "あ", 0, 84, 313, 22, 3},
        CellCase{"name does not shorten the first line", "歩美先輩", Repeat("あ", 24) + "い", 27,
                 35 + 23 * 22, 364, 22, 29},
        // Ruby wider than its base: centred, overhanging both sides by 22.
        CellCase{"ruby wider than base", "", "｛ふりがなです／字｝", 1, 13, 353, 11, 7},
        CellCase{"ruby wider than base, last", "", "｛ふりがなです／字｝", 6, 68, 353, 11, 7},
        // Ruby narrower: 11 pixels spread as half gaps of 1.1 at both ends.
        CellCase{"ruby narrower than base", "", "｛しんがっき／新学期｝", 3, 36, 353, 11, 8},
        CellCase{"ruby narrower than base, middle", "", "｛しんがっき／新学期｝", 5, 62, 353, 11,
                 8},
        CellCase{"ruby narrower than base, last", "", "｛しんがっき／新学期｝", 7, 88, 353, 11,
                 8},
        CellCase{"emphasis dots at text size, raised", "", "｛・・／強調｝", 3, 57, 349, 22, 4},
        CellCase{"ruby after emphasis is ruby size again", "", "｛・／強｝｛かん／漢｝", 3, 57, 353,
                 11, 5},
        CellCase{"ruby does not count toward the 24", "", "｛るび／あ｝" + Repeat("あ", 23) + "い",
                 26, 35, 397, 22, 27},
        CellCase{"empty ruby lays out its base only", "", "｛／字｝い", 1, 57, 364, 22, 2},
        CellCase{"page stops at 160 cells", "", Repeat(Repeat("あ", 24) + "/", 8), 159, 35 + 15 * 22,
                 364 + 6 * 33, 22, 160}),
    [](const ::testing::TestParamInfo<CellCase>& info) {
      std::string n = info.param.what;
      for (char& ch : n) {
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return n;
    });

TEST(Layout, NameIsCentredAndColoured) {
  WindowHarness h;
  h.Page("歩美先輩", "");
  h.TypeAll();
  ASSERT_EQ(h.w->cellCount, 4);
  // Centred on x = 128 of the window: its middle lies between the second
  // and the third character.
  const int middle = (h.w->cells[0].left + h.w->cells[3].left + 22) / 2;
  EXPECT_NEAR(middle, (6 + 128) * 640 / 800, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(h.w->cells[static_cast<size_t>(i)].color, kNameColour);
  EXPECT_EQ(h.w->speakerName, Sjis("歩美先輩"));
}

// Under a choice the page just read is laid out again at once, whatever the
// speed, and a tap of that frame is left for the choice.
TEST(Layout, RedrawLastMessageLaysOutAtOnce) {
  WindowHarness h;
  h.engine.settings.messageSpeed = 9;
  h.Page("明里", "あいう");
  ClearMessage(*h.w);
  h.Frame(16, [&](InputState& in) { h.Tap(in, 400, 300); },
          [&] {
            RedrawLastMessage(*h.w, h.w->lastSpeaker.c_str(), h.w->lastText.c_str());
            EXPECT_EQ(h.engine.input.tap, 1);
          });
  ASSERT_EQ(h.w->cellCount, 5);
  EXPECT_EQ(h.w->cells[0].top, 313);
  EXPECT_EQ(h.w->cells[0].color, kNameColour);
  EXPECT_EQ(h.w->cells[2].left, 35);
  EXPECT_EQ(h.w->cells[2].top, 364);
  EXPECT_EQ(h.w->cells[2].color, kTextWhite);
}

TEST(Layout, UnclosedRubyAndTruncatedCharacterEndSafely) {
  WindowHarness h;
  std::string text = Sjis("あ｛るび");
  h.Page("", "");
  StartPageText(*h.w, text.c_str());
  h.TypeAll();
  EXPECT_EQ(h.w->cellCount, 1);
  std::string lone = Sjis("あ");
  lone.resize(3);
  lone[2] = static_cast<char>(0x82);  // a lead byte at the end of the text
  StartPageText(*h.w, lone.c_str());
  h.TypeAll();
  EXPECT_EQ(h.w->cellCount, 3);
}

// Typing by the clock: each character's time is the one before plus the
// delay, MESSAGE_SPEED x 10 ms, so a slow frame never slows the text.
struct TimingCase {
  const char* what;
  int speed;
  bool skipMode;
  bool skipKey;
  std::vector<std::pair<uint32_t, int>> shown;  // ms after the start, cells laid out
};

class TimingTest : public ::testing::TestWithParam<TimingCase> {};

TEST_P(TimingTest, CharactersAppearByTheClock) {
  const TimingCase& c = GetParam();
  WindowHarness h;
  h.engine.settings.messageSpeed = c.speed;
  SetSkipMode(h.engine, c.skipMode);
  h.Page("", Repeat("あ", 10));
  const uint32_t start = h.now;
  h.Frame(0, [&](InputState& in) { in.counts[kCountLeft] = c.skipKey ? 1 : 0; },
          [&] { TypeText(*h.w, 100); });
  for (const auto& [at, cells] : c.shown) {
    h.Frame(start + at - h.now, [&](InputState& in) { in.counts[kCountLeft] = c.skipKey; },
            [&] { TypeText(*h.w, 100); });
    EXPECT_EQ(h.w->cellCount, cells) << "at " << at << " ms";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, TimingTest,
    ::testing::Values(TimingCase{"speed0", 0, false, false, {{0, 10}}},
                      TimingCase{"speed1", 1, false, false, {{0, 0}, {16, 1}, {32, 3}, {99, 9}, {100, 10}}},
                      TimingCase{"speed5", 5, false, false, {{16, 0}, {50, 1}, {160, 3}}},
                      TimingCase{"skipMode", 9, true, false, {{0, 10}}},
                      TimingCase{"skipKeyHeld", 9, false, true, {{0, 10}}}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return info.param.what; });

TEST(Typing, TapCompletesThePageAndIsUsedUp) {
  WindowHarness h;
  h.engine.settings.messageSpeed = 9;
  h.Page("", Repeat("あ", 10));
  int32_t typed = 0;
  h.Frame(16, nullptr, [&] { typed = TypeText(*h.w, 100); });
  EXPECT_EQ(typed, 0);
  EXPECT_EQ(h.w->cellCount, 0);
  int32_t waited = -1;
  h.Frame(16, [&](InputState& in) { h.Tap(in, 400, 300); },
          [&] {
            typed = TypeText(*h.w, 100);
            waited = RunPageWait(*h.w, 0);
          });
  EXPECT_EQ(typed, 1);
  EXPECT_EQ(h.w->cellCount, 10);
  EXPECT_EQ(waited, 0) << "the tap that completed the page must not advance it";
  EXPECT_EQ(h.Wait(16, 1, [&](InputState& in) { h.Tap(in, 400, 300); }), 1);
}

TEST(Typing, ConfirmKeyCompletesThePageAndIsMarkedUsed) {
  WindowHarness h;
  h.engine.settings.messageSpeed = 9;
  h.Page("", Repeat("あ", 10));
  int32_t waited = -1;
  h.Frame(16, [](InputState& in) { in.counts[kCountRight] = 1; },
          [&] {
            TypeText(*h.w, 100);
            waited = RunPageWait(*h.w, 0);
          });
  EXPECT_EQ(h.w->cellCount, 10);
  EXPECT_EQ(waited, 0);
  EXPECT_EQ(h.engine.input.counts[kCountRight], 2);
}

}  // namespace
