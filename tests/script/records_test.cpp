// The seen lists and the read marks, as the interpreter keeps them and as the
// system data block lays them out for the file that stores them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "script_harness.h"

namespace {

uint32_t U32At(const uint8_t* block, size_t offset) {
  const uint8_t* p = block + offset;
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}

TEST(SeenScripts, LoadingTellsWhetherTheBaseNameWasSeenBefore) {
  ScriptHarness h;
  const struct {
    const char* name;
    int seenBefore;
  } loads[] = {
      {"a01", 0}, {"a01", 1}, {"ev\\a01", 1}, {"ev\\b02", 0}, {"B02", 1}, {"x\\y\\c03", 0},
  };
  for (const auto& load : loads) h.AddStream(load.name, {0x07, 0, 0});
  StartNewGame(h.engine);
  for (const auto& load : loads) {
    SCOPED_TRACE(load.name);
    h.SetCell(99, 251, 7);
    ASSERT_EQ(LoadScript(h.engine, load.name), 1);
    EXPECT_EQ(h.Cell(99, 251), load.seenBefore);
    EXPECT_STREQ(h.s.name, load.name);
  }
  EXPECT_EQ(h.s.systemData.SeenNames(SeenList::kScripts),
            (std::vector<std::string>{"a01", "b02", "c03"}));
  EXPECT_EQ(h.log.effectStops, 6);  // every load stops the looping effect

  // A failed load still counts as seen; TEXT_CUT_MODE lands in (99, 17).
  EXPECT_EQ(LoadScript(h.engine, "ev\\none"), 0);
  EXPECT_TRUE(h.s.systemData.IsSeen(SeenList::kScripts, "none"));
  for (bool cut : {true, false}) {
    h.engine.settings.textCutMode = cut ? 1 : 0;
    ASSERT_EQ(LoadScript(h.engine, "a01"), 1);
    EXPECT_EQ(h.Cell(99, 17), cut ? 1 : 0);
  }
}

TEST(ReadMarks, AMessageCountsAsReadOnceThePlayerMovesPastIt) {
  ScriptHarness h;
  h.Add("ev\\day1", "MessageNumber 1\nPageWait\nMessageNumber 2\nPageWait\nMessageNumber 511\n"
                    "MessageNumber 600\nJumpScript main\n");
  ASSERT_TRUE(h.Start("ev\\day1"));
  SystemData& data = h.s.systemData;
  const char* name = "ev\\day1";
  h.Frame();
  EXPECT_FALSE(data.IsRead(name, 0));  // no message was current before the first number
  EXPECT_FALSE(data.IsRead(name, 1));  // still on the page
  h.Frame();
  EXPECT_TRUE(data.IsRead(name, 1));
  EXPECT_FALSE(data.IsRead(name, 2));
  h.Frame();
  EXPECT_TRUE(data.IsRead(name, 2));
  EXPECT_TRUE(data.IsRead(name, 511));
  EXPECT_FALSE(data.IsRead(name, 600));  // beyond the 512 flags: ignored
  EXPECT_FALSE(data.IsRead("day1", 1));  // records go by the full name
  EXPECT_EQ(h.engine.mode, kModeTitle);
  EXPECT_EQ(data.RecordsUsed(), 1u);
}

// The number a script ended on is not carried into the next one: the next
// script's first MessageNumber marks nothing of it, nor does a page wait
// before it.
TEST(ReadMarks, ANextScriptStartsWithoutACurrentMessage) {
  ScriptHarness h;
  h.Add("day1", "MessageNumber 6\nPageWait\nJumpScript day2\n");
  h.Add("day2", "PageWait\nMessageNumber 0\nPageWait\nMessageNumber 1\nJumpScript main\n");
  ASSERT_TRUE(h.Start("day1"));
  for (int i = 0; i < 6 && h.engine.mode != kModeTitle; ++i) h.Frame();
  EXPECT_EQ(h.engine.mode, kModeTitle);
  const SystemData& data = h.s.systemData;
  EXPECT_TRUE(data.IsRead("day1", 6));
  EXPECT_FALSE(data.IsRead("day2", 6));
  EXPECT_TRUE(data.IsRead("day2", 0));
  EXPECT_TRUE(data.IsRead("day2", 1));
  EXPECT_FALSE(data.IsRead("day1", 0));
}

TEST(SystemDataBlock, ListsAndFlagsSitWhereTheFileWriterReadsThem) {
  SystemData data;
  EXPECT_TRUE(data.AddSeenName(SeenList::kPictures, "bg01"));
  EXPECT_TRUE(data.AddSeenName(SeenList::kScripts, "a01"));
  EXPECT_TRUE(data.AddSeenName(SeenList::kPictures, "bg02"));
  EXPECT_FALSE(data.AddSeenName(SeenList::kPictures, "BG01"));  // EqualNoCase
  EXPECT_TRUE(data.AddSeenName(SeenList::kScripts, "bg01"));    // the lists are separate
  data.MarkRead("a01", 9);
  data.MarkRead("a01", 0);
  data.MarkRead("ev\\b", 511);
  data.MarkRead("c", 512);  // ignored, no record made

  const uint8_t* block = data.block();
  EXPECT_EQ(U32At(block, 0), 4u);
  auto entryName = [&](int i) { return std::string(reinterpret_cast<const char*>(block + 4 + 68 * i + 4)); };
  auto entryLink = [&](int i) { return U32At(block, 4 + 68 * static_cast<size_t>(i)); };
  EXPECT_EQ(entryName(0), "bg01");
  EXPECT_EQ(entryLink(0), 3u);  // the next picture is entry 2
  EXPECT_EQ(entryName(1), "a01");
  EXPECT_EQ(entryLink(1), 4u);  // the next script is entry 3
  EXPECT_EQ(entryLink(2), 0u);
  EXPECT_EQ(entryLink(3), 0u);
  EXPECT_EQ(data.SeenNames(SeenList::kPictures), (std::vector<std::string>{"bg01", "bg02"}));

  EXPECT_EQ(U32At(block, 278532), 2u);
  const uint8_t* record0 = block + 278536;
  EXPECT_EQ(U32At(record0, 0), 2u);
  EXPECT_STREQ(reinterpret_cast<const char*>(record0 + 4), "a01");
  EXPECT_EQ(record0[68 + 0], 0x01);  // flag 0: bit 0 of byte 0
  EXPECT_EQ(record0[68 + 1], 0x02);  // flag 9: bit 1 of byte 1
  const uint8_t* record1 = block + 278536 + 132;
  EXPECT_STREQ(reinterpret_cast<const char*>(record1 + 4), "ev\\b");
  EXPECT_EQ(record1[68 + 63], 0x80);  // flag 511
  EXPECT_FALSE(data.IsRead("c", 0));

  // Flags stored back from a file are taken as they stand.
  uint8_t* flags = data.ReadFlags("d", true);
  ASSERT_NE(flags, nullptr);
  flags[0] = 0x04;
  EXPECT_FALSE(data.IsRead("d", 0));
  EXPECT_TRUE(data.IsRead("d", 2));
}

TEST(SystemDataBlock, FullPoolsAndLongNamesChangeNothingBeyondTheirFields) {
  SystemData data;
  for (uint32_t i = 0; i < kNamePoolSize; ++i) {
    ASSERT_TRUE(data.AddSeenName(i % 2 ? SeenList::kScripts : SeenList::kPictures,
                                 ("n" + std::to_string(i)).c_str()));
  }
  EXPECT_FALSE(data.AddSeenName(SeenList::kScripts, "one more"));
  EXPECT_FALSE(data.IsSeen(SeenList::kScripts, "one more"));
  EXPECT_EQ(data.NamesUsed(), kNamePoolSize);

  for (uint32_t i = 0; i < kReadRecordPoolSize; ++i) data.MarkRead(("s" + std::to_string(i)).c_str(), 1);
  data.MarkRead("late", 1);
  EXPECT_FALSE(data.IsRead("late", 1));
  EXPECT_TRUE(data.IsRead("s2047", 1));
  EXPECT_EQ(data.RecordsUsed(), kReadRecordPoolSize);

  // A name is kept to 63 bytes; the 64th byte of the field stays its end.
  SystemData fresh;
  const std::string longName(80, 'q');
  ASSERT_TRUE(fresh.AddSeenName(SeenList::kPictures, longName.c_str()));
  EXPECT_EQ(fresh.SeenNames(SeenList::kPictures)[0], std::string(63, 'q'));
  EXPECT_TRUE(fresh.IsSeen(SeenList::kPictures, longName.c_str()));
  EXPECT_EQ(fresh.block()[4 + 4 + 63], 0);
  EXPECT_EQ(fresh.block()[4 + 68 + 4], 0);  // the next entry is untouched
}

}  // namespace
