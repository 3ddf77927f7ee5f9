// The page wait: the automatic advance, the voice, skipping, the reader
// hiding the window, the centre key, the window buttons.
#include <gtest/gtest.h>

#include <string>

#include "message_window_harness.h"

namespace {

// Runs the page wait in 1 ms frames from the start of a typed page until it
// advances; returns the milliseconds from the page's start (or -1 after 5 s).
int32_t AdvanceTime(WindowHarness& h, uint32_t voiceMs) {
  // The clock is read before the first frame, so the result counts from the page's start; 5000
  // frames of 1 ms make the 5 s limit.
  const uint32_t start = h.now;
  for (int32_t repeat = 0; repeat < 5000; ++repeat) {
    // Each frame is 1 ms, and the callback sets the voice as playing while fewer than voiceMs have
    // passed. With voiceMs 1000 it is heard up to the frame at 999 ms and silent from 1000 on.
    const int32_t r = h.Wait(1, repeat, [&](InputState&) {
      h.log.voicePlaying = h.now - start < voiceMs;
    });
    // Wait returns 1 on the frame the page advances; the elapsed time then includes that frame.
    if (r == 1) return static_cast<int32_t>(h.now - start);
  }
  return -1;
}

// base, perCell and autolock go to messageAutoBase, messageAutoOne and voiceAutolock. By the
// expected values, the shortest wait is 200 ms, base 2 adds 400 ms, and perCell 3 adds 300 ms over
// the page's 10 cells.
struct AutoCase {
  const char* what;
  int base, perCell, autolock;
  uint32_t voiceMs;  // the voice plays for this long from the page's start
  int32_t expected;  // ms from the start of the text
};

class AutoAdvanceTest : public ::testing::TestWithParam<AutoCase> {};

TEST_P(AutoAdvanceTest, AdvancesOnTime) {
  const AutoCase& c = GetParam();
  WindowHarness h;
  Settings& s = h.engine.settings;
  s.messageAuto = 1;
  s.messageAutoBase = c.base;
  s.messageAutoOne = c.perCell;
  s.voiceAutolock = c.autolock;
  // The cell count matters only through messageAutoOne: 3 per cell here gives the 300 ms of the
  // perCell3 case.
  h.Page("", "あいうえおかきくけこ");  // 10 cells
  h.TypeAll();
  EXPECT_EQ(AdvanceTime(h, c.voiceMs), c.expected);
}

// The voice cases end at 999 ms. Locked, they add 100 ms (1099) even with base and perCell at 9.
// Unlocked, with both at 0, they add the shortest 200 ms (1199).
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoAdvanceTest,
    ::testing::Values(AutoCase{"shortest", 0, 0, 0, 0, 200},
                      AutoCase{"base2", 2, 0, 0, 0, 600},
                      AutoCase{"perCell3", 0, 3, 0, 0, 500},
                      // The wait counts from the last frame the voice was
                      // heard (999 ms); with the lock it is 100 ms whatever
                      // the page's length.
                      AutoCase{"voiceLocked", 9, 9, 1, 1000, 1099},
                      AutoCase{"voiceUnlocked", 0, 0, 0, 1000, 1199}),
    [](const ::testing::TestParamInfo<AutoCase>& info) { return info.param.what; });

TEST(PageWait, ManualWaitNeverAdvancesAlone) {
  WindowHarness h;
  h.Page("", "あ");
  h.TypeAll();
  // Without messageAuto no frame advances, even 100 frames of 16 ms with no input; the click mark
  // stays shown as a layer.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(h.Wait(16, i, nullptr), 0);
  EXPECT_TRUE(h.w->clickMark);
  EXPECT_NE(h.scene().GetLayer(kLayerClickMark), nullptr);
  // A confirm press advances: the page's cells are emptied, the click mark goes, and the recording
  // services count one mark.
  EXPECT_EQ(h.Wait(16, 100, [](InputState& in) { in.counts[kCountC] = 1; }), 1);
  EXPECT_FALSE(h.w->clickMark);
  EXPECT_EQ(h.w->cellCount, 0);
  EXPECT_EQ(h.log.marks, 1);
}

struct CutCase {
  int mode;
  int stops, fades;
  bool stillPlaying;
};

class VoiceCutTest : public ::testing::TestWithParam<CutCase> {};

// The cases give mode 0 one stop and a silent voice, mode 1 neither stop nor fade, and mode 2 one
// fade with the voice still reported as playing.
TEST_P(VoiceCutTest, VoiceAtAdvance) {
  const CutCase& c = GetParam();
  WindowHarness h;
  h.engine.settings.voiceCutMode = c.mode;
  h.Page("明里", "あ");
  h.w->voiceName = "akr_0001";
  h.TypeAll();
  // The voice is marked as playing before the tap, so the modes that do not stop it leave it true.
  h.log.voicePlaying = true;
  ASSERT_EQ(h.Wait(16, 0, [&](InputState& in) { h.Tap(in, 400, 300); }), 1);
  EXPECT_EQ(h.log.stops, c.stops);
  EXPECT_EQ(h.log.fades, c.fades);
  EXPECT_EQ(h.log.voicePlaying, c.stillPlaying);
  // In every mode the page forgets its voice and speaker, so a save made now
  // does not play it again; the log keeps it.
  EXPECT_TRUE(h.w->voiceName.empty());
  EXPECT_TRUE(h.w->speakerName.empty());
  // Index 0 is the newest filed page, the one just advanced.
  ASSERT_NE(h.w->log.LogPageVoice(0), nullptr);
  EXPECT_STREQ(h.w->log.LogPageVoice(0), "akr_0001");
}

INSTANTIATE_TEST_SUITE_P(Modes, VoiceCutTest,
                         ::testing::Values(CutCase{0, 1, 0, false}, CutCase{1, 0, 0, true},
                                           CutCase{2, 0, 1, true}));

struct SkipCase {
  const char* what;
  int readSkip;
  bool read, skipMode, skipKey;
  bool advances, skipModeAfter;
};

class SkipTest : public ::testing::TestWithParam<SkipCase> {};

// readSkip 1 lets skipping pass only pages marked read. A left count of 3 stands for the held skip
// key. At an unread page skip mode is turned off, and the held key never turns it on.
TEST_P(SkipTest, SkipAdvancesOnlyOverWhatMayBeSkipped) {
  const SkipCase& c = GetParam();
  WindowHarness h;
  h.engine.settings.readSkip = c.readSkip;
  h.log.read = c.read;
  SetSkipMode(h.engine, c.skipMode);
  h.Page("", "あ");
  h.TypeAll();
  const int32_t r =
      h.Wait(16, 0, [&](InputState& in) { in.counts[kCountLeft] = c.skipKey ? 3 : 0; });
  EXPECT_EQ(r, c.advances ? 1 : 0);
  EXPECT_EQ(SkipModeOn(h.engine), c.skipModeAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkipTest,
    ::testing::Values(SkipCase{"modeWithoutReadSkip", 0, false, true, false, true, true},
                      SkipCase{"modeStopsAtUnread", 1, false, true, false, false, false},
                      SkipCase{"modePassesRead", 1, true, true, false, true, true},
                      SkipCase{"heldKeyStopsAtUnread", 1, false, false, true, false, false},
                      SkipCase{"heldKeyWithoutReadSkip", 0, false, false, true, true, false}),
    [](const ::testing::TestParamInfo<SkipCase>& info) { return info.param.what; });

// The reader hides the window and brings it (or the log) back.
enum Key { kNone, kCancel, kCentre, kTapKey, kMenu, kUp };

// logHasPage advances one earlier page so the log holds exactly one. The centre values select, by
// the cases, 1 nothing here, 2 hiding, and 3 opening the log.
struct HideCase {
  const char* what;
  int mesLogStart;
  int centre;  // KEY_CEN_CTRL
  bool logHasPage;
  std::vector<Key> keys;
  bool shown, hiddenByReader, logOpen;
};

class HideTest : public ::testing::TestWithParam<HideCase> {};

TEST_P(HideTest, KeysDuringThePageWait) {
  const HideCase& c = GetParam();
  WindowHarness h;
  h.engine.settings.mesLogStart = c.mesLogStart;
  h.engine.settings.keyCenCtrl = c.centre;
  // The page is advanced with a tap, which files it in the log before the page under test is
  // shown.
  if (c.logHasPage) {
    h.Page("", "まえ");
    h.TypeAll();
    ASSERT_EQ(h.Wait(16, 0, [&](InputState& in) { h.Tap(in, 400, 300); }), 1);
  }
  h.Page("", "あ");
  h.TypeAll();
  int32_t repeat = 0;
  // Each key gets one 16 ms frame with a rising repeat, and every frame must return 0. No key here
  // advances the page, not even the tap that only shows the window again.
  for (Key k : c.keys) {
    EXPECT_EQ(h.Wait(16, repeat++,
                     [&](InputState& in) {
                       switch (k) {
                         case kNone: break;
                         case kCancel: in.counts[kCountA] = 1; break;
                         case kCentre: in.counts[kCountStart] = 1; break;
                         case kTapKey: h.Tap(in, 400, 300); break;
                         case kMenu: in.counts[kCountB] = 1; break;
                         // Up opens the log only from repeat 3 on: three ups at repeats 0 to 2
                         // leave it closed. With mesLogStart 1 the up key does not open it.
                         case kUp: in.counts[kCountUp] = 1; break;
                       }
                     }),
              0);
  }
  EXPECT_EQ(h.w->textShown, c.shown);
  EXPECT_EQ(h.w->hiddenByReader, c.hiddenByReader);
  EXPECT_EQ(h.w->logOpen, c.logOpen);
  // An opened log starts at index 0, the newest filed page.
  if (c.logOpen) {
    EXPECT_EQ(h.w->logIndex, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HideTest,
    ::testing::Values(
        HideCase{"cancelHides", 0, 1, false, {kCancel}, false, true, false},
        HideCase{"secondCancelShowsAgain", 0, 1, true, {kCancel, kCancel}, true, false, false},
        HideCase{"tapShowsAgain", 1, 1, true, {kCancel, kTapKey}, true, false, false},
        HideCase{"secondCancelOpensTheLog", 1, 1, true, {kCancel, kCancel}, true, false, true},
        HideCase{"secondCancelWithEmptyLogStaysHidden", 1, 1, false, {kCancel, kCancel}, false,
                 true, false},
        HideCase{"menuKeyNeverOpensTheLog", 1, 1, true, {kCancel, kMenu, kMenu}, false, true,
                 false},
        HideCase{"centreKeyHides", 0, 2, true, {kCentre}, false, true, false},
        HideCase{"centreKeyOpensTheLog", 0, 3, true, {kCentre}, true, false, true},
        HideCase{"centreKeyWithEmptyLog", 0, 3, false, {kCentre}, true, false, false},
        HideCase{"centreKeyAsMenuDoesNothingHere", 0, 1, true, {kCentre}, true, false, false},
        HideCase{"upKeyWaitsForTheThirdRepeat", 0, 1, true, {kUp, kUp, kUp}, true, false, false},
        HideCase{"upKeyOpensTheLog", 0, 1, true, {kNone, kNone, kNone, kUp}, true, false,
                 true},
        HideCase{"upKeyNotWithCancelLog", 1, 1, true, {kNone, kNone, kNone, kUp}, true, false,
                 false}),
    [](const ::testing::TestParamInfo<HideCase>& info) { return info.param.what; });

// The window buttons: a first tap picks a button, a second activates it.
struct ButtonCase {
  const char* what;
  // The points are in the 800 by 600 virtual space used by the constants below.
  std::vector<std::pair<int, int>> taps;  // virtual points; (-1, -1) the down key, (-2, -2) C
  // -1 means nothing picked. Three down presses from none reach 2 and six wrap back to -1, so the
  // walk goes through 0 to 4.
  int highlight;
  bool advanced;
  int messageAuto, skipMode, quickSaves, quickOptions;
  bool hidden;
};

class ButtonTest : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonTest, TapsAndKeys) {
  const ButtonCase& c = GetParam();
  WindowHarness h;
  // With readSkip 0 this unread page may be skipped, so skip mode set by the button is not dropped
  // at it.
  h.engine.settings.readSkip = 0;
  h.Page("", "あ");
  h.TypeAll();
  bool advanced = false;
  int32_t repeat = 0;
  for (const auto& [x, y] : c.taps) {
    // A single advancing frame is enough for the case to count as advanced.
    advanced |= h.Wait(16, repeat++, [&](InputState& in) {
                  if (x == -1) {
                    in.counts[kCountDown] = 1;
                  } else if (x == -2) {
                    in.counts[kCountC] = 1;
                  } else {
                    h.Tap(in, x, y);
                  }
                }) == 1;
  }
  EXPECT_EQ(h.w->highlight, c.highlight);
  EXPECT_EQ(advanced, c.advanced);
  EXPECT_EQ(h.engine.settings.messageAuto, c.messageAuto);
  EXPECT_EQ(SkipModeOn(h.engine) ? 1 : 0, c.skipMode);
  EXPECT_EQ(h.log.quickSaves, c.quickSaves);
  EXPECT_EQ(h.log.quickOptions, c.quickOptions);
  EXPECT_EQ(h.w->hiddenByReader, c.hidden);
  // The hint shows only while a button 1-4 is highlighted.
  EXPECT_EQ(h.scene().GetLayer(kLayerButtonHint) != nullptr, c.highlight >= 1);
}

// kB1 to kB4 are quick option, auto, skip and quick save, by the cases that activate them. kHide
// hides the window, and kText lies in the text area, where a tap clears the pick and advances.
constexpr std::pair<int, int> kDown{-1, -1}, kConfirm{-2, -2}, kHide{725, 427}, kB1{760, 440},
    kB2{760, 475}, kB3{760, 510}, kB4{760, 550}, kText{300, 500};

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonTest,
    ::testing::Values(
        ButtonCase{"downKeyWalksTheButtons", {kDown, kDown, kDown}, 2, false, 0, 0, 0, 0, false},
        ButtonCase{"downKeyWrapsToNone", {kDown, kDown, kDown, kDown, kDown, kDown}, -1, false, 0,
                   0, 0, 0, false},
        ButtonCase{"firstTapOnlyPicks", {kB2}, 2, false, 0, 0, 0, 0, false},
        ButtonCase{"secondTapActivatesAuto", {kB2, kB2}, -1, false, 1, 0, 0, 0, false},
        ButtonCase{"confirmActivatesThePicked", {kDown, kDown, kDown, kConfirm}, -1, false, 1, 0, 0,
                   0, false},
        ButtonCase{"tapOnAnotherButtonPicksIt", {kB2, kB3}, 3, false, 0, 0, 0, 0, false},
        ButtonCase{"skipButton", {kB3, kB3}, -1, false, 0, 1, 0, 0, false},
        ButtonCase{"quickSaveButton", {kB4, kB4}, -1, false, 0, 0, 1, 0, false},
        ButtonCase{"quickOptionButton", {kB1, kB1}, -1, false, 0, 0, 0, 1, false},
        ButtonCase{"hideButton", {kHide, kHide}, -1, false, 0, 0, 0, 0, true},
        ButtonCase{"tapElsewhereClearsAndAdvances", {kB2, kText}, -1, true, 0, 0, 0, 0, false}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return info.param.what; });

}  // namespace
