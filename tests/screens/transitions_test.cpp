// Every timed change of the picture, watched frame by frame in the whole
// player: the transitions of the scripts, the figures' crossfade, the
// background and figure moves, the ending roll, the title's animations and
// its shatter, and the fades of the map, the alarm and the mini-game. Each
// change is followed from its first frame to the picture it settles on; a
// change told to be gradual passes through many pictures, none of which
// jumps most of the way at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "player/script/scene_commands.h"
#include "player/script/script_state.h"
#include "player/script/script_variables.h"
#include "player/ui/alarm_screen.h"
#include "player/ui/map_screen.h"
#include "player/ui/mini_game_screen.h"
#include "player/ui/title_screen.h"
#include "screen_harness.h"

namespace {

// The script's marker: the number of the change under way, 0 between them.
constexpr uint16_t kMarkBank = 10;
constexpr uint16_t kMarkIndex = 0;

std::string Mark(int change) { return "Calc 10 0 " + std::to_string(change) + " 0\n"; }
// Marks the change, runs its commands, then lets the picture settle.
std::string Change(int change, const std::string& commands) {
  return Mark(change) + commands + Mark(0) + "Wait 2 0\n";
}

const std::string& Sprite() { return BuiltInGameData().spriteCodes[0]; }

// The changes of the scripts, one after the other in one scene.
std::string StoryScript() {
  const std::string chara = "chara\\" + Sprite();
  return "Background bg\\bg01_room\nWait 2 0\n" +
         Change(1, "Background bg\\bg02_slope\nEffect 0 0\n") +
         Change(2, "Background bg\\bg03_school\nEffect 1 0\n") +
         Change(3, "Effect 2 0\n") +
         Change(4, "Background bg\\bg04_night\nEffect 13 1\n") +
         Change(5, "Background bg\\bg05_shore\nEffect 13 2\n") +
         Change(6, "Effect 3 1\n") +
         Change(7, "Effect 4 0\n") +
         Change(8, "Effect 6 0\n") +
         Change(9, "Background bg\\bg06_hall\nEffect 14 5\n") +
         Change(10, "FigurePlace 100 0 0\nFigure 0 " + chara + "_01\n") +
         Change(11, "FigureOverlay 0 " + chara + "_face01\n") +
         Change(12, "FigureMove 400 0 0 0\n") +
         "Figure 0 -\nBackground bg\\bg07_panorama\nWait 2 0\n" +
         Change(13, "BackgroundMove -400 0 2\n") +
         Change(14, "EndingRoll 10\n") +  // the run ends while it scrolls
         "Label end\nWait 0 0\nGoto end\n";
}

// The alarm's day: its end leads to the panel; every answer waits on black.
constexpr const char* kAlarmScript =
    "SetDayPhase 2\nDayEnd 0\nLabel fast\nLabel normal\nLabel slow\n"
    "Label end\nWait 0 0\nGoto end\n";
// The map's day: one character at the first place.
constexpr const char* kMapScript =
    "SetDayPhase 0\nCalc 5 0 1 0\nCalc 5 20 0 0\nDayEnd 0\n"
    "Label after\nWait 0 0\nGoto after\n";
constexpr const char* kStay = "Label end\nWait 0 0\nGoto end\n";

// The ending roll alone, to be watched to its end.
std::string RollScript() {
  return "Background bg\\bg01_room\nWait 2 0\n" + Change(1, "EndingRoll 10\n") + kStay;
}

const std::string& TransitionsPack() {
  static const std::string path = [] {
    const GameData& d = BuiltInGameData();
    ScreenScripts scripts = {{"changes", StoryScript()},
                             {"alarm_changes", kAlarmScript},
                             {"map_changes", kMapScript},
                             {"mg_changes", "JumpScript " + d.miniGameEntries[0] + "\n"},
                             {"roll_changes", RollScript()}};
    for (const std::string& name : d.firstScenarios) scripts.push_back({name, kStay});
    for (const std::string& name : d.miniGameScenes) scripts.push_back({name, kStay});
    return WriteScreensPack("transitions_pack", scripts,
                            {"\\bg\\", "\\chara\\" + Sprite(), "\\MAP\\",
                             "\\ED\\" + d.endingSeries[0] + "_"});
  }();
  return path;
}

// Input lines: a key pressed for one frame, a tap on a virtual point.
std::string Key(int frame, const std::string& key) {
  return std::to_string(frame) + " press " + key + "\n" + std::to_string(frame + 1) +
         " release " + key + "\n";
}
std::string Tap(int frame, int32_t vx, int32_t vy) {
  const std::string at = std::to_string(vx * 4 / 5) + " " + std::to_string(vy * 4 / 5);
  return std::to_string(frame) + " tap " + at + "\n" + std::to_string(frame + 1) + " release " +
         at + "\n";
}

// A picture as the test keeps it: every fourth pixel of every fourth row.
using Sample = std::vector<uint16_t>;
constexpr int kStep = 4;

Sample Thin(const std::vector<uint16_t>& picture) {
  Sample out;
  out.reserve(640 / kStep * 480 / kStep);
  for (int y = 0; y < 480; y += kStep) {
    for (int x = 0; x < 640; x += kStep) out.push_back(picture[static_cast<size_t>(y * 640 + x)]);
  }
  return out;
}

// How far apart two pictures are: the sum of their colour differences.
int64_t Distance(const Sample& a, const Sample& b) {
  int64_t sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const int32_t p = a[i], q = b[i];
    sum += std::abs((p >> 11) - (q >> 11)) * 2 + std::abs(((p >> 5) & 63) - ((q >> 5) & 63)) +
           std::abs((p & 31) - (q & 31)) * 2;
  }
  return sum;
}

// One run of the player: what it plays and the frames it shows, each with
// the change the engine said was under way when it was shown.
struct PlayerRun {
  const char* script;  // null: the title
  std::string input;
  int64_t frames;
  // Which change a frame belongs to (0 for none).
  std::function<int(const Engine&)> changeOf;
  // When set, the tenth frame of a change stalls this long (the machine
  // slept), and only the frames from the second after the stall count as
  // the change: what a long change shows at its end.
  uint32_t stallMs = 0;
};

struct Watched {
  std::vector<Sample> samples;
  std::vector<int> change;
};

Watched Watch(const PlayerRun& r) {
  Watched w;
  ScreensRun run;
  run.pack = TransitionsPack();
  run.input = r.input;
  run.frames = r.frames;
  Engine* running = nullptr;
  int framesInChange = 0, framesSinceStall = -1;
  run.shown = [&](const Engine& engine, const std::vector<uint16_t>& shown) {
    int change = r.changeOf(engine);
    if (r.stallMs > 0) {
      if (framesSinceStall >= 0) ++framesSinceStall;
      if (change != 0 && framesSinceStall < 0 && ++framesInChange == 10) {
        running->platform().Sleep(r.stallMs);
        framesSinceStall = 0;
      }
      if (framesSinceStall < 2) change = 0;
    }
    w.samples.push_back(Thin(shown));
    w.change.push_back(change);
  };
  const int32_t code = RunScreens(
      run,
      [&](Engine& engine, WatchedRoom&, ScriptPlayer& player) {
        running = &engine;
        if (r.script == nullptr) return;
        std::string why;
        EXPECT_TRUE(player.StartScene(r.script, "", &why)) << why;
      },
      nullptr);
  EXPECT_EQ(code, 0);
  return w;
}

enum class Kind {
  kGradual,  // moves from its start to its end through many pictures
  kInOrder,  // and every picture is nearer the end than the one before
  kShake,    // jumps back and forth and comes back to where it started
  kScroll,   // its first picture comes at once, then it moves on and on
};

struct Case {
  const char* what;
  int run;     // index into the runs
  int change;  // the change's number in its run
  Kind kind;
  int pictures;  // at least this many different pictures
};

// What a change looked like, frame by frame, for the failure message.
std::string Trace(const Watched& w, size_t from, size_t to, const Sample& end) {
  std::ostringstream out;
  for (size_t k = from; k <= to; ++k) {
    out << " " << k << ":" << Distance(w.samples[k], end);
  }
  return out.str();
}

void ExpectAnimated(const Case& c, const Watched& w) {
  SCOPED_TRACE(c.what);
  const auto first = std::find(w.change.begin(), w.change.end(), c.change);
  ASSERT_NE(first, w.change.end()) << "the change never ran";
  const auto last = std::find(w.change.rbegin(), w.change.rend(), c.change);
  // From the picture before the change to the one it settled on: two frames
  // after it ended (the captured layer goes a frame after its fade), or the
  // run's last frame.
  const size_t from = static_cast<size_t>(std::max<ptrdiff_t>(first - w.change.begin() - 1, 0));
  const size_t to = std::min(w.samples.size() - 1,
                             static_cast<size_t>(w.change.rend() - last) - 1 + 2);
  const Sample& end = w.samples[to];
  if (c.kind == Kind::kScroll) {
    // Never more than two frames alike in a row.
    int pictures = 0, still = 0, longest = 0;
    for (size_t k = from + 2; k <= to; ++k) {
      const bool moved = w.samples[k] != w.samples[k - 1];
      pictures += moved;
      still = moved ? 0 : still + 1;
      longest = std::max(longest, still);
    }
    EXPECT_GE(pictures, c.pictures);
    EXPECT_LE(longest, 2) << Trace(w, from, to, end);
    return;
  }
  if (c.kind == Kind::kShake) {
    int moves = 0;
    for (size_t k = from + 1; k <= to; ++k) moves += w.samples[k] != w.samples[k - 1];
    EXPECT_GE(moves, c.pictures) << Trace(w, from, to, w.samples[from]);
    EXPECT_EQ(Distance(w.samples[from], end), 0);
    return;
  }
  // The change runs from the picture farthest from its end.
  size_t peak = from;
  for (size_t k = from; k <= to; ++k) {
    if (Distance(w.samples[k], end) > Distance(w.samples[peak], end)) peak = k;
  }
  const int64_t whole = Distance(w.samples[peak], end);
  ASSERT_GT(whole, 0) << "nothing changed";
  int pictures = 0;
  int64_t jump = 0;
  size_t jumpAt = peak;
  bool inOrder = true;
  for (size_t k = peak + 1; k <= to; ++k) {
    if (w.samples[k] == w.samples[k - 1]) continue;
    ++pictures;
    const int64_t step = Distance(w.samples[k], w.samples[k - 1]);
    if (step > jump) {
      jump = step;
      jumpAt = k;
    }
    inOrder = inOrder && Distance(w.samples[k], end) <= Distance(w.samples[k - 1], end);
  }
  const std::string trace = Trace(w, from, to, end);
  EXPECT_GE(pictures, c.pictures) << trace;
  // No frame covers half the way at once.
  EXPECT_LE(jump * 2, whole) << "frame " << jumpAt << ":" << trace;
  if (c.kind == Kind::kInOrder) {
    EXPECT_TRUE(inOrder) << trace;
  }
}

TEST(Transitions, EveryTimedChangeMovesFrameByFrame) {
  const auto mark = [](const Engine& e) {
    return e.mode == kModeScript && e.script != nullptr
               ? e.script->variables.Get(CellOf(kMarkBank, kMarkIndex))
               : 0;
  };
  // The title's changes are its sub-states; the screens' fades, theirs.
  const auto title = [](const Engine& e) { return e.mode == kModeTitle ? e.subState : -1; };
  const auto fadeOf = [](int32_t mode, int32_t fade) {
    return [mode, fade](const Engine& e) { return e.mode == mode && e.subState == fade ? 1 : 0; };
  };
  const ScreenItemLayer choice = MiniGameButton(0);
  const std::string tapChoice = Tap(24, choice.x + 136, choice.y + 16);
  const std::string tapCard = Tap(40, 325 + 76, 220 + 52);
  const std::vector<PlayerRun> runs = {
      {"changes", "", 1080, mark},
      {nullptr,
       "500 press C\n501 release C\n" + Key(510, "DOWN") + Key(520, "C"), 640, title},
      {"map_changes", Key(10, "DOWN") + Key(14, "C"), 110, fadeOf(kModeMap, kMapFade)},
      {"alarm_changes", Key(10, "UP") + Key(14, "C"), 110, fadeOf(kModeAlarm, kAlarmFade)},
      {"mg_changes", tapChoice + Tap(30, choice.x + 136, choice.y + 16) + tapCard +
                         Tap(46, 325 + 76, 220 + 52),
       130, fadeOf(kModeMiniGame, kMiniGameFade)},
      // The roll's scroll takes 280 s; a stall brings it to 281 s, where the
      // last picture stands before its fade out.
      {"roll_changes", "", 220, mark, 281000},
  };
  const std::vector<Case> cases = {
      {"crossfade (effect 0)", 0, 1, Kind::kInOrder, 30},
      {"crossfade (effect 1)", 0, 2, Kind::kInOrder, 30},
      {"fade to black", 0, 3, Kind::kInOrder, 30},
      {"soft wipe from the left", 0, 4, Kind::kInOrder, 30},
      {"soft wipe from the top-left corner", 0, 5, Kind::kInOrder, 30},
      {"white flash fading out", 0, 6, Kind::kInOrder, 10},
      {"horizontal shake", 0, 7, Kind::kShake, 3},
      {"vertical shake", 0, 8, Kind::kShake, 3},
      {"shatter", 0, 9, Kind::kGradual, 60},
      {"figure crossfade", 0, 10, Kind::kInOrder, 10},
      {"figure overlay crossfade", 0, 11, Kind::kInOrder, 10},
      {"figure move", 0, 12, Kind::kGradual, 10},
      {"background move", 0, 13, Kind::kGradual, 30},
      {"ending roll", 0, 14, Kind::kScroll, 30},
      {"title: the logo fades in", 1, 1, Kind::kInOrder, 20},
      {"title: the logo fades out", 1, 3, Kind::kInOrder, 20},
      {"title: the scrolling picture fades in", 1, 6, Kind::kInOrder, 20},
      {"title: the scrolling picture rises", 1, 8, Kind::kGradual, 60},
      {"title: the main picture fades in", 1, 9, Kind::kInOrder, 20},
      {"title: the shatter into a new game", 1, 14, Kind::kGradual, 60},
      {"map: the fade to black", 2, 1, Kind::kInOrder, 40},
      {"alarm: the fade to black", 3, 1, Kind::kInOrder, 40},
      {"mini-game: the fade to black", 4, 1, Kind::kInOrder, 40},
      {"ending roll: the last picture fades out", 5, 1, Kind::kInOrder, 30},
  };
  std::map<int, Watched> watched;
  for (const Case& c : cases) {
    if (watched.count(c.run) == 0) watched[c.run] = Watch(runs[static_cast<size_t>(c.run)]);
    ExpectAnimated(c, watched[c.run]);
  }
}

}  // namespace
