// The alarm and the mini-game in the whole player, reached from small
// scripts: the alarm's highlight with its description, its three answers each
// resuming the script at its label after the fade; the mini-game's choices and
// cards by variant, the back button, the visits that lead to the closing
// scene, and the keys when no choice is left.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../scene/scene_harness.h"
#include "manual_device.h"
#include "player/audio/plugin_loader.h"
#include "player/audio/sound_manager.h"
#include "player/imaging/image_slots.h"
#include "player/scene/layer.h"
#include "player/game/script_player.h"
#include "player/script/script_state.h"
#include "player/script/script_variables.h"
#include "player/ui/alarm_screen.h"
#include "player/ui/mini_game_screen.h"
#include "screen_harness.h"
#include "test_sounds.h"

namespace {

// The day ends on the alarm; each label leaves its number in cell (10, 0).
constexpr const char* kAlarmDay = R"(SetDayPhase 2
DayEnd 0
Label fast
Calc 10 0 1 0
Goto end
Label normal
Calc 10 0 2 0
Goto end
Label slow
Calc 10 0 3 0
Label end
Wait 0 0
Goto end
)";

// A scene that stays where it is.
constexpr const char* kStay = "Label end\nWait 0 0\nGoto end\n";

// Builds the pack only on the first call: the static is set by a lambda that runs once, so every
// test in the process shares one written pack and its path.
const std::string& GameScreensPack() {
  static const std::string path = [] {
    const GameData& d = BuiltInGameData();
    // The three alarm scripts share one day; alarm_no_slow swaps the ten characters of "Label
    // slow" for "Label late", so that answer's label no longer exists and the scene must stop when
    // it is chosen.
    ScreenScripts scripts = {
        {"alarm_day", kAlarmDay},
        {"alarm_music", std::string("Music 3 0\n") + kAlarmDay},
        {"alarm_no_slow", std::string(kAlarmDay).replace(std::string(kAlarmDay).find("Label slow"),
                                                         10, "Label late")},
        {"mg_start_a", "JumpScript " + d.miniGameEntries[0] + "\n"},
        {"mg_start_b", "JumpScript " + d.miniGameEntries[1] + "\n"},
        // Every choice of variant 0 visited once, though the count is 1.
        {"mg_all_seen",
         "Calc 8 5 1 0\nCalc 8 11 1 0\nCalc 8 6 1 0\nCalc 8 7 1 0\nCalc 8 9 1 0\nJumpScript " +
             d.miniGameEntries[0] + "\n"},
    };
    // Adds a script for each mini-game scene: the two closing scenes stay where they are, and
    // every other scene waits and jumps back to its variant's entry script.
    for (int i = 0; i < kMiniGameSceneCount; ++i) {
      const bool closing = i == kMiniGameClosing0 || i == kMiniGameClosing1;
      // Entry 0 is used for scene indices up to kMiniGame0Choice3B other than 1, and entry 1 for
      // the rest; scene 1, for example, returns to the second entry.
      const std::string entry = d.miniGameEntries[i <= kMiniGame0Choice3B && i != 1 ? 0 : 1];
      // A visit lasts 100 ms and returns to its variant's screen.
      scripts.push_back({d.miniGameScenes[i], closing ? kStay : "Wait 1 0\nJumpScript " + entry + "\n"});
    }
    return WriteScreensPack("game_screens_pack", scripts);
  }();
  return path;
}

// Gathers, for one observed frame, the engine, both screens, the scene and the shown pixels, so
// the checks below can reach them through one argument.
struct GameFrame {
  Engine& engine;
  AlarmScreen& alarm;
  MiniGameScreen& miniGame;
  Scene& scene;
  int64_t frame;
  int32_t quickOptions;  // times the cancel key opened the quick-option panel
  const std::vector<uint16_t>& shown;
  const SoundRequests* music;  // the script's sound records; null without sound
  const SoundManager* sound;

  // Returns null when the scene has no such layer; the checks rely on that to tell a removed layer
  // from a shown one.
  const Layer* L(int32_t index) const { return scene.GetLayer(index); }
  // Reads the script variable at bank and index, narrowing both to uint16_t for CellOf; Cell(10,
  // 0) is where the alarm's labels leave their number.
  int16_t Cell(int bank, int index) const {
    return engine.script->variables.Get(CellOf(static_cast<uint16_t>(bank),
                                               static_cast<uint16_t>(index)));
  }
};

// Plays the script from its start with the input; `observe` sees every frame
// before its step, as the previous frames left it.
void RunGame(const std::string& script, const std::string& input, int64_t frames,
             const std::function<void(const GameFrame&)>& observe, SoundManager* sound = nullptr) {
  ScreensRun run;
  run.pack = GameScreensPack();
  run.input = input;
  run.frames = frames;
  run.sound = sound;
  // Only frames in these four modes are handed to the observer.
  run.observed = {kModeTitle, kModeScript, kModeAlarm, kModeMiniGame};
  // Counts the calls of the quick-option hook below; both lambdas capture it by reference, so each
  // observed frame sees the running count.
  int32_t quickOptions = 0;
  const int32_t code = RunScreens(
      run,
      [&](Engine&, WatchedRoom& room, ScriptPlayer& player) {
        // Replaces the room's quick-option opener with the counter, so a test can check that the
        // cancel key opened the panel without that panel taking over the run.
        room.openQuickOptions = [&quickOptions](Engine&) { ++quickOptions; };
        std::string why;
        // A scene that fails to start is reported with its reason, but the run still goes on.
        EXPECT_TRUE(player.StartScene(script, "", &why)) << why;
      },
      [&](const ScreensFrame& f) {
        if (observe) {
          // Passes the script player's sound records as `music` and the manager given to RunGame
          // as `sound`, which stays null when none was given.
          observe({f.engine, *f.screens.alarm, *f.screens.miniGame, f.scene, f.frame, quickOptions,
                   f.shown, f.player.sound(), sound});
        }
        return false;
      });
  EXPECT_EQ(code, 0);
}

// Input lines: a tap on a virtual point, a key pressed for one frame.
std::string Tap(int frame, int32_t vx, int32_t vy) {
  // Virtual points are scaled by 4/5 with integer division: virtual (402, 378) becomes "321 302".
  // The release comes one frame later at the same point.
  const std::string at = std::to_string(vx * 4 / 5) + " " + std::to_string(vy * 4 / 5);
  return std::to_string(frame) + " tap " + at + "\n" + std::to_string(frame + 1) + " release " +
         at + "\n";
}
// A key is pressed on `frame` and released on the next frame.
std::string Key(int frame, const std::string& key) {
  return std::to_string(frame) + " press " + key + "\n" + std::to_string(frame + 1) +
         " release " + key + "\n";
}

// Whether the layer shows that virtual source corner.
bool ShowsSource(const Layer* layer, int32_t vx, int32_t vy) {
  // Compares the source corner after the same 4/5 scaling, e.g. virtual 617 becomes 493. A null
  // layer yields false, so a missing layer fails the expectation instead of crashing it.
  return layer != nullptr && layer->item.src.left == vx * 4 / 5 &&
         layer->item.src.top == vy * 4 / 5;
}

// A run as steps: the input of each step from its own frame 0, and what the
// screens show `settle` frames later.
struct Step {
  const char* what;
  // Each line starts with a frame number relative to the step and ends in a newline; Key and Tap
  // always write lines that way.
  std::string input;  // frames counted from the step's start
  std::function<void(const GameFrame&)> check;
  // Frames from the step's start to its check.
  int settle = 8;
};

// Rebases each step's input onto an absolute frame, records the frame where its check runs and
// moves on by max(length, settle + 2). From first = 4 with the default settle of 8, the check runs
// at 12 and the next step starts at 16; a step settling 32 frames is followed 34 frames later.
void RunSteps(const std::string& script, int first, const std::vector<Step>& steps,
              int length = 12, SoundManager* sound = nullptr) {
  std::string input;
  std::map<int64_t, size_t> checks;
  int frame = first;
  for (size_t i = 0; i < steps.size(); ++i) {
    size_t pos = 0;
    const std::string& in = steps[i].input;
    while (pos < in.size()) {
      const size_t end = in.find('\n', pos);
      const std::string line = in.substr(pos, end - pos);
      const size_t space = line.find(' ');
      // Replaces the relative frame before the first space with the absolute one and keeps the
      // rest of the line.
      input += std::to_string(frame + std::stoi(line.substr(0, space))) + line.substr(space) + "\n";
      pos = end + 1;
    }
    checks[frame + steps[i].settle] = i;
    // The +2 keeps the next step's first input at least two frames after this step's check.
    frame += std::max(length, steps[i].settle + 2);
  }
  size_t done = 0;
  // Runs to two frames past the last step's end, which is always past its check, since each step
  // lasts at least settle + 2 frames.
  RunGame(script, input, frame + 2, [&](const GameFrame& f) {
    auto it = checks.find(f.frame);
    if (it == checks.end()) return;
    SCOPED_TRACE(testing::Message() << "frame " << f.frame << ": " << steps[it->second].what);
    steps[it->second].check(f);
    ++done;
  }, sound);
  // Each check must have run once; a check frame that was never observed fails here.
  EXPECT_EQ(done, steps.size());
}

// Writes the frame as a PNG before comparing its checksum, so a mismatch leaves the picture to
// inspect.
void ExpectShot(const GameFrame& f, const char* name, uint64_t checksum) {
  DumpFrame(std::string(name) + ".png", f.shown);
  EXPECT_EQ(FrameChecksum(f.shown), checksum) << name;
}

// --- Alarm ------------------------------------------------------------------

// The button's centre, for the pen.
int32_t ButtonX(int32_t i) { return AlarmButton(i).x + 112; }
// ButtonX and ButtonY offset the pen from the button's corner into its inside.
int32_t ButtonY(int32_t i) { return AlarmButton(i).y + 20; }

// Where a button's description comes from in the picture (srcX, srcY) and where it stands on
// screen (x, y), in virtual points.
struct Description {
  int32_t srcX, srcY, x, y;
};
constexpr Description kDescriptions[3] = {
    {393, 120, 252, 156}, {665, 120, 239, 259}, {953, 120, 237, 353}};

// The highlighted button shows source x 617 and the others 393, each on row 40 * i; the
// description's position is stored times 1000, so x 252 is checked as 252000.
void ExpectHighlighted(const GameFrame& f, int32_t button) {
  EXPECT_EQ(f.engine.mode, kModeAlarm);
  EXPECT_EQ(f.alarm.selected(), button);
  for (int32_t i = 0; i < kAlarmButtonCount; ++i) {
    EXPECT_TRUE(ShowsSource(f.L(kAlarmButtonLayer + i), i == button ? 617 : 393, 40 * i)) << i;
  }
  const Layer* d = f.L(kAlarmDescriptionLayer);
  ASSERT_NE(d, nullptr);
  const Description& want = kDescriptions[button];
  EXPECT_TRUE(ShowsSource(d, want.srcX, want.srcY));
  EXPECT_EQ(d->virtualPosX, want.x * 1000);
  EXPECT_EQ(d->virtualPosY, want.y * 1000);
  EXPECT_EQ(d->priority, 28);
}

struct AlarmCase {
  const char* name;
  std::string first;   // highlights
  int32_t button;      // the highlighted button
  std::string second;  // confirms
  int16_t label;       // the number the label's branch leaves
  uint64_t shot;       // checksum of the highlighted panel, 0: none taken
};

TEST(AlarmScreen, EachAnswerHighlightsWithItsDescriptionThenFadesToItsLabel) {
  // Tapping button 1 twice ends on label normal (2); UP from nothing picks button 2 and C
  // confirms, ending on slow (3); DOWN picks button 0 and RIGHT confirms, ending on fast (1). Only
  // that last case compares a checksum.
  const std::vector<AlarmCase> cases = {
      {"a first tap highlights, a second confirms", Tap(0, ButtonX(1), ButtonY(1)), 1,
       Tap(0, ButtonX(1), ButtonY(1)), 2, 0},
      {"up from nothing is the lowest button; C confirms", Key(0, "UP"), 2, Key(0, "C"), 3, 0},
      {"down from nothing is the first; right confirms", Key(0, "DOWN"), 0, Key(0, "RIGHT"), 1,
       9374341225867510784ull},
  };
  for (const AlarmCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The first step presses the cancel key, so by its check the quick options have opened once
    // while nothing is highlighted.
    const std::vector<Step> steps = {
        {"the panel, nothing highlighted; the cancel key opens the quick options", Key(0, "A"),
         [](const GameFrame& f) {
           EXPECT_EQ(f.engine.mode, kModeAlarm);
           EXPECT_EQ(f.engine.subState, kAlarmChoose);
           EXPECT_EQ(f.alarm.selected(), kAlarmNone);
           EXPECT_EQ(f.quickOptions, 1);
           EXPECT_EQ(f.L(kAlarmDescriptionLayer), nullptr);
           EXPECT_NE(f.L(kAlarmPanelLayer), nullptr);
         }},
        {"highlighted", c.first,
         [&c](const GameFrame& f) {
           ExpectHighlighted(f, c.button);
           if (c.shot != 0) ExpectShot(f, "alarm_fast", c.shot);
         }},
        {"half way through the fade", c.second,
         [](const GameFrame& f) {
           EXPECT_EQ(f.engine.subState, kAlarmFade);
           const Layer* black = f.L(kAlarmFadeLayer);
           ASSERT_NE(black, nullptr);
           EXPECT_EQ(black->priority, 0);
           EXPECT_NEAR(black->item.alpha, 128, 12);
         },
         32},
        {"the script goes on at the label, the panel gone", "",
         [&c](const GameFrame& f) {
           EXPECT_EQ(f.engine.mode, kModeScript);
           EXPECT_EQ(f.Cell(10, 0), c.label);
           for (int32_t layer : {0, 10, 11, 12, 13, 14}) EXPECT_EQ(f.L(layer), nullptr) << layer;
           EXPECT_EQ(f.scene.images.Get(kSlotAlarmPanel), nullptr);
         },
         40},
    };
    RunSteps("alarm_day", 4, steps);
  }
}

TEST(AlarmScreen, AnAnswerWhoseLabelIsMissingStopsTheScene) {
  bool seen = false;
  // UP picks the lowest button, whose label was renamed in alarm_no_slow; by frame 12 the engine
  // is back on the title and lastFault names the missing label.
  RunGame("alarm_no_slow", Key(4, "UP") + Key(8, "C"), 14, [&](const GameFrame& f) {
    if (f.frame != 12) return;
    // Only frame 12 is checked; `seen` makes the test fail if that frame is never observed.
    seen = true;
    EXPECT_EQ(f.engine.mode, kModeTitle);
    EXPECT_NE(f.engine.script->lastFault.find("slow"), std::string::npos)
        << f.engine.script->lastFault;
  });
  EXPECT_TRUE(seen);
}

// --- Mini-game ----------------------------------------------------------------

// Pen points: a choice's button, a card (of one or of two), the back button.
std::string TapChoice(int frame, int32_t choice) {
  const ScreenItemLayer b = MiniGameButton(choice);
  // Taps 136 right of and 16 below the button's corner, inside the button.
  return Tap(frame, b.x + 136, b.y + 16);
}
std::string TapCard(int frame, int32_t card, int32_t cards) {
  // A lone card's left edge is 325; of two, the first is at 238 and the second at 412, the same
  // positions ExpectCards checks. The pen lands 76 right of and 52 below the card's corner.
  return Tap(frame, (cards == 1 ? 325 : card == 0 ? 238 : 412) + 76, 220 + 52);
}
// The second tap comes six frames after the first: the first highlights, the second confirms.
std::string Twice(const std::function<std::string(int)>& tap) { return tap(0) + tap(6); }

// An offered choice shows its source corner from image slot 12; a choice not offered has no layer
// at all.
void ExpectChoices(const GameFrame& f, const std::vector<bool>& offered) {
  EXPECT_EQ(f.engine.mode, kModeMiniGame);
  EXPECT_EQ(f.engine.subState, kMiniGameChoose);
  EXPECT_EQ(f.miniGame.highlighted(), kMiniGameNone);
  EXPECT_NE(f.L(kMiniGameBackgroundLayer), nullptr);
  EXPECT_EQ(f.L(kMiniGameCardHighlightLayer), nullptr);
  for (int32_t i = 0; i < kMiniGameChoiceCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.miniGame.available(i), offered[static_cast<size_t>(i)]);
    const ScreenItemLayer b = MiniGameButton(i);
    if (offered[static_cast<size_t>(i)]) {
      EXPECT_TRUE(ShowsSource(f.L(b.layer), b.srcX, b.srcY));
      if (f.L(b.layer) != nullptr) {
        EXPECT_EQ(f.L(b.layer)->item.imageSlot, 12);
      }
    } else {
      EXPECT_EQ(f.L(b.layer), nullptr);
    }
  }
}

// The option panel with its cards: source x and position x of each.
void ExpectCards(const GameFrame& f, const std::vector<std::pair<int32_t, int32_t>>& cards) {
  // The panel, the back button and the cards are drawn from slot 13; the cards come from source
  // row 264, and a second card's layer exists only when two are expected.
  EXPECT_EQ(f.engine.subState, kMiniGameOptions);
  EXPECT_EQ(f.miniGame.highlighted(), kMiniGameNone);
  EXPECT_EQ(f.miniGame.cardCount(), static_cast<int32_t>(cards.size()));
  // The panel, the back button and the cards take the choices' layers.
  for (int32_t layer : {kMiniGamePanelLayer, kMiniGameBackLayer, kMiniGameCardLayer}) {
    ASSERT_NE(f.L(layer), nullptr) << layer;
    EXPECT_EQ(f.L(layer)->item.imageSlot, 13) << layer;
  }
  EXPECT_TRUE(ShowsSource(f.L(kMiniGamePanelLayer), 0, 0));
  EXPECT_TRUE(ShowsSource(f.L(kMiniGameBackLayer), 0, 240));
  for (size_t i = 0; i < 2; ++i) {
    const Layer* card = f.L(kMiniGameCardLayer + static_cast<int32_t>(i));
    if (i >= cards.size()) {
      EXPECT_EQ(card, nullptr);
      continue;
    }
    // Checked before the ASSERT, so a missing card is reported against its index first.
    EXPECT_TRUE(ShowsSource(card, cards[i].first, 264)) << i;
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->virtualPosX, cards[i].second * 1000) << i;
  }
}

// A visit's scene loaded and marked; the screen's pictures gone.
void ExpectVisit(const GameFrame& f, const std::string& scene, int cellIndex, int visits) {
  // A visit runs its scene in script mode, sets cell (8, cellIndex) to 1 and leaves the visit
  // count in cell (8, 5); the screen's slots 10 to 13 and its layers are freed.
  EXPECT_EQ(f.engine.mode, kModeScript);
  EXPECT_EQ(std::string(f.engine.script->name), scene);
  EXPECT_EQ(f.Cell(8, cellIndex), 1);
  EXPECT_EQ(f.Cell(8, 5), visits);
  for (int32_t slot = 10; slot <= 13; ++slot) EXPECT_EQ(f.scene.images.Get(slot), nullptr);
  for (int32_t layer : {0, 10, 11, 12, 13, 14, 15}) EXPECT_EQ(f.L(layer), nullptr) << layer;
}


// Frames from a card's confirm to a look at its visit: the fade of 1000 ms
// (63 frames) is over and the scene's wait of 100 ms not yet.
constexpr int kVisit = 68;

TEST(MiniGameScreen, FirstVisitOfVariantZeroOffersFourAndChoiceThreeHasCardBAlone) {
  const std::vector<Step> steps = {
      {"all four choices, nothing visited", "",
       [](const GameFrame& f) {
         ExpectChoices(f, {true, true, true, true});
         EXPECT_EQ(f.Cell(8, 5), 0);
         ExpectShot(f, "minigame_choices", 12612827956799226564ull);
       }},
      {"a first tap on choice 3 only highlights it", TapChoice(0, 3),
       [](const GameFrame& f) {
         EXPECT_EQ(f.engine.subState, kMiniGameChoose);
         EXPECT_EQ(f.miniGame.highlighted(), 3);
         EXPECT_TRUE(ShowsSource(f.L(MiniGameButton(3).layer), 0, 233));
       }},
      {"the second opens its panel with card B alone", TapChoice(0, 3),
       [](const GameFrame& f) {
         ExpectCards(f, {{608, 325}});
         ExpectShot(f, "minigame_card_b", 1353067738066273443ull);
       }},
      {"a first tap on the card lays white over it", TapCard(0, 0, 1),
       [](const GameFrame& f) {
         EXPECT_EQ(f.miniGame.highlighted(), 0);
         const Layer* white = f.L(kMiniGameCardHighlightLayer);
         ASSERT_NE(white, nullptr);
         EXPECT_EQ(white->item.colour, 0xFFFFFFu);
         EXPECT_EQ(white->item.alpha, 128);
         EXPECT_EQ(white->priority, 20);
         EXPECT_EQ(white->virtualPosX, 325 * 1000);
       }},
      {"the second fades to black", TapCard(0, 0, 1),
       [](const GameFrame& f) {
         EXPECT_EQ(f.engine.subState, kMiniGameFade);
         EXPECT_NE(f.L(kMiniGameFadeLayer), nullptr);
       }},
      {"the visit loads scene 0-3 and marks card B", "",
       [](const GameFrame& f) {
         // With the fade step lasting 12 frames, a settle of kVisit - 12 puts this check 68 frames
         // after the confirming tap.
         ExpectVisit(f, BuiltInGameData().miniGameScenes[kMiniGame0Choice3B], 9, 1);
       },
       kVisit - 12},
      {"back on the screen choice 3 is no longer offered", "",
       [](const GameFrame& f) {
         // After the scene's wait it jumps back to the entry; 20 frames in, choice 3 is gone and
         // cell (8, 9) records card B.
         ExpectChoices(f, {true, true, true, false});
         EXPECT_EQ(f.Cell(8, 5), 1);
         EXPECT_EQ(f.Cell(8, 9), 1);
       },
       20},
  };
  RunSteps("mg_start_a", 4, steps);
}

TEST(MiniGameScreen, VariantOneOffersBothCardsThenBAloneThenTheClosingScene) {
  const GameData& d = BuiltInGameData();
  const std::vector<Step> steps = {
      {"choice 0 is never offered", "",
       [](const GameFrame& f) { ExpectChoices(f, {false, true, true, true}); }},
      {"down from nothing passes over choice 0", Key(0, "DOWN"),
       [](const GameFrame& f) { EXPECT_EQ(f.miniGame.highlighted(), 1); }},
      {"up from choice 1 passes over choice 0 to choice 3", Key(0, "UP"),
       [](const GameFrame& f) {
         EXPECT_EQ(f.miniGame.highlighted(), 3);
         EXPECT_TRUE(ShowsSource(f.L(MiniGameButton(1).layer), 0, 40));
         EXPECT_TRUE(ShowsSource(f.L(MiniGameButton(3).layer), 0, 233));
       }},
      {"the cancel key with C in one frame opens the quick options alone",
       Key(0, "A") + Key(0, "C"),
       [](const GameFrame& f) {
         EXPECT_EQ(f.quickOptions, 1);
         EXPECT_EQ(f.engine.subState, kMiniGameChoose);
         EXPECT_EQ(f.miniGame.highlighted(), 3);
       }},
      {"C opens both cards, neither option visited", Key(0, "C"),
       [](const GameFrame& f) {
         ExpectCards(f, {{456, 238}, {608, 412}});
         ExpectShot(f, "minigame_two_cards", 3035838722866722799ull);
       }},
      {"card A visits scene 1-3A", Twice([](int at) { return TapCard(at, 0, 2); }),
       [&d](const GameFrame& f) { ExpectVisit(f, d.miniGameScenes[kMiniGame1Choice3A], 8, 1); },
       6 + kVisit},
      // The screen is built again 5 frames into this step.
      {"the second entry offers choice 3 with card B alone", TapChoice(10, 3) + TapChoice(16, 3),
       [](const GameFrame& f) { ExpectCards(f, {{608, 325}}); }, 30},
      {"card B by the keys visits scene 1-3B", Key(0, "DOWN") + Key(4, "RIGHT"),
       [&d](const GameFrame& f) { ExpectVisit(f, d.miniGameScenes[kMiniGame1Choice3B], 9, 2); },
       4 + kVisit},
      {"the third entry loads the closing scene at once, without the screen's pictures", "",
       [&d](const GameFrame& f) {
         EXPECT_EQ(f.engine.mode, kModeScript);
         EXPECT_EQ(std::string(f.engine.script->name), d.miniGameScenes[kMiniGameClosing1]);
         EXPECT_EQ(f.L(kMiniGameBackgroundLayer), nullptr);
         EXPECT_EQ(f.scene.images.Get(10), nullptr);
         EXPECT_EQ(f.Cell(8, 5), 2);
       },
       20},
  };
  RunSteps("mg_start_b", 4, steps);
}

// On the option panel the keys cycle between the card (0) and the back button (1), in both
// directions.
TEST(MiniGameScreen, OptionKeysAndTheBackButton) {
  const std::vector<Step> steps = {
      {"choice 0 opens its one card", Twice([](int at) { return TapChoice(at, 0); }),
       [](const GameFrame& f) { ExpectCards(f, {{0, 325}}); }},
      {"down from nothing is the card", Key(0, "DOWN"),
       [](const GameFrame& f) {
         EXPECT_EQ(f.miniGame.highlighted(), 0);
         EXPECT_NE(f.L(kMiniGameCardHighlightLayer), nullptr);
       }},
      {"down from the card is the back button", Key(0, "DOWN"),
       [](const GameFrame& f) {
         EXPECT_EQ(f.miniGame.highlighted(), 1);
         EXPECT_TRUE(ShowsSource(f.L(kMiniGameBackLayer), 104, 240));
         EXPECT_EQ(f.L(kMiniGameCardHighlightLayer), nullptr);
       }},
      {"down from the back button is the first card", Key(0, "DOWN"),
       [](const GameFrame& f) {
         EXPECT_EQ(f.miniGame.highlighted(), 0);
         EXPECT_TRUE(ShowsSource(f.L(kMiniGameBackLayer), 0, 240));
       }},
      {"up from the first card is the back button", Key(0, "UP"),
       [](const GameFrame& f) { EXPECT_EQ(f.miniGame.highlighted(), 1); }},
      {"a tap on the highlighted back button returns to the choices, none highlighted",
       Tap(0, 350 + 52, 366 + 12),
       [](const GameFrame& f) {
         ExpectChoices(f, {true, true, true, true});
         EXPECT_EQ(f.Cell(8, 5), 0);
       }},
  };
  RunSteps("mg_start_a", 4, steps);
}

TEST(MiniGameScreen, WithNoChoiceLeftTheKeysAndThePenSelectNothing) {
  // mg_all_seen marks cells 5, 11, 6, 7 and 9 of bank 8 before entering, so no choice is offered
  // and no key or tap finds one to highlight.
  const std::vector<Step> steps = {
      {"every choice visited though the count is 1", "",
       [](const GameFrame& f) { ExpectChoices(f, {false, false, false, false}); }},
      {"up", Key(0, "UP"),
       [](const GameFrame& f) { EXPECT_EQ(f.miniGame.highlighted(), kMiniGameNone); }},
      {"down", Key(0, "DOWN"),
       [](const GameFrame& f) { EXPECT_EQ(f.miniGame.highlighted(), kMiniGameNone); }},
      {"a tap where choice 0 stood", TapChoice(0, 0),
       [](const GameFrame& f) {
         EXPECT_EQ(f.miniGame.highlighted(), kMiniGameNone);
         EXPECT_EQ(f.engine.subState, kMiniGameChoose);
       }},
  };
  RunSteps("mg_all_seen", 4, steps);
}

// --- Music ----------------------------------------------------------------------

TEST(GameScreens, TheMiniGamePlaysItsMusicAndBothFadesStopTheMusic) {
  HeadlessPlatform pluginHost{PlatformOptions{}};
  DecoderPlugins plugins;
  // Loads the decoder plugins from the build's binary folder; the test needs the mp3 decoder.
  plugins.Load(pluginHost, VELVIN_BIN_DIR);
  ASSERT_TRUE(plugins.mp3().loaded());
  // Writes the two music tracks into a bgm folder next to the pack.
  const std::string bgm =
      std::filesystem::path(GameScreensPack()).parent_path().string() + "/bgm/";
  std::filesystem::create_directories(bgm);
  for (const char* track : {"003.mp3", "032.mp3"}) {
    WriteBytes(bgm + track, MakeMp3({22050, 1, 2000, 440, 12000}));
  }
  ManualDevice device;
  // Output goes to a ManualDevice, and the clock always reports 0.
  SoundManager sound(plugins, &device, [] { return 0u; });
  sound.OpenOutput(22050);

  // Builds a check that the script's music record holds the track and loop, and that the music
  // slot has a channel only when a track is playing; playing(-1, 0) expects silence.
  auto playing = [](int32_t track, int32_t loop) {
    return [track, loop](const GameFrame& f) {
      ASSERT_NE(f.music, nullptr);
      EXPECT_EQ(f.music->musicTrack, track);
      EXPECT_EQ(f.music->musicLoop, loop);
      EXPECT_EQ(f.sound->HasChannel(kMusicSlot), track >= 0);
    };
  };
  struct Case {
    const char* script;
    int32_t track;      // what plays on the screen
    std::string leave;  // confirms an answer or a card
  };
  // The alarm answers with UP and C; the mini-game opens choice 0 with two taps and confirms its
  // card with taps at 20 and 26.
  const std::vector<Case> cases = {
      {"alarm_music", 3, Key(0, "UP") + Key(4, "C")},
      {"mg_start_a", kMiniGameMusic,
       Twice([](int at) { return TapChoice(at, 0); }) + TapCard(20, 0, 1) + TapCard(26, 0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The second step checks 26 + 66 frames after its start, well after its last confirming input
    // and the fade that follows it.
    RunSteps(c.script, 4,
             {{"on the screen", "", playing(c.track, 1)},
              {"after the fade", c.leave, playing(-1, 0), 26 + 66}},
             12, &sound);
  }
}

}  // namespace
