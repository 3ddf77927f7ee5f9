// The ending roll on a controlled clock over the sample game's pictures of
// one series: which picture each page slot holds and where, frame by frame
// for the whole run, a stalled frame, the fade and the end at 283 s, and the
// early end by a skip input.
#include "player/script/ending_roll.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/format_text.h"
#include "common/game_data.h"
#include "common/pack_reader.h"
#include "picture_pack.h"
#include "player/imaging/image_slots.h"
#include "player/script/weather_commands.h"
#include "tests/script/script_harness.h"
#include "tests/scene/frame_png.h"
#include "weather/weather_connections_probe.h"

namespace {

// The picture number a page slot holds (from its member name), 0 for none.
int PictureIn(const Scene& scene, int32_t slot) {
  const Image* img = scene.images.Get(slot);
  if (img == nullptr || !img->HasPixels()) return 0;
  const std::string name = img->name;
  const size_t at = name.rfind('_');
  return at == std::string::npos ? -1 : std::atoi(name.c_str() + at + 1);
}

int64_t LayerY(const Scene& scene, int32_t slot) {
  const Layer* layer = scene.GetLayer(slot);
  return layer != nullptr ? layer->virtualPosY / 1000 : -99999;
}

struct Fixture {
  ComposedScene cs;
  PackReader reader;
  uint32_t errors = 0;
  int cleared = 0, clearedScene = 0, stopped = 0, hidden = 0;
  EndingRollState state;
  EndingRollEnv env;

  Fixture() {
    env.scene = &cs.scene;
    env.pack = &reader;
    env.packPath = RollPack();
    env.errorFlags = &errors;
    env.gameData = &BuiltInGameData();
    env.clearSkipInputs = [this] { ++cleared; };
    env.clearScene = [this] { ++clearedScene; };
    env.stopMusic = [this] { ++stopped; };
    env.hideMessageWindow = [this] { ++hidden; };
  }
  RollStep At(uint32_t t) {
    env.now = 50000 + t;
    return EndingRollCommand(state, env, kEndingRollKind, "end_aki");
  }
  // The picture shown at virtual y (the page covering it), 0 for none.
  int PictureAtY(int64_t y) const {
    for (int32_t slot : {kEndingFirstSlot, kEndingSecondSlot}) {
      const int64_t top = LayerY(cs.scene, slot);
      if (y >= top && y < top + 600) return PictureIn(cs.scene, slot);
    }
    return 0;
  }
};

TEST(EndingRoll, SeriesComeFromTheScriptAndNamesFromTheSeries) {
  struct Case {
    const char* script;
    int32_t picture;
    const char* name;
  };
  const Case cases[] = {
      {"end_aki", 1, "AdvData\\GRP\\ED\\edaki_01.tqz"},
      {"END_MIO", 31, "AdvData\\GRP\\ED\\edmio_31.tqz"},
      {"end_sak", 9, "AdvData\\GRP\\ED\\edsak_09.tqz"},
      {"day01", 10, "AdvData\\GRP\\ED\\edall_10.tqz"},
      {"", 2, "AdvData\\GRP\\ED\\edall_02.tqz"},
  };
  const GameData& data = BuiltInGameData();
  for (const Case& c : cases) {
    EXPECT_EQ(EndingPictureName(data, EndingSeriesForScript(data, c.script), c.picture), c.name)
        << c.script;
  }
  struct Background {
    const char* name;
    bool ending;
  };
  for (const Background& b : {Background{"ed\\edaki_01", true}, Background{"ED\\EDALL_31", true},
                              Background{"ed\\edsak_31", true}, Background{"ed\\edaki_02", false},
                              Background{"ed\\edaki_01x", false}, Background{"edaki_01", false},
                              Background{"bg\\bg05_shore", false}}) {
    EXPECT_EQ(IsEndingBackgroundName(data, b.name), b.ending) << b.name;
  }
}

// Frame by frame at 16 ms for the whole roll: every picture is loaded once,
// in order, into the slot of the page that has just left the screen, and
// the screen always shows the page that the scroll position puts there.
TEST(EndingRoll, PagesReloadAsTheyLeaveTheScreen) {
  Fixture f;
  ASSERT_EQ(f.At(0), RollStep::kRunning);
  EXPECT_EQ(f.clearedScene, 1);
  EXPECT_EQ(PictureIn(f.cs.scene, kEndingFirstSlot), 1);
  EXPECT_EQ(PictureIn(f.cs.scene, kEndingSecondSlot), 2);
  ASSERT_NE(f.cs.scene.GetLayer(kEndingFirstSlot), nullptr);
  EXPECT_EQ(f.cs.scene.GetLayer(kEndingFirstSlot)->priority, kEndingDepth);
  EXPECT_EQ(f.cs.scene.GetLayer(kEndingFirstSlot)->srcW, 640);
  EXPECT_EQ(f.cs.scene.GetLayer(kEndingFirstSlot)->srcH, 480);

  std::map<int, uint32_t> loadedAt = {{1, 0}, {2, 0}};
  std::map<int, int32_t> loadedInto = {{1, kEndingFirstSlot}, {2, kEndingSecondSlot}};
  uint32_t t = 0;
  RollStep step = RollStep::kRunning;
  while (step == RollStep::kRunning) {
    t += 16;
    step = f.At(t);
    for (int32_t slot : {kEndingFirstSlot, kEndingSecondSlot}) {
      const int picture = PictureIn(f.cs.scene, slot);
      if (picture != 0 && loadedAt.count(picture) == 0) {
        loadedAt[picture] = t;
        loadedInto[picture] = slot;
      }
    }
    if (step != RollStep::kRunning || t > kEndingScrollMs) continue;
    // The picture under the top edge is page s / 600 + 1 (s counted in
    // whole virtual pixels); on an exact page boundary both readings hold.
    const int64_t s = int64_t{t} * 18000 / 280000;
    const int want = static_cast<int>(s / 600) + 1;
    const int shown = f.PictureAtY(0);
    if (s % 600 != 0 || shown != want - 1) {
      ASSERT_EQ(shown, want) << "t " << t;
    }
    ASSERT_EQ(f.PictureAtY(599), s % 600 == 0 ? want : want + 1) << "t " << t;
  }
  EXPECT_EQ(step, RollStep::kDone);
  EXPECT_EQ(f.errors, 0u);
  ASSERT_EQ(loadedAt.size(), 31u);
  for (int k = 1; k <= 29; ++k) {
    // Picture k + 2 replaces picture k in its slot at the first frame whose
    // scroll is past k pages: t x 18000 / 280000 > 600 k.
    uint32_t first = 0;
    while (int64_t{first} * 18000 / 280000 <= 600 * k) first += 16;
    EXPECT_EQ(loadedAt[k + 2], first) << "picture " << k + 2;
    EXPECT_EQ(loadedInto[k + 2], loadedInto[k]) << "picture " << k + 2;
  }
  // The roll ended by itself: nothing of it is left and the music plays on.
  EXPECT_GE(t, kEndingEndMs);
  EXPECT_LT(t, kEndingEndMs + 16);
  EXPECT_EQ(f.stopped, 0);
  for (int32_t slot : {kEndingFirstSlot, kEndingSecondSlot}) {
    EXPECT_EQ(f.cs.scene.GetLayer(slot), nullptr);
    EXPECT_EQ(f.cs.scene.images.Get(slot), nullptr);
  }
}

TEST(EndingRoll, PositionsAndFadeAtChosenTimes) {
  struct Case {
    uint32_t t;
    int top, topY, below, belowY;
    int32_t alpha;
  };
  const Case cases[] = {
      {0, 1, 0, 2, 600, 256},
      {9333, 1, -599, 2, 1, 256},       // s 599
      {9334, 1, -600, 2, 0, 256},       // s 600: page 1 just off the screen
      {9350, 2, -1, 3, 599, 256},       // s 601: picture 3 loaded below
      {140000, 15, -600, 16, 0, 256},   // s 9000
      {279999, 30, -599, 31, 1, 256},   // s 17999
      {280000, 30, -600, 31, 0, 256},   // the scroll's end
      {281999, 30, -600, 31, 0, 256},   // the last picture stands
      {282000, 30, -600, 31, 0, 256},   // the fade begins
      {282500, 30, -600, 31, 0, 128},
      {282999, 30, -600, 31, 0, 1},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.At(0);
    // Reached in 10-second strides, as a slow machine might.
    for (uint32_t t = 10000; t < c.t; t += 10000) f.At(t);
    ASSERT_EQ(f.At(c.t), RollStep::kRunning) << c.t;
    const int32_t topSlot = PictureIn(f.cs.scene, kEndingFirstSlot) == c.top
                                ? kEndingFirstSlot
                                : kEndingSecondSlot;
    const int32_t belowSlot = topSlot == kEndingFirstSlot ? kEndingSecondSlot : kEndingFirstSlot;
    EXPECT_EQ(PictureIn(f.cs.scene, topSlot), c.top) << c.t;
    EXPECT_EQ(LayerY(f.cs.scene, topSlot), c.topY) << c.t;
    EXPECT_EQ(PictureIn(f.cs.scene, belowSlot), c.below) << c.t;
    EXPECT_EQ(LayerY(f.cs.scene, belowSlot), c.belowY) << c.t;
    EXPECT_EQ(f.cs.scene.GetLayer(topSlot)->item.alpha, c.alpha) << c.t;
    EXPECT_EQ(f.cs.scene.GetLayer(belowSlot)->item.alpha, c.alpha) << c.t;
    EXPECT_EQ(f.errors, 0u);
  }
}

// A frame that comes 100 s late turns every page it missed.
TEST(EndingRoll, AStalledFrameCatchesUp) {
  Fixture f;
  f.At(0);
  f.At(100000);  // s 6428: ten pages gone
  const int32_t topSlot = PictureIn(f.cs.scene, kEndingFirstSlot) == 11 ? kEndingFirstSlot
                                                                        : kEndingSecondSlot;
  const int32_t belowSlot = topSlot == kEndingFirstSlot ? kEndingSecondSlot : kEndingFirstSlot;
  EXPECT_EQ(PictureIn(f.cs.scene, topSlot), 11);
  EXPECT_EQ(LayerY(f.cs.scene, topSlot), 6000 - 6428);
  EXPECT_EQ(PictureIn(f.cs.scene, belowSlot), 12);
  EXPECT_EQ(LayerY(f.cs.scene, belowSlot), 6600 - 6428);
  EXPECT_EQ(f.state.pagesScrolled, 10);
  EXPECT_EQ(f.errors, 0u);
}

TEST(EndingRoll, ASkipInputEndsItAtOnceWithTheMusic) {
  for (uint32_t at : {0u, 50000u, 282500u}) {
    Fixture f;
    if (at > 0) f.At(0);
    if (at > 20000) f.At(at - 10000);
    f.env.skipInput = true;
    EXPECT_EQ(f.At(at), RollStep::kDone) << at;
    EXPECT_EQ(f.stopped, 1) << at;
    EXPECT_EQ(f.cleared, 1) << at;
    for (int32_t slot : {kEndingFirstSlot, kEndingSecondSlot}) {
      EXPECT_EQ(f.cs.scene.GetLayer(slot), nullptr) << at;
      EXPECT_EQ(f.cs.scene.images.Get(slot), nullptr) << at;
    }
    // The next roll instruction starts afresh.
    f.env.skipInput = false;
    EXPECT_EQ(f.At(at + 1), RollStep::kRunning);
    EXPECT_EQ(PictureIn(f.cs.scene, kEndingFirstSlot), 1);
  }
}

TEST(EndingRoll, OnlyKindTenRunsAndTheWindowIsHiddenOnce) {
  Fixture f;
  for (int32_t kind : {0, 1, 9, 11, 255}) {
    f.env.now = 1000;
    EXPECT_EQ(EndingRollCommand(f.state, f.env, kind, "end_aki"), RollStep::kSkipped) << kind;
  }
  EXPECT_FALSE(f.state.started);
  EXPECT_EQ(f.cs.scene.GetLayer(kEndingFirstSlot), nullptr);
  EXPECT_EQ(f.clearedScene, 0);

  f.env.messageWindowShown = true;
  f.At(0);
  f.env.messageWindowShown = false;
  f.At(16);
  f.At(32);
  EXPECT_EQ(f.hidden, 1);
  EXPECT_EQ(f.clearedScene, 1);

  // The common series for any other script.
  Fixture g;
  g.env.now = 1000;
  EndingRollCommand(g.state, g.env, kEndingRollKind, "day03");
  EXPECT_EQ(g.state.series, 0);
  EXPECT_NE(g.errors, 0u);  // the test pack holds only series 1
}

// Two pages on screen mid-scroll. Set VELVIN_DUMP_FRAMES to keep the picture.
TEST(EndingRoll, FrameShowsTwoPagesMidScroll) {
  Fixture f;
  for (uint32_t t = 0; t <= 14000; t += 16) {
    f.At(t);
    f.cs.Frame(f.env.now);
  }
  // s 900: picture 2 from y -300, picture 3 from y 300 (target 240).
  const uint16_t* back = f.cs.back.data();
  EXPECT_NE(back[239 * 640 + 320], back[241 * 640 + 320]);
  const char* dump = std::getenv("VELVIN_DUMP_FRAMES");
  const std::string folder = dump != nullptr ? dump : testing::TempDir();
  EXPECT_TRUE(WriteFramePng(folder + "/ending_roll.png", back, 640, 480));
}

// Through the interpreter: the roll holds the script on its instruction
// until it ends, by itself or by a tap, and a second roll starts afresh.
TEST(EndingRollCommand, HoldsTheScriptUntilTheRollEnds) {
  ScriptHarness h;
  ComposedScene cs;
  int stops = 0, clears = 0, hides = 0;
  WeatherConnectionsProbe probe;
  probe.scene = [&cs](Engine&) { return &cs.scene; };
  probe.stopMusic = [&](Engine&) { ++stops; };
  probe.clearScene = [&](Engine&) { ++clears; };
  probe.hideScriptWindow = [&](Engine&) { ++hides; };
  WeatherCommands commands(probe);
  commands.Install(h.s.commands);
  h.engine.paths.imagePack = RollPack();
  h.Add("end_aki",
        "EndingRoll 3\nEndingRoll 10\nMessageNumber 7\nEndingRoll 10\nMessageNumber 8\n"
        "Label loop\nPageWait\nGoto loop\n");
  ASSERT_TRUE(h.Start("end_aki"));
  auto frame = [&](uint32_t now) {
    h.engine.frameTime = now;
    h.Frame();
  };
  h.s.windowShown = 1;
  frame(1000);
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(PictureIn(cs.scene, kEndingFirstSlot), 1);
  frame(201000);
  EXPECT_EQ(h.s.messageNumber, 0);
  EXPECT_EQ(PictureIn(cs.scene, kEndingFirstSlot) + PictureIn(cs.scene, kEndingSecondSlot),
            22 + 23);
  frame(284000);  // over: the position moves and the step ends
  EXPECT_EQ(h.s.messageNumber, 0);
  EXPECT_EQ(cs.scene.GetLayer(kEndingFirstSlot), nullptr);
  frame(284016);
  EXPECT_EQ(h.s.messageNumber, 7);
  EXPECT_EQ(PictureIn(cs.scene, kEndingFirstSlot), 1);
  h.engine.input.tap = 1;
  frame(290000);
  EXPECT_EQ(h.engine.input.tap, 0);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(cs.scene.GetLayer(kEndingFirstSlot), nullptr);
  frame(290016);
  EXPECT_EQ(h.s.messageNumber, 8);
  EXPECT_EQ(h.engine.errorFlags, 0u);
  EXPECT_TRUE(h.Boxes().empty());
}

}  // namespace
