/*
 * Drives RunScreenEffect through EffectRun the way the script does. The first call starts an
 * effect, and later calls at 16 ms steps poll it, returning 0 while it runs and 1 when it is done;
 * each call is followed by a layer pass and composition. The old scene is a red background in
 * layer slot 28, and a blue one replaces it once the effect has really started. At the end, tests
 * check that layer 0 and image slot 0 are gone. When VELVIN_DUMP_FRAMES names a folder, each frame
 * is also written as a PNG file.
 */
#include "player/scene/screen_effects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "frame_png.h"
#include "player/imaging/pixel_ops.h"
#include "scene_harness.h"

namespace {

constexpr uint16_t kOld = 0xF800;  // red: the scene before the effect
constexpr uint16_t kNew = 0x001F;  // blue: the scene the script builds

// Drives one effect the way the script does: the first call, then one call
// per 16 ms frame, each followed by the frame's layer pass and composition.
struct EffectRun {
  SceneHarness h;
  EffectEnv env;
  int32_t code;
  bool started = false;
  // Set by RunScreenEffect when the call must be repeated as a first call. While it is set,
  // started stays false and the new scene is not built.
  bool retry = false;
  int hides = 0;
  int skipsCleared = 0;

  explicit EffectRun(int32_t effectCode) : code(effectCode) {
    // The callbacks also clear the flags they act on, so the counters show how many times each one
    // was called.
    env.hideMessageWindow = [this] {
      ++hides;
      env.messageWindowShown = false;
    };
    env.clearSkipInputs = [this] {
      ++skipsCleared;
      env.skipInput = false;
    };
    // A red background at priority 48, composed once so that the screen holds the old scene before
    // the effect begins.
    CreateColorLayer(h.scene, 28, 0, 0, 800, 600, 0xFF0000, 48);
    h.Frame(0);
  }

  // One frame at now: the effect call, then (on the first call) the new scene
  // replaces the old background.
  int Call(uint32_t now) {
    env.now = now;
    env.first = !started;
    h.scene.now = now;
    const int r = RunScreenEffect(h.scene, env, code, &retry);
    // The blue scene is built right after the starting call, so the effect has already taken its
    // picture of the red screen.
    if (!started && !retry) CreateColorLayer(h.scene, 28, 0, 0, 800, 600, 0x0000FF, 48);
    if (!retry) started = true;
    h.Frame(now);
    Dump(now);
    return r;
  }

  void Dump(uint32_t now) const {
    const char* dir = std::getenv("VELVIN_DUMP_FRAMES");
    if (dir == nullptr) return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(dir) + "/" + info->name() + "_" + std::to_string(code) + "_" +
                       std::to_string(now) + ".png";
    WriteFramePng(name, h.back.data(), 640, 480);
  }
};

struct Step {
  uint32_t now;
  int result;
  uint16_t pixel;  // at (x, y) of the case
};

void RunSteps(EffectRun& run, int32_t x, int32_t y, const std::vector<Step>& steps,
              const char* name) {
  for (const auto& s : steps) {
    // Checks both the return value and the probe pixel after every call.
    EXPECT_EQ(run.Call(s.now), s.result) << name << " at " << s.now;
    EXPECT_EQ(run.h.At(x, y), s.pixel) << name << " at " << s.now;
  }
}

TEST(ScreenEffects, CrossfadeOverOneSecond) {
  // Codes 0 and 1 are expected to give the same crossfade.
  for (int32_t code : {0, 1}) {
    EffectRun run(code);
    // Layer 0 fades from 1000 to 2000. At 1250 alpha is 192, and 192 >> 2 gives a weight of 48.
    // The call at 2000 still returns 0 even though the layer is gone; only the next poll returns
    // 1.
    RunSteps(run, 100, 100,
             {{1000, 0, kOld},
              {1250, 0, Blend6(kNew, kOld, 192 >> 2)},
              {1500, 0, Blend6(kNew, kOld, 128 >> 2)},
              {1996, 0, Blend6(kNew, kOld, 1 >> 2)},
              {2000, 0, kNew},  // the fade is over: layer 0 goes at this pass
              {2016, 1, kNew}},
             "crossfade");
    EXPECT_EQ(run.h.scene.images.Get(0), nullptr);
    EXPECT_EQ(run.h.scene.GetLayer(0), nullptr);
  }
}

TEST(ScreenEffects, EffectsOffOrSkipEndTheCapturingEffectsAtTheNextCall) {
  struct Case {
    const char* name;
    int32_t code;
    bool effectsOn, skip;
    int cleared;
  } cases[] = {
      {"crossfade, effects off", 0, false, false, 0},
      {"crossfade, tap", 1, true, true, 1},
      {"fade to black, effects off", 2, false, false, 0},
      {"soft wipe, tap", 13 | (1 << 8), true, true, 1},
      {"shatter, effects off", 14 | (5 << 8), false, false, 0},
  };
  for (const auto& c : cases) {
    EffectRun run(c.code);
    run.env.effectsEnabled = c.effectsOn;
    // Supplies a full 640 x 25 mask, so the shatter case has something to run with.
    run.env.loadShatterMask = [](std::vector<uint8_t>* m, int32_t* w, int32_t* h) {
      m->assign(640 * 25, 1);
      *w = 640;
      *h = 25;
      return true;
    };
    // Each effect must first start, returning 0 while red is still shown, before the next call can
    // end it.
    EXPECT_EQ(run.Call(1000), 0) << c.name;
    EXPECT_EQ(run.h.At(100, 100), kOld) << c.name;
    run.env.skipInput = c.skip;
    // With effects off the second call ends the effect on its own. With a tap, the skip inputs are
    // cleared exactly once.
    EXPECT_EQ(run.Call(1016), 1) << c.name;
    EXPECT_EQ(run.h.At(100, 100), kNew) << c.name;  // the new scene shows at once
    EXPECT_EQ(run.h.scene.GetLayer(0), nullptr) << c.name;
    EXPECT_EQ(run.h.scene.images.Get(0), nullptr) << c.name;
    EXPECT_EQ(run.h.scene.wipe, nullptr) << c.name;
    EXPECT_EQ(run.skipsCleared, c.cleared) << c.name;
  }
}

TEST(ScreenEffects, FadeToBlackHidesTheWindowFirstThenFadesOntoBlack) {
  EffectRun run(2);
  std::string shown;
  run.env.showBackground = [&](const char* name) {
    shown = name;
    CreateColorLayer(run.h.scene, 28, 0, 0, 800, 600, 0x000000, 48);
  };
  run.env.messageWindowShown = true;
  // With the window shown, the first call only hides it and asks for a retry; nothing is captured
  // and no background is set.
  EXPECT_EQ(run.Call(1000), 0);
  EXPECT_TRUE(run.retry);
  EXPECT_EQ(run.hides, 1);
  EXPECT_EQ(run.h.scene.images.Get(0), nullptr);  // nothing captured yet
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(run.Call(1016), 0);  // the real start
  EXPECT_FALSE(run.retry);
  EXPECT_EQ(shown, "bg\\black");
  // The harness put blue over the black background; take it away again so
  // that the captured screen fades onto black.
  CreateColorLayer(run.h.scene, 28, 0, 0, 800, 600, 0x000000, 48);
  EXPECT_EQ(run.Call(1516), 0);
  // 500 ms after the real start, the captured red is blended with black at a weight of 32.
  EXPECT_EQ(run.h.At(5, 5), Blend6(0, kOld, 32));
}

TEST(ScreenEffects, WhiteFlash) {
  struct Case {
    const char* name;
    int32_t code;
    std::vector<Step> steps;
  } cases[] = {
      {"held 50 ms", 3, {{1000, 0, 0xFFFF}, {1016, 0, 0xFFFF}, {1049, 0, 0xFFFF}, {1050, 1, kNew}}},
      {"held, then faded over 350 ms",
       3 | (1 << 8),
       {{1000, 0, 0xFFFF},
        {1049, 0, 0xFFFF},
        {1050, 0, 0xFFFF},
        {1225, 0, Blend6(kNew, 0xFFFF, 128 >> 2)},
        {1399, 0, Blend6(kNew, 0xFFFF, (256 - 349 * 256 / 350) >> 2)},
        {1400, 1, kNew}}},
  };
  for (const auto& c : cases) {
    EffectRun run(c.code);
    run.env.effectsEnabled = false;  // the flash always runs to its end
    run.env.skipInput = true;
    RunSteps(run, 320, 240, c.steps, c.name);
    EXPECT_EQ(run.h.scene.GetLayer(0), nullptr) << c.name;
  }
}

TEST(ScreenEffects, ShakeTurnsThreeTimesThenStops) {
  struct Case {
    const char* name;
    int32_t code;
    bool effectsOn, skipKey;
    std::vector<std::pair<uint32_t, int>> calls;
    std::vector<int32_t> offsets;  // after each call
  } cases[] = {
      {"horizontal",
       4,
       true,
       false,
       {{1000, 0}, {1050, 0}, {1051, 0}, {1102, 0}, {1153, 0}, {1204, 1}},
       {12, 12, -12, 12, -12, 0}},
      {"vertical", 6, true, false, {{1000, 0}, {1060, 0}}, {12, -12}},
      {"effects off", 4, false, false, {{1000, 1}}, {0}},
      {"skip key held", 6, true, true, {{1000, 1}}, {0}},
  };
  for (const auto& c : cases) {
    EffectRun run(c.code);
    run.env.effectsEnabled = c.effectsOn;
    run.env.skipKeyOrMode = c.skipKey;
    for (size_t i = 0; i < c.calls.size(); ++i) {
      EXPECT_EQ(run.Call(c.calls[i].first), c.calls[i].second) << c.name << " call " << i;
      // Code 4 shakes along x and code 6 along y; the other axis must stay at 0.
      const int32_t offset = c.code == 4 ? run.h.scene.shakeX : run.h.scene.shakeY;
      EXPECT_EQ(offset, c.offsets[i]) << c.name << " call " << i;
      EXPECT_EQ(c.code == 4 ? run.h.scene.shakeY : run.h.scene.shakeX, 0) << c.name;
    }
  }
}

TEST(ScreenEffects, SoftWipeAlongItsMask) {
  struct Probe {
    int32_t x, y;
    uint16_t pixel;
  };
  struct Case {
    const char* name;
    int32_t sub;
    uint32_t elapsed;
    // Which wipe runs is chosen by sub, the high byte of code 13.
    std::vector<Probe> probes;
  } cases[] = {
      {"left to right, start", 1, 0, {{0, 0, kOld}, {639, 479, kOld}}},
      // d = 256: m = x x 256 / 640, f = 256 - m.
      {"left to right, half",
       1,
       500,
       {{0, 0, kNew},
        {320, 100, Blend6(kOld, kNew, 32)},
        {600, 0, Blend6(kOld, kNew, 4)},
        {639, 0, kOld}}},
      // d = 509: the last column still keeps 1/64 of the old picture.
      {"left to right, near the end",
       1,
       996,
       {{0, 0, kNew}, {383, 0, kNew}, {639, 479, Blend6(kOld, kNew, 63)}}},
      // d = 256: m = x x 128 / 640 + y x 128 / 480.
      {"diagonal, half",
       2,
       500,
       {{0, 0, kNew},
        {160, 120, Blend6(kOld, kNew, 48)},
        {320, 240, Blend6(kOld, kNew, 32)},
        {639, 479, kOld}}},
      {"unknown sub-code wipes left to right", 7, 500, {{320, 100, Blend6(kOld, kNew, 32)}}},
  };
  for (const auto& c : cases) {
    EffectRun run(13 | (c.sub << 8));
    EXPECT_EQ(run.Call(1000), 0) << c.name;
    if (c.elapsed > 0) {
      EXPECT_EQ(run.Call(1000 + c.elapsed), 0) << c.name;
    }
    for (const auto& p : c.probes) {
      EXPECT_EQ(run.h.At(p.x, p.y), p.pixel) << c.name << " at " << p.x << "," << p.y;
    }
    // The wipe runs out at 1000 ms; the poll after that ends the effect.
    run.Call(2000);
    EXPECT_EQ(run.h.At(639, 479), kNew) << c.name;
    EXPECT_EQ(run.Call(2016), 1) << c.name;
    EXPECT_EQ(run.h.scene.GetLayer(0), nullptr) << c.name;
  }
}

}  // namespace

namespace {

TEST(ScreenEffects, CodesWithoutAnEffectAreDoneAtOnce) {
  // These codes, including shatter with sub-code 3 and code 14 with no sub-code, return 1 on the
  // first call, even with the window shown, and leave neither a capture nor layer 0 behind.
  for (int32_t code : {5, 7, 12, 15, 255, 14 | (3 << 8), 14}) {
    EffectRun run(code);
    run.env.messageWindowShown = true;
    EXPECT_EQ(run.Call(1000), 1) << code;
    EXPECT_EQ(run.h.scene.GetLayer(0), nullptr) << code;
    EXPECT_EQ(run.h.scene.images.Get(0), nullptr) << code;
  }
}

}  // namespace
