// The quick-option panel over a running game page: opened by the message
// window's button and the choice screen's cancel key, its selection rules,
// the screens and the question its items open, the in-game date, the save
// thumbnail it keeps while open, and the page, window and weather it returns
// to.
#include "player/ui/quick_option_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../scene/scene_harness.h"
#include "common/game_data.h"
#include "player/persist/save_game.h"
#include "player/scene/layer.h"
#include "player/game/script_player.h"
#include "player/script/script_state.h"
#include "player/text/message_window.h"
#include "screen_harness.h"

namespace {

// Layer slots of the panel: items 200..205, the date 206, the panel 207.
constexpr int32_t kPanelLayer = 207;
constexpr int32_t kDateLayer = 206;

// A page with weather over a background, then a choice of two.
constexpr const char* kPageScript = R"(Background bg\bg01_room
Weather 1 2
MessageNumber 0
Speaker "Aki"
Text "「おはよう。」"
PageWait
ChoiceBegin
ChoiceLabel one
ChoiceText "はい"
ChoiceLabel two
ChoiceText "いいえ"
ChoiceShow
Label one
Label two
MessageNumber 1
Text "「またね。」"
PageWait
)";

// The pictures under "system" and one background, and the page script under
// the names of a dated scene (4/8), a prologue (month 0) and a script the
// scene table does not know.
const std::string& GamePack() {
  static const std::string path = WriteScreensPack(
      "quick_option_pack",
      {{"s02_school", kPageScript}, {"s01_start", kPageScript}, {"x_unlisted", kPageScript}},
      {"bg01_room"});
  return path;
}

// What the panel's save and load items reached.
struct Opened {
  int saveScreen = 0;
  int loadScreen = 0;
};

struct GameFrame {
  Engine& engine;
  QuickOptionPanel& panel;
  ConfigScreen& config;
  YesNoDialog& dialog;
  ScriptPlayer& player;
  Scene& scene;
  const Opened& opened;
  int64_t frame;
  const std::vector<uint16_t>& shown;
};

// Runs the script from its start with the screens wired as the player wires
// them; `observe` sees every frame before its mode's step.
void RunGame(const std::string& script, const std::string& input, int64_t frames,
             const std::function<void(const GameFrame&)>& observe) {
  ScreensRun run;
  run.pack = GamePack();
  run.input = input;
  run.frames = frames;
  run.observed = {kModeTitle, kModeScript,         kModeQuickOptions,
                  kModeYesNo, kModeLeavingToTitle, kModeSystemConfig};
  Opened opened;
  const int32_t code = RunScreens(
      run,
      [&](Engine&, WatchedRoom& room, ScriptPlayer& player) {
        room.openSaveScreen = [&opened](Engine&) { ++opened.saveScreen; };
        room.openLoadScreen = [&opened](Engine&) { ++opened.loadScreen; };
        std::string why;
        EXPECT_TRUE(player.StartScene(script, "", &why)) << why;
      },
      [&](const ScreensFrame& f) {
        if (observe) {
          observe({f.engine, *f.screens.quick, *f.screens.config, *f.screens.dialog, f.player,
                   f.scene, opened, f.frame, f.shown});
        }
        return false;
      });
  EXPECT_EQ(code, 0);
}

// A tap on a virtual point, in the 640 x 480 picture.
std::string TapAt(int frame, int32_t vx, int32_t vy) {
  const std::string at = std::to_string(vx * 4 / 5) + " " + std::to_string(vy * 4 / 5);
  return std::to_string(frame) + " tap " + at + "\n" + std::to_string(frame + 1) + " release " +
         at + "\n";
}
std::string TwoTaps(int frame, int32_t vx, int32_t vy) {
  return TapAt(frame, vx, vy) + TapAt(frame + 6, vx, vy);
}
std::string Press(int frame, const char* key) {
  return std::to_string(frame) + " press " + key + "\n" + std::to_string(frame + 1) +
         " release " + key + "\n";
}

// The middle of an item's picture.
std::string TapItem(int frame, int32_t item) {
  const ScreenBox b = BoxOf(QuickOptionItemLayer(item));
  return TapAt(frame, b.x + b.width / 2, b.y + b.height / 2);
}

std::string ConfirmItem(int frame, int32_t item) {
  return TapItem(frame, item) + TapItem(frame + 6, item);
}

// The message window's first button, twice (a first tap only highlights it):
// the panel is open three frames after the second.
const std::string kOpenByButton = TwoTaps(40, 742 + 29, 424 + 16);
constexpr int kOpenFrame = 50;

// One step of a run: its input, with frame numbers counted from the step's
// start, and what the run shows twenty frames later.
struct Step {
  const char* what;
  std::string input;
  std::function<void(const GameFrame&)> check;
};

void RunSteps(const std::string& script, const std::string& opening, int firstFrame,
              const std::vector<Step>& steps) {
  std::string input = opening;
  std::map<int64_t, size_t> checks;
  int frame = firstFrame;
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::string& in = steps[i].input;
    size_t pos = 0;
    while (pos < in.size()) {
      const size_t end = in.find('\n', pos);
      const std::string line = in.substr(pos, end - pos);
      const size_t space = line.find(' ');
      input += std::to_string(frame + std::stoi(line.substr(0, space))) + line.substr(space) + "\n";
      pos = end + 1;
    }
    checks[frame + 20] = i;
    frame += 30;
  }
  size_t done = 0;
  RunGame(script, input, frame + 5, [&](const GameFrame& f) {
    auto it = checks.find(f.frame);
    if (it == checks.end()) return;
    SCOPED_TRACE(steps[it->second].what);
    steps[it->second].check(f);
    ++done;
  });
  EXPECT_EQ(done, steps.size());
}

bool WindowShown(const GameFrame& f) {
  return f.engine.messageWindow != nullptr && f.engine.messageWindow->windowShown;
}
bool PanelShown(const GameFrame& f) {
  return f.scene.GetLayer(kPanelLayer) != nullptr;
}
// Whether an item's layer shows its highlighted picture (at x 120 rather
// than 0); -1 without a layer.
int32_t ItemHighlighted(const GameFrame& f, int32_t item) {
  const Layer* layer = f.scene.GetLayer(QuickOptionItemLayer(item).layer);
  return layer != nullptr ? (layer->item.src.left > 0 ? 1 : 0) : -1;
}

TEST(QuickOptionDate, FromTheSceneTable) {
  const struct {
    const char* script;
    const char* date;
  } cases[] = {
      {"s02_school", "[04\x8c\x8e" "08\x93\xfa]"},
      {"S04_SHORE", "[04\x8c\x8e" "10\x93\xfa]"},  // the table's names match in any case
      {"s01_start", "[\x81\x48\x8c\x8e\x81\x48\x93\xfa]"},  // month 0: a prologue has no date
      {"x_unlisted", "[\x81\x48\x8c\x8e\x81\x48\x93\xfa]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuickOptionDate(BuiltInGameData(), c.script), c.date) << c.script;
  }
}

TEST(QuickOptionPanel, OpensOverThePageAndATapOutsideClosesIt) {
  int32_t ticks = 0;
  RunSteps("s02_school", kOpenByButton, kOpenFrame,
           {
               {"the button opened the panel over the page", "",
                [&](const GameFrame& f) {
                  EXPECT_EQ(f.engine.mode, kModeQuickOptions);
                  EXPECT_EQ(f.panel.interruptedMode(), kModeScript);
                  EXPECT_EQ(f.panel.selected(), kQuickOptionNone);
                  EXPECT_FALSE(WindowShown(f));
                  EXPECT_TRUE(f.engine.saves->HasPreparedThumbnail());
                  EXPECT_TRUE(PanelShown(f));
                  EXPECT_NE(f.scene.GetLayer(kDateLayer), nullptr);
                  ticks = static_cast<int32_t>(f.player.weather().weather.ticks);
                  EXPECT_TRUE(f.player.weather().weather.running);
                }},
               {"a tap outside selects 7; the weather moved on meanwhile",
                TapAt(0, 300, 300),
                [&](const GameFrame& f) {
                  EXPECT_EQ(f.engine.mode, kModeQuickOptions);
                  EXPECT_EQ(f.panel.selected(), kQuickOptionOutside);
                  EXPECT_GT(static_cast<int32_t>(f.player.weather().weather.ticks), ticks);
                }},
               {"a second tap there closes it", TapAt(0, 300, 300),
                [](const GameFrame& f) {
                  EXPECT_EQ(f.engine.mode, kModeScript);
                  EXPECT_TRUE(WindowShown(f));
                  EXPECT_FALSE(f.engine.saves->HasPreparedThumbnail());
                  for (int32_t layer = 200; layer <= kPanelLayer; ++layer) {
                    EXPECT_EQ(f.scene.GetLayer(layer), nullptr) << layer;
                  }
                  // The taps were the panel's: the page still waits.
                  EXPECT_EQ(f.engine.script->messageNumber, 0);
                  EXPECT_EQ(f.engine.script->choice.active, 0);
                }},
           });
}

TEST(QuickOptionPanel, KeysAndPenStepTheSelection) {
  struct Move {
    const char* what;
    std::string input;
    int32_t selected;
  };
  const std::vector<Move> moves = {
      {"up from nothing: the last item", Press(0, "UP"), 5},
      {"up: one back", Press(0, "UP"), 4},
      {"down: one forward", Press(0, "DOWN"), 5},
      {"down from the last: the first", Press(0, "DOWN"), 0},
      {"up from the first: the last", Press(0, "UP"), 5},
      {"the pen outside the panel", TapAt(0, 100, 100), kQuickOptionOutside},
      {"up from outside: the last", Press(0, "UP"), 5},
      {"the pen outside again", TapAt(0, 100, 100), kQuickOptionOutside},
      {"down from outside: the first", Press(0, "DOWN"), 0},
      {"the pen inside the panel but on no item", TapAt(0, 580, 40), kQuickOptionNone},
      {"down from nothing: the first", Press(0, "DOWN"), 0},
      {"the pen on an item", TapItem(0, kQuickOptionLoad), kQuickOptionLoad},
  };
  std::vector<Step> steps;
  for (size_t i = 0; i < moves.size(); ++i) {
    const int32_t now = moves[i].selected;
    steps.push_back({moves[i].what, moves[i].input, [now](const GameFrame& f) {
                       EXPECT_EQ(f.engine.mode, kModeQuickOptions);
                       EXPECT_EQ(f.panel.selected(), now);
                       // Only the selected item shows its highlighted picture.
                       for (int32_t item = 0; item < kQuickOptionItemCount; ++item) {
                         EXPECT_EQ(ItemHighlighted(f, item), item == now ? 1 : 0) << item;
                       }
                     }});
  }
  steps.push_back({"KEY_A closes the panel", Press(0, "A"), [](const GameFrame& f) {
                     EXPECT_EQ(f.engine.mode, kModeScript);
                     EXPECT_TRUE(WindowShown(f));
                     EXPECT_FALSE(PanelShown(f));
                   }});
  RunSteps("s02_school", kOpenByButton, kOpenFrame, steps);
}

TEST(QuickOptionPanel, ItemsOpenTheirScreensAndTheQuestion) {
  RunSteps(
      "s02_school", kOpenByButton, kOpenFrame,
      {
          {"item 0 confirmed does nothing", ConfirmItem(0, kQuickOptionHeading),
           [](const GameFrame& f) {
             EXPECT_EQ(f.engine.mode, kModeQuickOptions);
             EXPECT_EQ(f.panel.selected(), kQuickOptionHeading);
           }},
          {"save and load reach their screens", ConfirmItem(0, kQuickOptionSave) + ConfirmItem(12, kQuickOptionLoad),
           [](const GameFrame& f) {
             EXPECT_EQ(f.opened.saveScreen, 1);
             EXPECT_EQ(f.opened.loadScreen, 1);
           }},
          {"item 3 opens the system configuration over the panel", ConfirmItem(0, kQuickOptionConfig),
           [](const GameFrame& f) {
             EXPECT_EQ(f.engine.mode, kModeSystemConfig);
             EXPECT_FALSE(WindowShown(f));
           }},
          {"closing it comes back to the panel", Press(0, "A"),
           [](const GameFrame& f) {
             EXPECT_EQ(f.engine.mode, kModeQuickOptions);
             EXPECT_TRUE(PanelShown(f));
             EXPECT_FALSE(WindowShown(f));
             EXPECT_TRUE(f.engine.saves->HasPreparedThumbnail());
           }},
          {"item 4 asks whether to go back to the title", ConfirmItem(0, kQuickOptionTitle),
           [](const GameFrame& f) {
             EXPECT_EQ(f.engine.mode, kModeYesNo);
             EXPECT_EQ(f.dialog.question(), kQuestionTitle);
           }},
          {"no: the panel again", TwoTaps(0, 452, 331),
           [](const GameFrame& f) {
             EXPECT_EQ(f.engine.mode, kModeQuickOptions);
             EXPECT_TRUE(PanelShown(f));
           }},
          {"item 4 is still selected: one tap asks again", TapItem(0, kQuickOptionTitle),
           [](const GameFrame& f) { EXPECT_EQ(f.engine.mode, kModeYesNo); }},
          {"yes: the title", TwoTaps(0, 348, 331),
           [](const GameFrame& f) {
             EXPECT_EQ(f.engine.mode, kModeTitle);
             EXPECT_FALSE(WindowShown(f));
             EXPECT_FALSE(PanelShown(f));
           }},
      });
}

TEST(QuickOptionPanel, TheChoiceScreensCancelKeyOpensIt) {
  // Past the first page (frame 40), the choice is up by frame 60.
  RunSteps("s02_school", TapAt(40, 400, 300) + Press(60, "A"), 70,
           {
               {"open over the choice", "",
                [](const GameFrame& f) {
                  EXPECT_EQ(f.engine.mode, kModeQuickOptions);
                  EXPECT_EQ(f.panel.interruptedMode(), kModeScript);
                  EXPECT_EQ(f.engine.script->choice.active, 1);
                }},
               {"closed, the choice waits again", Press(0, "A"),
                [](const GameFrame& f) {
                  EXPECT_EQ(f.engine.mode, kModeScript);
                  EXPECT_EQ(f.engine.script->choice.active, 1);
                  EXPECT_TRUE(WindowShown(f));
                }},
           });
}

// The date over the page, drawn into the panel: a dated scene and one the
// scene table gives no date.
TEST(QuickOptionPanel, ShowsTheScenesDate) {
  const struct {
    const char* script;
    uint64_t checksum;
  } cases[] = {{"s02_school", 9178478938054435125ull}, {"x_unlisted", 5116173280768309738ull}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    RunSteps(c.script, kOpenByButton, kOpenFrame,
             {{"open", "", [&c](const GameFrame& f) {
                 ASSERT_EQ(f.engine.mode, kModeQuickOptions);
                 DumpFrame(std::string("quick_option_date_") + c.script + ".png", f.shown);
                 EXPECT_EQ(FrameChecksum(f.shown), c.checksum);
               }}});
  }
}

}  // namespace
