// The text log: filing pages as the reader advances, paging back through
// them, replaying their voices, and the colours they are shown in.
#include <gtest/gtest.h>

#include <string>

#include "message_window_harness.h"

namespace {

// Advances `pages` pages, page i with voice "v<i>" on even pages only.
void FillLog(WindowHarness& h, int pages) {
  for (int i = 0; i < pages; ++i) {
    h.Page("明里", "あいう");
    if (i % 2 == 0) h.w->voiceName = "v" + std::to_string(i);
    h.TypeAll();
    ASSERT_EQ(h.Wait(16, 0, [&](InputState& in) { in.counts[kCountC] = 1; }), 1);
  }
  h.Page("", "いま");
  h.TypeAll();
}

void Press(WindowHarness& h, int count, int32_t repeat = 5) {
  h.Wait(16, repeat, [&](InputState& in) { in.counts[count] = 1; });
}

TEST(TextLog, KeepsTheLast64Pages) {
  TextLog log;
  GlyphCell cells[kPageCellCount] = {};
  for (int i = 0; i < 70; ++i) {
    cells[0].character = static_cast<uint16_t>(i);
    log.FilePage(i % 2 ? "" : ("v" + std::to_string(i)).c_str(), cells, i % 160);
  }
  EXPECT_EQ(log.PageCount(), 64);
  int32_t count = -1;
  EXPECT_EQ(log.LogPageCells(0, &count)[0].character, 69);
  EXPECT_EQ(count, 69);
  EXPECT_EQ(log.LogPageCells(63, &count)[0].character, 6);
  EXPECT_STREQ(log.LogPageVoice(63), "v6");
  EXPECT_EQ(log.LogPageVoice(0), nullptr);  // a page filed with an empty name has none
  EXPECT_EQ(log.LogPageCells(64, &count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(log.LogPageVoice(-1), nullptr);
  log.ClearLog();
  EXPECT_EQ(log.PageCount(), 0);
}

TEST(TextLog, PagingStopsAtTheOldestAndClosesPastTheNewest) {
  WindowHarness h;
  FillLog(h, 70);
  ASSERT_EQ(h.w->log.PageCount(), 64);
  Press(h, kCountUp);
  ASSERT_TRUE(h.w->logOpen);
  EXPECT_FALSE(h.w->clickMark);
  for (int i = 0; i < 63; ++i) Press(h, kCountUp);
  EXPECT_EQ(h.w->logIndex, 63);
  Press(h, kCountUp);
  EXPECT_EQ(h.w->logIndex, 63);
  // The oldest kept page is the seventh filed.
  h.Wait(16, 5, [&](InputState& in) { h.Tap(in, 300, 500); });
  ASSERT_EQ(h.log.voices.size(), 1u);
  EXPECT_EQ(h.log.voices[0], std::make_pair(std::string("v6"), true));
  for (int i = 0; i < 63; ++i) Press(h, kCountDown);
  EXPECT_EQ(h.w->logIndex, 0);
  Press(h, kCountDown);
  EXPECT_FALSE(h.w->logOpen);
  EXPECT_EQ(h.w->logIndex, -1);
  EXPECT_TRUE(h.w->clickMark);
  EXPECT_NE(h.scene().GetLayer(kLayerClickMark), nullptr);
}

struct LogInputCase {
  const char* what;
  int olderPages;  // pages up from the newest before the input
  int input;       // an input count, or -1 a tap in the text area, -2 a tap elsewhere
  bool open;
  int voices;  // replays asked for
};

class LogInputTest : public ::testing::TestWithParam<LogInputCase> {};

TEST_P(LogInputTest, InputWhileTheLogIsOpen) {
  const LogInputCase& c = GetParam();
  WindowHarness h;
  FillLog(h, 3);  // newest page 2 has voice "v2", page 1 none
  Press(h, kCountUp);
  for (int i = 0; i < c.olderPages; ++i) Press(h, kCountUp);
  h.Wait(16, 5, [&](InputState& in) {
    if (c.input == -1) {
      h.Tap(in, 300, 500);
    } else if (c.input == -2) {
      h.Tap(in, 400, 100);
    } else {
      in.counts[c.input] = 1;
    }
  });
  EXPECT_EQ(h.w->logOpen, c.open);
  EXPECT_EQ(static_cast<int>(h.log.voices.size()), c.voices);
  for (const auto& v : h.log.voices) EXPECT_TRUE(v.second) << "replays are forced";
  // The page under the log never advances while it is open.
  EXPECT_EQ(h.w->log.PageCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogInputTest,
    ::testing::Values(LogInputCase{"tapInTextReplays", 0, -1, true, 1},
                      LogInputCase{"confirmReplays", 0, kCountC, true, 1},
                      LogInputCase{"pageWithoutVoiceReplaysNothing", 1, -1, true, 0},
                      LogInputCase{"tapElsewhereCloses", 0, -2, false, 0},
                      LogInputCase{"cancelCloses", 0, kCountA, false, 0},
                      LogInputCase{"skipKeyCloses", 0, kCountLeft, false, 0}),
    [](const ::testing::TestParamInfo<LogInputCase>& info) { return info.param.what; });

TEST(TextLog, LoggedNameKeepsItsColourAndTextTurnsGrey) {
  WindowHarness h;
  FillLog(h, 1);
  Press(h, kCountUp);
  ASSERT_TRUE(h.w->logOpen);
  int32_t count = 0;
  const GlyphCell* cells = h.w->log.LogPageCells(0, &count);
  ASSERT_EQ(count, 5);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(cells[i].color, kNameColour) << i;
  for (int i = 2; i < 5; ++i) EXPECT_EQ(cells[i].color, kLoggedTextColour) << i;
  // The page itself is untouched.
  EXPECT_EQ(h.w->cells[0].color, kTextWhite);
}

TEST(TextLog, NewGameEmptiesTheLog) {
  WindowHarness h;
  FillLog(h, 2);
  EXPECT_EQ(h.w->log.PageCount(), 2);
  MessageWindow& fresh = h.game.messageWindow.Build(
      h.scene(),
      std::make_unique<RecordingServices>(&h.log, [&h](Scene& s) { FillPlainSheet(s, h.errors); }));
  EXPECT_EQ(fresh.log.PageCount(), 0);
  EXPECT_EQ(h.scene().overlay, &fresh);
}

}  // namespace
