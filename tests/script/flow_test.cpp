// The step: which instructions run back to back, which end the frame, the
// repeat count, blocks, labels and the chaining of scripts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "script_harness.h"

namespace {

// marks holds the expected values of cells (6, 0) to (6, 3). A Calc the block skips leaves its
// cell at 0.
struct BlockCase {
  const char* name;
  const char* source;  // marks cells (6, 0..3) with 1 where it runs
  std::vector<int> marks;
};

// As the marks show, Compare 5, 0, 1, 0 leaves the flag clear and Compare 5, 0, 0, 0 sets it.
// Worked case: with a repeated id 3 and a clear flag, the skip ends at the first EndIf 3. So (6,
// 0) and (6, 1) stay 0, while (6, 2) and (6, 3) run.
TEST(IfBlocks, SkipToTheFirstMatchingEndIfAndOnlyWhenTheFlagIsClear) {
  const BlockCase cases[] = {
      {"id 0 never skips",
       "Compare 5, 0, 1, 0\n If 0\n Calc 6, 0, 1, 0\n EndIf 0\n Calc 6, 1, 1, 0\n", {1, 1, 0, 0}},
      {"a set flag goes on, and EndIf does nothing",
       "Compare 5, 0, 0, 0\n If 3\n Calc 6, 0, 1, 0\n EndIf 3\n Calc 6, 1, 1, 0\n", {1, 1, 0, 0}},
      {"a repeated id ends the skip at the first EndIf",
       "Compare 5, 0, 1, 0\n If 3\n Calc 6, 0, 1, 0\n If 3\n Calc 6, 1, 1, 0\n EndIf 3\n"
       " Calc 6, 2, 1, 0\n EndIf 3\n Calc 6, 3, 1, 0\n",
       {0, 0, 1, 1}},
      {"other ids are passed over",
       "Compare 5, 0, 1, 0\n If 1\n If 2\n Calc 6, 0, 1, 0\n EndIf 2\n Calc 6, 1, 1, 0\n"
       " EndIf 1\n Calc 6, 2, 1, 0\n",
       {0, 0, 1, 0}},
      {"nested ids, outer true and inner false",
       "Compare 5, 0, 0, 0\n If 1\n Calc 6, 0, 1, 0\n Compare 5, 0, 1, 0\n If 2\n"
       " Calc 6, 1, 1, 0\n EndIf 2\n Calc 6, 2, 1, 0\n EndIf 1\n Calc 6, 3, 1, 0\n",
       {1, 0, 1, 1}},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptHarness h;
    // PageWait ends the frame after the block, and the jump to main keeps the stream from ending
    // without a jump, which would be a fault.
    h.Add("blk", std::string(c.source) + "PageWait\nJumpScript main\n");
    ASSERT_TRUE(h.Start("blk"));
    h.Frame();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(h.Cell(6, i), c.marks[static_cast<size_t>(i)]) << i;
    // No message box: a well-formed block raises no fault.
    EXPECT_TRUE(h.Boxes().empty());
  }
}

// "Goto Dup" lands on "dup", the first of three spellings, so (6, 0) becomes 1 and the "DUP"
// branch that would write 2 never runs. "Goto LOOP" jumps backward while the Compare holds, and
// the loop stops once (6, 1) reaches 3.
TEST(Labels, TheFirstOfEqualLabelsWinsWithoutRegardToCaseAndJumpsGoBothWays) {
  ScriptHarness h;
  h.Add("lbl",
        "Goto Dup\n"
        "Label dup\n Calc 6, 0, 1, 0\n Goto loop\n"
        "Label DUP\n Calc 6, 0, 2, 0\n"
        "Label loop\n Calc 6, 1, 1, 1\n Compare 6, 1, 3, 3\n If 1\n Goto LOOP\n EndIf 1\n"
        "PageWait\nJumpScript main\n");
  ASSERT_TRUE(h.Start("lbl"));
  h.Frame();
  EXPECT_EQ(h.Cell(6, 0), 1);
  EXPECT_EQ(h.Cell(6, 1), 3);  // the backward jump ran the loop three times

  // A label search belongs to the script in memory.
  h.Add("one", "Op 0x13 0 0\nLabel x\nGoto y\nLabel y\nJumpScript two\n");
  h.Add("two", "Label x\nCalc 6, 2, 5, 0\nPageWait\nJumpScript main\n");
  ASSERT_TRUE(h.Start("one"));
  EXPECT_EQ(FindLabel(h.s, "x"), 3);
  h.Frame();
  ASSERT_STREQ(h.s.name, "two");
  EXPECT_EQ(FindLabel(h.s, "x"), 0);
}

// Halting codes 0x0A, 0x4F and 0x61 carry operands the search can step over. Code 0x06 in the raw
// stream has none, so the label "b" at byte 4 behind it is not found and the search gives -1.
TEST(Labels, TheSearchPassesHaltingCodesWithALengthButNotThoseWithout) {
  ScriptHarness h;
  h.Add("pass", "Goto b\nOp 0x0A 1 2\nOp 0x4F 1 2 3 4\nOp 0x61 \"z\"\nLabel b\nPageWait\n");
  ASSERT_TRUE(h.Start("pass"));
  EXPECT_GT(FindLabel(h.s, "b"), 0);
  h.AddStream("stop", {0x13, 0, 0, 0x06, 0x35, 'b', 0});
  ASSERT_TRUE(h.Start("stop"));
  EXPECT_EQ(FindLabel(h.s, "b"), -1);
}

// Instructions that keep the step going run in the same frame; those that
// wait or end the step cost one. Each line runs before "Calc 6, 0, 1, 0".
struct FlowCase {
  const char* line;
  bool endsStep;
};

TEST(CommandTable, EveryInstructionPassesItsOperandsAndGoesOnOrEndsTheStep) {
  // Pairs worth noting: EndingRoll 3 goes on while EndingRoll 10 ends the step, and BackgroundMove
  // and FigureMove end it only with last operand 0. A lone Figure ends the step, but a Figure
  // followed by Background forms a group that goes on.
  const FlowCase cases[] = {
      {"Music 3, 0", false}, {"StopMusic", false}, {"SoundEffect 3, 1", false},
      {"Voice v01_001", false}, {"Weather 1, 2", false}, {"Speaker \"aki\"", false},
      {"Speaker *", false}, {"Background bg01", false}, {"OverlaySource ov", false},
      {"OverlaySetup 1, 2, 3, 4", false}, {"OverlayPaste 5, 6", false},
      {"FigurePlace 1, 2, 0", false}, {"DayEnd 0", false}, {"SetDayPhase 2", false},
      {"MessageNumber 4", false}, {"Label here", false}, {"EndIf 3", false},
      {"Op 0x13 1 2", false}, {"Op 0x16 1 2", false}, {"Op 0x1A 1 2", false},
      {"Op 0x21 1 2", false}, {"Op 0x69 5", false}, {"Op 0x32 \"x\"", false},
      {"Op 0x33 \"x\"", false}, {"Op 0x3B \"\"", false}, {"Op 0x3C \"x\"", false},
      {"BackgroundMove 1, 2, 1", false}, {"FigureMove 150, 10, 20, 17", false},
      {"FigureMove 1, 2, 3, 20", false}, {"EndingRoll 3", false},
      {"Figure 0, aki\nBackground bg", false},  // a group of display commands
      {"Text \"hello\"", true}, {"PageWait", true}, {"Effect 0, 0", true}, {"Wait 1, 0", true},
      {"Movie op", true}, {"EndingRoll 10", true}, {"Figure 0, aki", true},
      {"FigureOverlay 1, aki_f", true}, {"BackgroundMove 1, 2, 0", true},
      {"FigureMove 1, 2, 3, 0", true},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptHarness h;
    h.Add("flow", std::string(c.line) + "\nCalc 6, 0, 1, 0\nPageWait\nJumpScript main\n");
    ASSERT_TRUE(h.Start("flow"));
    // Calc (9 bytes), PageWait (3) and "JumpScript main" (7) close the stream.
    const uint32_t calcAt = static_cast<uint32_t>(h.s.streamSize) - 7 - 3 - 9;
    h.Frame();
    EXPECT_EQ(h.Cell(6, 0), c.endsStep ? 0 : 1);
    // If the line ends the step, the Calc has not run and the position rests on it. Otherwise the
    // Calc and the PageWait run, and the position rests 12 bytes on, at the JumpScript.
    EXPECT_EQ(h.s.position, c.endsStep ? calcAt : calcAt + 9 + 3);
    EXPECT_EQ(h.engine.mode, kModeScript);
  }
}

// The first half goes through the assembler, up to four options. The second writes raw bytes: five
// options, a 30-byte label in option 1 and a 60-byte text in option 2.
TEST(CommandTable, ChoiceRecordsKeepFourOptionsWithinTheirFields) {
  ScriptHarness h;
  std::string source = "ChoiceBegin\n";
  for (int i = 0; i < 4; ++i) {
    source += "ChoiceLabel l" + std::to_string(i) + "\nChoiceText \"option" +
              std::to_string(i) + "\"\n";
  }
  source += "ChoiceShow\nLabel l0\nLabel l1\nLabel l2\nLabel l3\nPageWait\n";
  h.Add("choice", source);
  ASSERT_TRUE(h.Start("choice"));
  h.Frame();
  EXPECT_EQ(h.s.choice.count, 4);
  EXPECT_STREQ(h.s.choice.texts[1], "option1");
  EXPECT_STREQ(h.s.choice.labels[3], "l3");

  // A fifth option and overlong fields are beyond what the assembler writes.
  std::vector<uint8_t> raw = {0x08, 0, 0};
  // Choice text bytes are stored 0x20 below the characters, so "A" (0x41) is written as 0x21.
  // Labels are written unshifted.
  auto add = [&raw](uint8_t op, const std::string& text, bool shifted) {
    raw.push_back(op);
    for (char ch : text) raw.push_back(static_cast<uint8_t>(shifted ? ch - 0x20 : ch));
    raw.push_back(0);
  };
  for (int i = 0; i < 5; ++i) {
    add(0x44, i == 1 ? std::string(30, 'L') : "l" + std::to_string(i), false);
    add(0x4D, i == 2 ? std::string(60, 'T') : "t" + std::to_string(i), true);
  }
  raw.insert(raw.end(), {0x07, 0, 0});
  h.AddStream("wide", raw);
  ASSERT_TRUE(h.Start("wide"));
  testing::internal::CaptureStderr();
  h.Frame();
  const std::string notices = testing::internal::GetCapturedStderr();
  EXPECT_EQ(h.s.choice.active, 1);
  EXPECT_EQ(h.s.choice.count, 4);
  // The labels field keeps 23 of the 30 bytes and the texts field 47 of the 60, with a stderr
  // notice for each. The fifth option's label and text are dropped with their own notices.
  EXPECT_EQ(std::string(h.s.choice.labels[1]), std::string(23, 'L'));
  EXPECT_EQ(std::string(h.s.choice.texts[2]), std::string(47, 'T'));
  EXPECT_STREQ(h.s.choice.labels[3], "l3");
  EXPECT_NE(notices.find("cut to 23 bytes"), std::string::npos) << notices;
  EXPECT_NE(notices.find("cut to 47 bytes"), std::string::npos) << notices;
  EXPECT_NE(notices.find("\"l4\" is ignored"), std::string::npos) << notices;
  EXPECT_NE(notices.find("\"t4\" is ignored"), std::string::npos) << notices;
}

// A command standing in for Text: it shows the hidden window and leaves the
// step at once, then waits two more frames.
struct Probe {
  std::vector<std::pair<uint32_t, uint32_t>> calls;  // position, repeat count
};

// Text sits at 9, after the 9-byte Calc. Frame 1 shows the window and leaves at once, repeat still
// 0. Frames 2 and 3 end the step with repeat 0 and then 1. Frame 4, at repeat 2, moves past Text,
// so Calc 6, 1 runs and PageWait ends the frame. Only frames 2 to 4 reach the end of the step,
// hence 3.
TEST(Step, LeavingAtOnceKeepsTheRepeatCountAndSkipsTheEndOfTheStep) {
  ScriptHarness h;
  Probe probe;
  h.s.commands[kOpText] = [&probe](Engine&, ScriptState& s, const Instruction& ins) {
    probe.calls.emplace_back(ins.position, ins.repeat);
    if (!s.windowShown) {
      s.windowShown = 1;
      return StepFlow::kLeaveNow;
    }
    if (ins.repeat < 2) return StepFlow::kEndStep;
    s.position = ins.next;
    return StepFlow::kGoOn;
  };
  h.Add("txt", "Calc 6, 0, 1, 1\nText \"a\"\nCalc 6, 1, 1, 1\nPageWait\nJumpScript main\n");
  ASSERT_TRUE(h.Start("txt"));
  for (int frame = 0; frame < 4; ++frame) h.Frame();
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {{9, 0}, {9, 0}, {9, 1}, {9, 2}};
  EXPECT_EQ(probe.calls, expected);
  EXPECT_EQ(h.Cell(6, 0), 1);  // the instruction before ran once
  EXPECT_EQ(h.Cell(6, 1), 1);  // the one after ran in the frame that moved on
  EXPECT_EQ(h.log.endOfSteps, 3);  // not after the frame that left at once
}

// The JumpScript takes the first frame. The Wait in "second" then sees repeat 0 and then 1, even
// though it stands at the same position 0 as the JumpScript did.
TEST(Step, AScriptLoadedAtTheSamePositionStartsWithRepeatCountZero) {
  ScriptHarness h;
  std::vector<uint32_t> repeats;
  h.s.commands[kOpWait] = [&repeats](Engine&, ScriptState&, const Instruction& ins) {
    repeats.push_back(ins.repeat);
    return StepFlow::kEndStep;
  };
  h.Add("first", "JumpScript second\n");  // at position 0
  h.Add("second", "Wait 1, 0\nJumpScript main\n");
  ASSERT_TRUE(h.Start("first"));
  h.Frames(3);
  EXPECT_EQ(repeats, (std::vector<uint32_t>{0, 1}));
}

// The limit is the 100000 instructions that faults_test names. 20000 turns make exactly 100000 and
// pass, while 20001 make 100005 and stop the scene with one box.
TEST(Step, TheLimitCountsInstructionsUpToTheOneThatWaits) {
  // Five instructions a turn of the loop, the last turn four and the wait:
  // 5 * turns in all.
  for (int turns : {20000, 20001}) {
    SCOPED_TRACE(turns);
    ScriptHarness h;
    h.Add("loop", "Label a\nCalc 6, 0, 1, 1\nCompare 6, 0, " + std::to_string(turns) +
                      ", 3\nIf 1\nGoto a\nEndIf 1\nPageWait\nJumpScript main\n");
    ASSERT_TRUE(h.Start("loop"));
    h.Frame();
    EXPECT_EQ(h.Boxes().size(), turns == 20000 ? 0u : 1u);
  }
}

struct JumpCase {
  const char* target;
  int32_t modeAfter;
  int32_t subStateAfter;
  const char* scriptAfter;
};

// "main" and "TITLE_MAIN" go to the title and "SC_END" to the story end. Any name starting
// "minigame_", in either case, enters the mini game. Calc 8, 10, 9, 0 first writes 9, so the
// mini-game cases show the jump overwriting it: 0 for "_a", 1 for "_B". Here target[9] is the
// letter after "minigame_".
TEST(JumpScript, ReservedNamesAndTheNextScene) {
  const JumpCase cases[] = {
      {"main", kModeTitle, kTitleEntryState, ""},        // even though "main" exists
      {"TITLE_MAIN", kModeTitle, kTitleEntryState, ""},
      {"SC_END", kModeStoryEnd, 0, ""},
      {"minigame_a", kModeMiniGame, 0, "from"},
      {"MiniGame_B", kModeMiniGame, 0, "from"},
      {"ev\\next", kModeScript, 0, "ev\\next"},
  };
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.target);
    ScriptHarness h;
    h.Add("main", "PageWait\n");
    h.Add("ev\\next", "PageWait\n");
    h.Add("from", "Calc 8, 10, 9, 0\nMessageNumber 3\nJumpScript " + std::string(c.target) + "\n");
    ASSERT_TRUE(h.Start("from"));
    // A scene cell set before the jump shows whether the jump keeps the scene (a next script) or
    // clears it (title or story end).
    h.SetCell(6, 0, 5);
    h.Frame();
    EXPECT_EQ(h.engine.mode, c.modeAfter);
    EXPECT_EQ(h.engine.subState, c.subStateAfter);
    EXPECT_STREQ(h.s.name, c.scriptAfter);
    EXPECT_TRUE(h.Boxes().empty());
    EXPECT_TRUE(h.s.systemData.IsRead("from", 3));  // the last message is marked read
    if (c.modeAfter == kModeMiniGame) {
      EXPECT_EQ(h.Cell(8, 10), c.target[9] == 'a' ? 0 : 1);
      // The Calc (9 bytes) and MessageNumber (3) put the JumpScript at 12. The mini-game path does
      // not move past it.
      EXPECT_EQ(h.s.position, 12u);  // stays on the JumpScript
    } else if (c.modeAfter == kModeScript) {
      EXPECT_EQ(h.s.position, 0u);
      EXPECT_EQ(h.s.repeatCount, 0u);
      EXPECT_EQ(h.Cell(6, 0), 5);  // scene variables carry over to the next scene
    } else {
      EXPECT_EQ(h.s.stream, nullptr);
      EXPECT_EQ(h.Cell(6, 0), 0);
      EXPECT_EQ(h.log.releases, 1);
      // No read of main.mes: the reserved name is taken before any script by that name is looked
      // up.
      for (const std::string& read : h.log.reads) EXPECT_EQ(read.find("main.mes"), std::string::npos);
    }
  }
}

// SC_END enters the story end for exactly one frame; the frame after, the player is back at the
// title entry state.
TEST(JumpScript, AfterTheLastSceneTheNextFrameIsTheTitle) {
  ScriptHarness h;
  h.Add("last", "JumpScript SC_END\n");
  ASSERT_TRUE(h.Start("last"));
  h.Frame();
  ASSERT_EQ(h.engine.mode, kModeStoryEnd);
  h.Frame();
  EXPECT_EQ(h.engine.mode, kModeTitle);
  EXPECT_EQ(h.engine.subState, kTitleEntryState);
}

// Cell (49, 255) is the last scene cell and (50, 0) the first global one. A new game and a return
// to the title both zero the first, keep the second, and reset the day phase and message number.
TEST(Lifecycle, NewGameAndTitleClearTheSceneButKeepTheGlobals) {
  ScriptHarness h;
  h.Add("a", "SetDayPhase 2\nMessageNumber 7\nCalc 49, 255, 1, 0\nPageWait\nJumpScript main\n");
  ASSERT_TRUE(h.Start("a"));
  h.SetCell(50, 0, 11);
  h.Frame();
  EXPECT_EQ(h.s.dayPhase, 2);
  EXPECT_EQ(h.s.messageNumber, 7);
  EXPECT_EQ(h.Cell(49, 255), 1);

  h.s.windowShown = 1;
  StartNewGame(h.engine);
  EXPECT_EQ(h.s.windowShown, 0);  // the fresh window starts hidden
  EXPECT_EQ(h.engine.mode, kModeScript);
  EXPECT_EQ(h.engine.subState, 0);
  EXPECT_EQ(h.s.stream, nullptr);
  EXPECT_STREQ(h.s.name, "");
  EXPECT_EQ(h.s.dayPhase, 0);
  EXPECT_EQ(h.s.messageNumber, 0);
  EXPECT_EQ(h.Cell(49, 255), 0);  // the last scene cell
  EXPECT_EQ(h.Cell(50, 0), 11);   // the first global one
  EXPECT_EQ(h.log.newGames, 2);

  // The script is loaded directly rather than through Start. The redraw list is cleared first, so
  // the only entry left must come from ReturnToTitle: the full 640 by 480 screen.
  ASSERT_EQ(LoadScript(h.engine, "a"), 1);
  h.Frame();
  h.engine.ClearRedrawList();
  ReturnToTitle(h.engine);
  EXPECT_EQ(h.engine.mode, kModeTitle);
  EXPECT_EQ(h.engine.subState, kTitleEntryState);
  EXPECT_EQ(h.Cell(49, 255), 0);
  EXPECT_EQ(h.Cell(50, 0), 11);
  EXPECT_EQ(h.s.dayPhase, 0);
  EXPECT_EQ(h.log.releases, 1);
  ASSERT_EQ(h.engine.RedrawList().size(), 1u);  // the whole screen
  EXPECT_EQ(h.engine.RedrawList()[0].right, 640);
  EXPECT_EQ(h.engine.RedrawList()[0].bottom, 480);
}

}  // namespace
