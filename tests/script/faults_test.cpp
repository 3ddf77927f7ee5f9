// Faults the stored scripts never cause stop the scene with one message that
// names the script, the position and the fault, and the player goes back to
// the title and keeps running. A halting code keeps the scene and says so once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_harness.h"

namespace {

struct FaultCase {
  const char* name;
  const char* source;            // the script "bad"; nullptr: stream bytes below
  std::vector<uint8_t> stream;
  const char* where;             // the script and position the message names
  const char* fault;             // a part of the message
};

TEST(Faults, StopTheSceneWithOneMessageAndReturnToTheTitle) {
  const FaultCase cases[] = {
      {"a script that cannot be read", nullptr, {}, "script \"missing\", position 0",
       "\"AdvData\\mes\\missing.mes\" cannot be read"},
      {"a jump to a script that cannot be read", "Calc 6, 0, 1, 0\nJumpScript gone\n", {},
       "script \"bad\", position 9", "JumpScript: the script \"AdvData\\mes\\gone.mes\" cannot be read"},
      {"a Goto to a label that does not exist", nullptr, {0x13, 0, 0, 0x3A, 'n', 'o', 0},
       "script \"bad\", position 3", "Goto to the label \"no\", which the script does not hold"},
      {"a label behind a code the search cannot pass", nullptr,
       {0x3A, 'x', 0, 0x01, 0x35, 'x', 0}, "script \"bad\", position 0", "label \"x\""},
      {"an If without its EndIf", "Compare 5, 0, 1, 0\nIf 4\nPageWait\nEndIf 5\nPageWait\n", {},
       "script \"bad\", position 9", "If 4 has no EndIf 4 after it"},
      {"a stream that ends without a jump", "Calc 6, 0, 1, 0\n", {}, "script \"bad\", position 9",
       "the script ends without a jump to another script"},
      {"an empty stream", nullptr, {}, "script \"bad\", position 0", "ends without a jump"},
      {"a string cut by the end of the stream", nullptr, {0x13, 0, 0, 0x35, 'a'},
       "script \"bad\", position 3", "ends inside the instruction 0x35"},
      {"Calc dividing by the constant 0", "Calc 6, 0, 0, 4\nPageWait\n", {},
       "script \"bad\", position 0", "Calc divides the cell (6, 0) by 0"},
      {"Calc dividing by a cell holding 0", "Calc 6, 0, 1793, 20\nPageWait\n", {},
       "script \"bad\", position 0", "by the cell (7, 1), which holds 0"},
      {"Random by 0", nullptr, {0x22, 0, 0, 0x07, 0, 0}, "script \"bad\", position 0", "modulo 0"},
      {"an endless loop", "Calc 6, 0, 1, 0\nLabel a\nGoto a\n", {}, "script \"bad\", position",
       "100000 instructions ran without one that waits"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptHarness h;
    if (c.source) {
      h.Add("bad", c.source);
    } else {
      h.AddStream("bad", c.stream);
    }
    const std::string start = std::string(c.name) == "a script that cannot be read" ? "missing" : "bad";
    h.Start(start);
    h.SetCell(6, 9, 4);     // a scene cell
    h.SetCell(60, 9, 4);    // a global cell
    h.Frames(3);            // the title has no screen here: nothing more happens

    ASSERT_EQ(h.Boxes().size(), 1u);
    const std::string& box = h.Boxes()[0];
    EXPECT_NE(box.find(c.where), std::string::npos) << box;
    EXPECT_NE(box.find(c.fault), std::string::npos) << box;
    EXPECT_EQ(box, h.s.lastFault);
    EXPECT_EQ(h.engine.mode, kModeTitle);
    EXPECT_EQ(h.engine.subState, kTitleEntryState);
    EXPECT_EQ(h.s.stream, nullptr);
    EXPECT_EQ(h.log.releases, 1);
    EXPECT_EQ(h.Cell(6, 9), 0);
    EXPECT_EQ(h.Cell(60, 9), 4);
    // The program goes on: nothing ends it, and a new game runs.
    EXPECT_EQ(h.engine.errorFlags, 0u);
    EXPECT_FALSE(h.engine.QuitPosted());
    h.Add("good", "Calc 6, 0, 7, 0\nPageWait\nJumpScript main\n");
    ASSERT_TRUE(h.Start("good"));
    h.Frame();
    EXPECT_EQ(h.Cell(6, 0), 7);
  }
}

TEST(Faults, AChoiceLabelThatDoesNotExistStopsTheScene) {
  ScriptHarness h;
  // What the choice screen does with the reader's selection.
  h.s.commands[kOpChoiceShow] = [](Engine& engine, ScriptState& s, const Instruction&) {
    return JumpToLabel(engine, s.choice.labels[1], "The choice") ? StepFlow::kEndStep
                                                                  : StepFlow::kLeaveNow;
  };
  h.AddStream("ask", {0x08, 0, 0,                          // ChoiceBegin
                      0x44, 'y', 0, 0x4D, 0x21, 0,         // ChoiceLabel y, ChoiceText "A"
                      0x44, 'n', 0, 0x4D, 0x22, 0,         // ChoiceLabel n, ChoiceText "B"
                      0x09, 0, 0,                          // ChoiceShow at 15
                      0x35, 'y', 0, 0x07, 0, 0});
  ASSERT_TRUE(h.Start("ask"));
  h.Frame();
  ASSERT_EQ(h.Boxes().size(), 1u);
  EXPECT_NE(h.Boxes()[0].find("script \"ask\", position 15: The choice to the label \"n\""),
            std::string::npos)
      << h.Boxes()[0];
  EXPECT_EQ(h.engine.mode, kModeTitle);
}

TEST(HaltingCodes, KeepTheSceneAtTheCodeAndPrintOneNotice) {
  // Each stands at position 9, after a Calc.
  const char* const codes[] = {"Op 0x00",         "Op 0x01",         "Op 0x06",
                               "Op 0x0A 1 2",     "Op 0x14 1 2",     "Op 0x2D 1 2",
                               "Op 0x4F 1 2 3 4", "Op 0x50 1 2 3 4", "Op 0x61 \"x\"",
                               "Op 0xFF"};
  for (const char* line : codes) {
    SCOPED_TRACE(line);
    ScriptHarness h;
    h.Add("halt", std::string("Calc 6, 0, 1, 1\n") + line + "\nJumpScript main\n");
    ASSERT_TRUE(h.Start("halt"));
    testing::internal::CaptureStderr();
    h.Frames(5);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.engine.mode, kModeScript);
    EXPECT_EQ(h.s.position, 9u);
    EXPECT_EQ(h.Cell(6, 0), 1);  // what came before ran once
    EXPECT_TRUE(h.Boxes().empty());
    const std::string notice = "script \"halt\" halts at position 9";
    const size_t first = err.find(notice);
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find(notice, first + 1), std::string::npos) << err;
  }
}

}  // namespace
