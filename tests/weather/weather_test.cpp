// Weather particles on a controlled clock: the kind operands, the strength
// clamp, the tick count per call, the spawn tables with scripted random
// numbers, the particle limit, leaving the screen, the SACRA_MODE switch and
// a restored game. One frame of falling petals and snow is written as a PNG.
#include "player/script/weather.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/pack_reader.h"
#include "tests/scene/frame_png.h"
#include "picture_pack.h"
#include "player/imaging/image_slots.h"
#include "player/scene/scene.h"
#include "player/script/weather_commands.h"
#include "tests/script/script_harness.h"
#include "weather/weather_connections_probe.h"

namespace {

// A weather environment over its own scene, with random numbers taken from
// a script (0 once it runs out) and notices counted.
struct Fixture {
  Scene scene;
  PackReader reader;
  uint32_t errors = 0;
  std::deque<uint32_t> randoms;
  std::vector<std::string> notices;
  WeatherState state;
  WeatherEnv env;

  explicit Fixture(bool withPack = false) {
    env.scene = &scene;
    if (withPack) {
      env.pack = &reader;
      env.packPath = SheetPack();
      env.errorFlags = &errors;
    }
    env.now = 10000;
    env.random = [this] {
      if (randoms.empty()) return 0u;
      const uint32_t r = randoms.front();
      randoms.pop_front();
      return r;
    };
    env.notice = [this](const std::string& text) { notices.push_back(text); };
  }

  // Runs exactly n ticks from the last update (n of 1 to 24).
  void Ticks(int n) {
    env.now = state.lastUpdate + static_cast<uint32_t>(n - 1) * 32;
    StepWeather(state, env);
  }
  const char* Sheet() const {
    const Image* img = scene.images.Get(kWeatherSheetSlot);
    return img != nullptr && img->HasPixels() ? img->name : "";
  }
  int Active() const {
    int n = 0;
    for (const WeatherParticle& p : state.particles) n += p.active;
    return n;
  }
};

TEST(Weather, KindOperandsMapToSheetsAndWinds) {
  struct Case {
    int32_t operand;
    int32_t kind;  // after the command
    const char* sheet;
    int32_t direction;
  };
  const Case cases[] = {
      {0, 0, "", 0},
      {1, 1, "AdvData\\grp\\system\\sacra01.rbp", 180},
      {2, 0, "", 0},
      {3, 3, "AdvData\\grp\\system\\yuki01.rbp", 150},
      {4, 4, "AdvData\\grp\\system\\sacra02.rbp", 180},
      {5, 5, "AdvData\\grp\\system\\saku_yuki01.rbp", 180},
      {6, 6, "AdvData\\grp\\system\\saku_yuki02.rbp", 180},
      {7, 1, "AdvData\\grp\\system\\sacra01.rbp", 180},
      {8, 0, "", 0},
      {10, 0, "", 0},
      {11, 5, "AdvData\\grp\\system\\saku_yuki01.rbp", 180},
      {12, 6, "AdvData\\grp\\system\\saku_yuki02.rbp", 180},
      {13, 0, "", 0},
      {255, 0, "", 0},
  };
  for (const Case& c : cases) {
    Fixture f(true);
    if (c.kind == 0) {
      // Stopping kinds end a running effect.
      WeatherCommand(f.state, f.env, 4, 4);
      f.Ticks(20);
      ASSERT_EQ(f.Active(), 1);
    }
    WeatherCommand(f.state, f.env, c.operand, 2);
    EXPECT_EQ(f.state.kind, c.kind) << c.operand;
    EXPECT_STREQ(f.Sheet(), c.sheet) << c.operand;
    EXPECT_EQ(f.Active(), 0) << c.operand;
    EXPECT_EQ(f.scene.GetLayer(kWeatherFirstLayer), nullptr) << c.operand;
    if (c.kind != 0) {
      EXPECT_EQ(f.state.direction, c.direction) << c.operand;
      EXPECT_EQ(f.state.limit, 32);
      EXPECT_EQ(f.state.speed, 256);
    }
    EXPECT_EQ(f.errors, 0u);
  }
}

TEST(Weather, StrengthGivesTheSpawnIntervalAndIsClampedAtFour) {
  struct Case {
    int32_t strength;
    int32_t value;
    int32_t interval;
    size_t notices;
  };
  const Case cases[] = {{0, 20, 20, 0}, {1, 16, 16, 0}, {2, 12, 12, 0}, {3, 8, 8, 0},
                        {4, 4, 4, 0},   {5, 4, 4, 1},   {9, 4, 4, 1},   {255, 4, 4, 1}};
  for (const Case& c : cases) {
    Fixture f;
    WeatherCommand(f.state, f.env, 1, c.strength);
    EXPECT_EQ(f.state.strength, c.value) << c.strength;
    EXPECT_EQ(f.state.interval, c.interval) << c.strength;
    EXPECT_EQ(f.notices.size(), c.notices) << c.strength;
    // The first particle comes at tick 5 x interval, not before.
    const int32_t first = 5 * c.interval;
    for (int32_t done = 0; done < first - 1;) {
      const int n = std::min(24, first - 1 - done);
      f.Ticks(n);
      done += n;
    }
    EXPECT_EQ(f.Active(), 0) << c.strength;
    f.Ticks(1);
    EXPECT_EQ(f.Active(), 1) << c.strength;
  }
}

TEST(Weather, EachCallRunsElapsedOver32PlusOneTicksAtMost24) {
  struct Case {
    uint32_t elapsed;
    uint32_t ticks;
  };
  const Case cases[] = {{0, 1},    {16, 1},   {31, 1},    {32, 2},     {33, 2},
                        {100, 4},  {735, 23}, {736, 24},  {767, 24},   {768, 24},
                        {5000, 24}, {0x7FFFFFFF, 24}};
  for (const Case& c : cases) {
    Fixture f;
    WeatherCommand(f.state, f.env, 3, 0);
    const uint32_t before = f.state.ticks;
    f.env.now = f.state.lastUpdate + c.elapsed;
    StepWeather(f.state, f.env);
    EXPECT_EQ(f.state.ticks - before, c.ticks) << c.elapsed;
    EXPECT_EQ(f.state.lastUpdate, f.env.now);
  }
}

TEST(Weather, SpawnTablesPlaceAndAnimateEachParticle) {
  // Each case spawns one particle at tick 20 (strength 4) from the scripted
  // random numbers and checks it after that tick's motion.
  struct Case {
    const char* name;
    int32_t kind;
    std::deque<uint32_t> randoms;
    WeatherParticle want;  // after one tick
    int32_t layerX, layerY;  // virtual
    int32_t row, frames, frameMs, depth, originX, originY;
  };
  const Case cases[] = {
      // size 2 (r 2), sway step 5 x 256, x 100 x 4096, fall (1 + 2) x 3,
      // radius 2 x 15360 + 28672. Wind from 180: (0, 256) per tick.
      {"large petal", 1, {2, 5, 100, 1, 2},
       {1, 2, 0, 409600, -16384 + 9 * 256, 9, 1280, 1280, 59392},
       // sway 1 degree: 59392 x cos 1 = 59382
       (409600 + 59382) / 1024, (-16384 + 9 * 256) / 1024, 0, 7, 200, 8, 8, 8},
      {"medium petal, second sheet", 4, {1, 0, 199, 0, 0},
       {1, 1, 0, 199 * 4096, -16384 + 4 * 256, 4, 0, 0, 28672},
       (199 * 4096 + 28672) / 1024, (-16384 + 4 * 256) / 1024, 57, 6, 400, 12, 8, 8},
      {"small petal", 1, {0, 0, 0, 0, 0},
       {1, 0, 0, 0, -16384 + 2 * 256, 2, 0, 0, 28672},
       28672 / 1024, (-16384 + 2 * 256) / 1024, 140, 8, 400, 40, 8, 8},
      // Snow blows from 150: wind (128, 221). r 3 mod 3 = 0 starts at the
      // left edge, 32 pixels out; after one tick x / 1024 is -31 and stays.
      {"snow from the left", 3, {5, 3, 50, 2, 0},
       {1, 0, 0, -32768 + 128, 153600 + 4 * 221, 4, 320, 320, 28672},
       (-32768 + 128 + 28672) / 1024, (153600 + 4 * 221) / 1024, 140, 8, 600, 12, 16, 12},
      {"snow from the top", 3, {0, 1, 20, 0, 1},
       {1, 0, 0, 20 * 4096 + 128, -24576 + 2 * 221, 2, 0, 0, 44032},
       (20 * 4096 + 128 + 44032) / 1024, (-24576 + 2 * 221) / 1024, 140, 8, 600, 12, 16, 12},
      // Mixed kinds draw the variant first; a flake falls (r 1 + 2) x 2 / 2 + 1.
      {"flake", 5, {1, 1, 0, 10, 1, 1},
       {1, 1, 1, 40960, -16384 + 4 * 256, 4, 0, 0, 19456},
       (40960 + 19456) / 1024, (-16384 + 4 * 256) / 1024, 80, 8, 600, 12, 8, 8},
      {"small petal of the mixed sheet", 6, {0, 0, 3, 7, 0, 0},
       {1, 0, 0, 28672, -16384 + 2 * 256, 2, 768, 768, 28672},
       (28672 + 28672) / 1024, (-16384 + 2 * 256) / 1024, 112, 5, 400, 40, 8, 8},
  };
  for (const Case& c : cases) {
    Fixture f;
    WeatherCommand(f.state, f.env, c.kind, 4);
    f.Ticks(19);
    ASSERT_EQ(f.Active(), 0) << c.name;
    f.randoms = c.randoms;
    f.Ticks(1);
    ASSERT_EQ(f.Active(), 1) << c.name;
    EXPECT_TRUE(f.randoms.empty()) << c.name << ": random numbers left over";
    const WeatherParticle& p = f.state.particles[0];
    EXPECT_EQ(p.sizeClass, c.want.sizeClass) << c.name;
    EXPECT_EQ(p.variant, c.want.variant) << c.name;
    EXPECT_EQ(p.x, c.want.x) << c.name;
    EXPECT_EQ(p.y, c.want.y) << c.name;
    EXPECT_EQ(p.fall, c.want.fall) << c.name;
    EXPECT_EQ(p.swayAngle, c.want.swayAngle) << c.name;
    EXPECT_EQ(p.swayStep, c.want.swayStep) << c.name;
    EXPECT_EQ(p.swayRadius, c.want.swayRadius) << c.name;

    const Layer* layer = f.scene.GetLayer(kWeatherFirstLayer);
    ASSERT_NE(layer, nullptr) << c.name;
    EXPECT_EQ(layer->virtualPosX, int64_t{c.layerX} * 1000) << c.name;
    EXPECT_EQ(layer->virtualPosY, int64_t{c.layerY} * 1000) << c.name;
    EXPECT_EQ(layer->priority, c.depth) << c.name;
    EXPECT_EQ(layer->item.alpha, 160) << c.name;
    EXPECT_EQ(layer->anchorX, c.originX * 4 / 5) << c.name;
    EXPECT_EQ(layer->anchorY, c.originY * 4 / 5) << c.name;
    EXPECT_TRUE(layer->anim.running) << c.name;
    for (int32_t k = 0; k < c.frames; ++k) {
      const LayerFrame& fr = layer->anim.frames[static_cast<size_t>(k)];
      EXPECT_EQ(fr.imageSlot, kWeatherSheetSlot) << c.name;
      EXPECT_EQ(fr.src.left, k * 32 * 4 / 5) << c.name << " frame " << k;
      EXPECT_EQ(fr.src.top, c.row * 4 / 5) << c.name << " frame " << k;
      EXPECT_EQ(fr.duration, static_cast<uint32_t>(c.frameMs)) << c.name;
      EXPECT_EQ(fr.next, (k + 1) % c.frames) << c.name << " frame " << k;
    }
  }
}

TEST(Weather, ParticlesStopAtTheLimitAndLeaveBelowTheScreen) {
  Fixture f;
  WeatherCommand(f.state, f.env, 1, 4);  // a particle every 20 ticks
  // Random 0: small petals at x 0 falling half a pixel a tick; none leaves
  // within 960 ticks (48 spawn times).
  for (int i = 0; i < 40; ++i) f.Ticks(24);
  EXPECT_EQ(f.Active(), 32);
  for (int32_t i = 0; i < kWeatherParticleCount; ++i) {
    EXPECT_EQ(f.scene.GetLayer(kWeatherFirstLayer + i) != nullptr, i < 32) << i;
  }
  // The oldest reaches y 599 and is removed, its layer with it; the next
  // spawn takes its record.
  WeatherParticle& oldest = f.state.particles[0];
  oldest.y = 599 * 1024 + 1023 - 2 * 256;  // falling 2 x 256 a tick
  f.Ticks(1);
  EXPECT_EQ(oldest.y, 599 * 1024 + 1023);  // 599 still shows
  EXPECT_NE(f.scene.GetLayer(kWeatherFirstLayer), nullptr);
  f.Ticks(1);
  EXPECT_FALSE(oldest.active);
  EXPECT_EQ(f.scene.GetLayer(kWeatherFirstLayer), nullptr);
  while (f.state.ticks % 20 != 19) f.Ticks(1);
  f.Ticks(1);
  EXPECT_TRUE(oldest.active);
  EXPECT_EQ(f.Active(), 32);

  // Sideways: beyond 831 on the right or before -31 on the left.
  struct Edge {
    int32_t x;
    bool stays;
  };
  for (const Edge& e : {Edge{831 * 1024 + 1023, true}, Edge{832 * 1024, false},
                        Edge{-31 * 1024 - 1023, true}, Edge{-32 * 1024, false}}) {
    Fixture g;
    WeatherCommand(g.state, g.env, 1, 4);
    g.Ticks(20);
    ASSERT_EQ(g.Active(), 1);
    g.state.particles[0].x = e.x;  // the wind from 180 adds nothing sideways
    g.state.particles[0].y = 0;
    g.Ticks(1);
    EXPECT_EQ(g.Active() == 1, e.stays) << e.x;
  }
}

TEST(Weather, StopRemovesEveryParticleAndTheSheet) {
  Fixture f(true);
  WeatherCommand(f.state, f.env, 5, 4);
  for (int i = 0; i < 10; ++i) f.Ticks(24);
  ASSERT_GT(f.Active(), 5);
  ASSERT_STRNE(f.Sheet(), "");
  StopWeather(f.state, f.scene);
  EXPECT_EQ(f.state.kind, 0);
  EXPECT_EQ(f.state.limit, 0);
  EXPECT_EQ(f.Active(), 0);
  EXPECT_EQ(f.scene.images.Get(kWeatherSheetSlot), nullptr);
  for (int32_t i = 0; i < kWeatherParticleCount; ++i) {
    EXPECT_EQ(f.scene.GetLayer(kWeatherFirstLayer + i), nullptr);
  }
  // Nothing runs until the next command.
  const uint32_t ticks = f.state.ticks;
  f.Ticks(24);
  EXPECT_EQ(f.state.ticks, ticks);
  // A command while an effect runs does not replace it.
  WeatherCommand(f.state, f.env, 3, 0);
  WeatherCommand(f.state, f.env, 1, 4);
  EXPECT_EQ(f.state.kind, 3);
  EXPECT_STREQ(f.Sheet(), "AdvData\\grp\\system\\yuki01.rbp");
}

TEST(Weather, SacraModeOffRecordsKindOneAndSwitchingItOnStarts) {
  struct Case {
    const char* name;
    int32_t operand;
    bool viaSwitch;  // the menu's switch, else the next step finds it
  };
  const Case cases[] = {{"snow, next step", 3, false},
                        {"mixed, switch", 6, true},
                        {"petals, next step", 1, false}};
  for (const Case& c : cases) {
    Fixture f(true);
    f.env.sacraMode = false;
    WeatherCommand(f.state, f.env, c.operand, 1);
    EXPECT_EQ(f.state.kind, 1) << c.name;
    EXPECT_EQ(f.state.strength, 16) << c.name;
    EXPECT_STREQ(f.Sheet(), "") << c.name;
    f.Ticks(24);
    EXPECT_EQ(f.state.ticks, 0u) << c.name;

    f.env.sacraMode = true;
    f.env.now += 5000;
    if (c.viaSwitch) {
      SetWeatherEnabled(f.state, f.env, true);
      EXPECT_STREQ(f.Sheet(), "AdvData\\grp\\system\\sacra01.rbp") << c.name;
      EXPECT_EQ(f.state.lastUpdate, f.env.now) << c.name;
    }
    StepWeather(f.state, f.env);
    // The recorded kind's sheet, loaded when the effect first runs, and a
    // fresh tick count (the 5 s without effects do not count).
    EXPECT_STREQ(f.Sheet(), "AdvData\\grp\\system\\sacra01.rbp") << c.name;
    EXPECT_TRUE(f.state.running) << c.name;
    EXPECT_EQ(f.state.ticks, 1u) << c.name;
    EXPECT_EQ(f.state.interval, 16) << c.name;
    EXPECT_EQ(f.errors, 0u) << c.name;
  }
}

TEST(Weather, SwitchingEffectsOffKeepsTheKindForTheNextStart) {
  Fixture f(true);
  WeatherCommand(f.state, f.env, 3, 3);
  for (int i = 0; i < 10; ++i) f.Ticks(24);
  ASSERT_GT(f.Active(), 0);

  f.env.sacraMode = false;
  SetWeatherEnabled(f.state, f.env, false);
  EXPECT_EQ(f.state.kind, 3);
  EXPECT_EQ(f.state.strength, 8);
  EXPECT_EQ(f.Active(), 0);
  EXPECT_EQ(f.scene.GetLayer(kWeatherFirstLayer), nullptr);
  EXPECT_EQ(f.scene.images.Get(kWeatherSheetSlot), nullptr);

  f.env.sacraMode = true;
  SetWeatherEnabled(f.state, f.env, true);
  EXPECT_EQ(f.state.kind, 3);
  EXPECT_EQ(f.state.direction, 150);
  EXPECT_EQ(f.state.interval, 8);
  EXPECT_EQ(f.state.ticks, 0u);
  EXPECT_EQ(f.Active(), 0);
  EXPECT_STREQ(f.Sheet(), "AdvData\\grp\\system\\yuki01.rbp");

  // Without a kind the switch does nothing either way.
  Fixture g(true);
  WeatherCommand(g.state, g.env, 2, 0);
  SetWeatherEnabled(g.state, g.env, true);
  EXPECT_EQ(g.state.kind, 0);
  EXPECT_STREQ(g.Sheet(), "");
}

TEST(Weather, RestoredGamesStartOrRecordTheSavedKind) {
  struct Case {
    int32_t kind, strength;
    bool sacra;
    int32_t wantKind;
    bool running;
    int32_t interval;
    size_t notices;
  };
  const Case cases[] = {
      {3, 12, true, 3, true, 12, 0},  {5, 4, true, 5, true, 4, 0},
      {3, 12, false, 3, false, 0, 0}, {0, 20, true, 0, false, 0, 0},
      {2, 20, true, 0, false, 0, 0},  {7, 20, true, 1, true, 20, 0},
      // Values the command never gives: the shortest interval it does.
      {1, 0, true, 1, true, 4, 1},    {1, -8, true, 1, true, 4, 1},
      {1, 64, true, 1, true, 4, 1},
  };
  for (const Case& c : cases) {
    Fixture f(true);
    f.env.sacraMode = c.sacra;
    RestoreWeather(f.state, f.env, c.kind, c.strength);
    EXPECT_EQ(f.state.kind, c.wantKind) << c.kind << " " << c.strength;
    EXPECT_EQ(f.state.running, c.running) << c.kind;
    EXPECT_EQ(f.notices.size(), c.notices) << c.kind << " " << c.strength;
    if (c.running) {
      EXPECT_EQ(f.state.interval, c.interval) << c.kind << " " << c.strength;
      EXPECT_EQ(f.state.strength, c.strength);
      for (int i = 0; i < 10; ++i) f.Ticks(24);  // no division by zero
      EXPECT_GT(f.Active(), 0);
    }
  }
}

// Petals and snow over a background after a few seconds at 60 frames a
// second, from the sample game's sheet. Set VELVIN_DUMP_FRAMES to a folder
// to keep the picture.
TEST(Weather, FramesShowDriftingParticlesOverTheScene) {
  ComposedScene cs;
  PackReader reader;
  uint32_t errors = 0;
  std::minstd_rand rng(7);
  WeatherState state;
  WeatherEnv env;
  env.scene = &cs.scene;
  env.pack = &reader;
  env.packPath = SheetPack();
  env.errorFlags = &errors;
  env.random = [&rng] { return static_cast<uint32_t>(rng()); };
  env.now = 1000;
  CreateColorLayer(cs.scene, 28, 0, 0, 800, 600, 0x203050, 48);
  WeatherCommand(state, env, 5, 4);
  for (int frame = 0; frame < 600; ++frame) {
    env.now = 1000 + static_cast<uint32_t>(frame) * 16;
    StepWeather(state, env);
    cs.Frame(env.now);
  }
  ASSERT_EQ(errors, 0u);
  int shown = 0;
  for (int32_t i = 0; i < kWeatherParticleCount; ++i) {
    shown += cs.scene.GetLayer(kWeatherFirstLayer + i) != nullptr;
  }
  EXPECT_GT(shown, 10);
  // Particles are drawn half transparent over the background colour.
  const uint16_t background = ((0x20 >> 3) << 11) | ((0x30 >> 2) << 5) | (0x50 >> 3);
  int lit = 0;
  for (uint16_t p : cs.back) lit += p != background;
  EXPECT_GT(lit, 500);
  EXPECT_LT(lit, 640 * 480 / 4);
  const char* dump = std::getenv("VELVIN_DUMP_FRAMES");
  const std::string folder = dump != nullptr ? dump : testing::TempDir();
  EXPECT_TRUE(WriteFramePng(folder + "/weather_mixed.png", cs.back.data(), 640, 480));
}

// The script's instruction through the interpreter, with the weather moving
// at the end of each step as the script hooks move it.
TEST(WeatherCommands, TheScriptsWeatherStartsMovesAndStops) {
  ScriptHarness h;
  Scene scene;
  WeatherConnectionsProbe probe;
  probe.scene = [&scene](Engine&) { return &scene; };
  WeatherCommands commands(probe);
  commands.Install(h.s.commands);
  h.engine.paths.imagePack = SheetPack();
  h.Add("w", "Weather 11 4\nPageWait\nWeather 8 0\nPageWait\nWeather 3 0\n"
             "Label loop\nPageWait\nGoto loop\n");
  // The assembler refuses a strength above 4; the stored bytes may hold one.
  std::vector<uint8_t>& bytes = h.log.files[ScriptHarness::Member("w")];
  const uint8_t weather[] = {0x26, 11, 4};
  auto at = std::search(bytes.begin(), bytes.end(), std::begin(weather), std::end(weather));
  ASSERT_NE(at, bytes.end());
  at[2] = 9;
  ASSERT_TRUE(h.Start("w"));
  auto frame = [&](uint32_t now) {
    h.engine.frameTime = now;
    h.Frame();
    commands.EndOfStep(h.engine);
  };
  frame(1000);
  EXPECT_EQ(commands.weather.kind, kWeatherMixed);
  EXPECT_EQ(commands.weather.strength, 4);  // strength 9 taken as 4
  ASSERT_NE(scene.images.Get(kWeatherSheetSlot), nullptr);
  EXPECT_STREQ(scene.images.Get(kWeatherSheetSlot)->name,
               "AdvData\\grp\\system\\saku_yuki01.rbp");
  EXPECT_EQ(commands.weather.ticks, 1u);
  frame(1016);
  EXPECT_EQ(commands.weather.kind, kWeatherNone);
  EXPECT_EQ(scene.images.Get(kWeatherSheetSlot), nullptr);

  // With SACRA_MODE off the kind is recorded as 1 and nothing moves until
  // the effects are switched on.
  h.engine.settings.sacraMode = 0;
  frame(1032);
  EXPECT_EQ(commands.weather.kind, kWeatherPetals);
  EXPECT_EQ(scene.images.Get(kWeatherSheetSlot), nullptr);
  h.engine.settings.sacraMode = 1;
  commands.SetEnabled(h.engine, true);
  frame(1048);
  EXPECT_STREQ(scene.images.Get(kWeatherSheetSlot)->name,
               "AdvData\\grp\\system\\sacra01.rbp");
  EXPECT_EQ(h.engine.errorFlags, 0u);
  EXPECT_TRUE(h.Boxes().empty());

  // A released scene keeps nothing; a loaded game brings its weather back.
  commands.Release(h.engine);
  EXPECT_EQ(commands.weather.kind, kWeatherNone);
  EXPECT_EQ(scene.images.Get(kWeatherSheetSlot), nullptr);
  commands.Restore(h.engine, kWeatherSnow, 8);
  EXPECT_EQ(commands.weather.kind, kWeatherSnow);
  EXPECT_EQ(commands.weather.interval, 8);
  EXPECT_STREQ(scene.images.Get(kWeatherSheetSlot)->name,
               "AdvData\\grp\\system\\yuki01.rbp");
}

}  // namespace
