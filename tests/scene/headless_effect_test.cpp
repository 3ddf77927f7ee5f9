// Effects driven through the whole player on the headless platform: a mode
// handler stands in for the script, and the panel's upright picture is what
// the player presented.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/core/test_engine.h"
#include "frame_png.h"
#include "player/core/engine.h"
#include "core/test_entry.h"
#include "player/game/entry.h"
#include "player/core/input.h"
#include "player/imaging/pixel_ops.h"
#include "player/platform/headless/headless_platform.h"
#include "player/scene/scene_hooks.h"
#include "player/scene/screen_effects.h"
#include "player/game/running_game.h"
#include "player/persist/file_persistence.h"
#include "scene_harness.h"
#include "core/inert_hooks.h"
#include "scene/scene_only_hooks.h"

namespace {

struct Home {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("velvin-scene-" + std::to_string(::getpid()));
  Home() { std::filesystem::create_directories(path); }
  ~Home() { std::filesystem::remove_all(path); }
};

// Runs the player for the given number of frames. `build` lays out the scene
// on frame 0; from frame 3 on `step` runs with the frame's effect environment
// (first on frame 3). `shown` gets every picture the panel presented, with the
// time of the frame that composed it.
void RunEffectFrames(bool portrait, int64_t frames, const std::function<void(Scene&)>& build,
                     const std::function<void(Scene&, EffectEnv&)>& step,
                     const std::function<void(uint32_t, const std::vector<uint16_t>&)>& shown) {
  Home home;
  PlatformOptions options;
  options.home = home.path.string() + "/";
  options.frameLimit = frames;
  options.portrait = portrait;
  HeadlessPlatform platform(options);
  std::string error;
  EXPECT_TRUE(platform.LoadInputScript(&error)) << error;

  TestEntry entry;
  entry.hooks = [] { return std::make_unique<SceneOnlyHooks>(); };
  entry.prepare = [&](Engine& engine, RunningGame&) {
    auto state = std::make_shared<std::pair<int, uint32_t>>(0, 0);  // frame, last time
    engine.SetModeHandler(kModeTitle, [&, state](Engine& e) {
      Scene& scene = static_cast<SceneEngineHooks&>(e.hooks()).scene();
      auto& [frame, last] = *state;
      if (frame > 0) shown(last, platform.UprightPicture());
      last = e.frameTime;
      if (frame == 0) build(scene);
      if (frame >= 3) {
        EffectEnv env;
        env.now = e.frameTime;
        env.first = frame == 3;
        step(scene, env);
      }
      ++frame;
    });
  };
  EXPECT_EQ(RunPlayer(platform, entry), 0);
}

// A crossfade from red to blue started at frame 3; returns, per frame time,
// the centre pixel the panel showed.
std::map<uint32_t, uint16_t> RunCrossfade(bool portrait, int32_t code, int64_t frames) {
  std::map<uint32_t, uint16_t> shown;
  RunEffectFrames(
      portrait, frames,
      [](Scene& scene) { CreateColorLayer(scene, 28, 0, 0, 800, 600, 0xFF0000, 48); },
      [code](Scene& scene, EffectEnv& env) {
        bool retry = false;
        RunScreenEffect(scene, env, code, &retry);
        if (env.first) CreateColorLayer(scene, 28, 0, 0, 800, 600, 0x0000FF, 48);
      },
      [&](uint32_t time, const std::vector<uint16_t>& picture) {
        shown[time] = picture[240 * 640 + 320];
      });
  return shown;
}

TEST(HeadlessEffects, CrossfadeReachesThePanel) {
  for (bool portrait : {false, true}) {
    const auto shown = RunCrossfade(portrait, 0, 75);
    ASSERT_GE(shown.size(), 70u);
    const uint32_t start = std::next(shown.begin(), 3)->first;
    int checked = 0;
    for (const auto& [time, pixel] : shown) {
      if (time < start) {
        if (time > shown.begin()->first) {
          EXPECT_EQ(pixel, 0xF800) << time;
        }
        continue;
      }
      const uint32_t elapsed = time - start;
      const int32_t alpha = elapsed >= 1000 ? 0 : 256 - static_cast<int32_t>(elapsed * 256 / 1000);
      const uint16_t want =
          alpha == 0 ? 0x001F : Blend6(0x001F, 0xF800, static_cast<uint32_t>(alpha) >> 2);
      EXPECT_EQ(pixel, want) << (portrait ? "portrait" : "landscape") << " at " << elapsed;
      ++checked;
    }
    EXPECT_GT(checked, 62);
  }
}

TEST(HeadlessEffects, ShakeShiftsThePresentedPicture) {
  // The shake moves the whole picture 12 pixels; the strip it uncovers keeps
  // what the panel showed.
  Home home;
  PlatformOptions options;
  options.home = home.path.string() + "/";
  options.frameLimit = 8;
  HeadlessPlatform platform(options);
  std::string error;
  ASSERT_TRUE(platform.LoadInputScript(&error)) << error;
  std::vector<std::vector<uint16_t>> pictures;
  TestEntry entry;
  entry.hooks = [] { return std::make_unique<SceneOnlyHooks>(); };
  entry.prepare = [&](Engine& engine, RunningGame&) {
    auto frame = std::make_shared<int>(0);
    engine.SetModeHandler(kModeTitle, [&, frame](Engine& e) {
      Scene& scene = static_cast<SceneEngineHooks&>(e.hooks()).scene();
      pictures.push_back(platform.UprightPicture());
      if (*frame == 0) {
        CreateColorLayer(scene, 28, 0, 0, 800, 600, 0x0000FF, 48);
        CreateColorLayer(scene, 29, 0, 0, 100, 600, 0xFF0000, 40);  // a red strip at the left
      }
      if (*frame >= 2) {
        EffectEnv env;
        env.now = e.frameTime;
        env.first = *frame == 2;
        bool retry = false;
        RunScreenEffect(scene, env, 4, &retry);
      }
      ++*frame;
    });
  };
  ASSERT_EQ(RunPlayer(platform, entry), 0);
  ASSERT_GE(pictures.size(), 4u);
  // Frame 2 started the shake (offset +12): frame 3 sees the picture moved
  // right, the red strip now reaching x = 80 + 12.
  const auto& moved = pictures[3];
  EXPECT_EQ(moved[100 * 640 + 85], 0xF800);
  EXPECT_EQ(moved[100 * 640 + 95], 0x001F);
  EXPECT_EQ(pictures[2][100 * 640 + 85], 0x001F);
}

// The scene before an effect: a red screen with yellow, green and cyan bands
// across it and a white square near the top-left corner, so that a blend, a
// shift or a wipe shows its shape.
void BuildBandedScene(Scene& scene) {
  CreateColorLayer(scene, 28, 0, 0, 800, 600, 0xFF0000, 48);
  const uint32_t bands[] = {0xFFFF00, 0x00FF00, 0x00FFFF};
  for (int i = 0; i < 3; ++i)
    CreateColorLayer(scene, 30 + i, 0, 150 * (i + 1), 800, 150, bands[i], 47);
  CreateColorLayer(scene, 29, 100, 100, 100, 100, 0xFFFFFF, 40);
}

void ClearBandedScene(Scene& scene) {
  for (int32_t index : {29, 30, 31, 32}) FreeLayer(scene, index, true);
}

// The scene a script builds in its place: blue with magenta and grey stripes
// from top to bottom.
void BuildStripedScene(Scene& scene) {
  ClearBandedScene(scene);
  CreateColorLayer(scene, 28, 0, 0, 800, 600, 0x0000FF, 48);
  CreateColorLayer(scene, 30, 200, 0, 200, 600, 0xFF00FF, 47);
  CreateColorLayer(scene, 31, 600, 0, 200, 600, 0x808080, 47);
}

TEST(HeadlessEffects, EffectFramesMatchHandCheckedRenders) {
  // Checksums of the panel's pictures, looked at by eye (VELVIN_DUMP_FRAMES
  // names a folder to write them to), at times after the frame that started
  // the effect. Shatter kind 1 is the leave transition's: started directly and
  // waited for, redrawing every frame.
  constexpr uint64_t kBands = 0xc0efc210af45c383ull;    // the scene before
  constexpr uint64_t kStripes = 0x219eff5d77e31383ull;  // the scene after
  constexpr uint64_t kBlack = 0xff56637e396d8383ull;
  constexpr uint64_t kWhite = 0x78d0547617afe383ull;
  struct Sample {
    uint32_t elapsed;
    uint64_t checksum;
  };
  struct Case {
    const char* name;
    int32_t code;
    int32_t shatterKind;  // nonzero: started by StartShatter instead of the code
    bool newScene;        // the stripes replace the bands when the effect starts
    std::vector<Sample> samples;
  } cases[] = {
      {"fade to black",
       2,
       0,
       false,
       {{0, kBands},                   // the bands, untouched
        {496, 0x8211e295bac99b83ull},  // the bands at half brightness
        {1008, kBlack}}},              // all black
      {"flash held",
       3,
       0,
       false,
       {{0, kWhite},     // all white
        {48, kWhite},    // still white
        {64, kBands}}},  // the bands again
      {"flash faded",
       3 | (1 << 8),
       0,
       false,
       {{48, kWhite},                  // still white
        {224, 0xa84e601d05766383ull},  // the bands half washed out with white
        {400, kBands}}},               // the bands again
      {"vertical shake",
       6,
       0,
       false,
       {{0, 0x40ec5d7a77db1783ull},    // the bands 12 pixels down, red kept above
        {48, 0x40ec5d7a77db1783ull},   // still down: no turn within 50 ms
        {64, 0x3c3ea63837f06f83ull},   // 12 pixels up, cyan kept below
        {128, 0x40ec5d7a77db1783ull},  // down again
        {256, kBands}}},               // back in place
      {"soft wipe left to right",
       13 | (1 << 8),
       0,
       true,
       {{0, kBands},                   // the bands, untouched
        {256, 0xcf4a480d7b9d4b03ull},  // stripes half in at the left, none by mid-screen
        {752, 0xf9dd25b749659a03ull},  // stripes in full on the left half, blended to the right
        {1008, kStripes}}},            // the stripes alone
      {"soft wipe diagonal",
       13 | (2 << 8),
       0,
       true,
       {{256, 0xf9473d5ce185cdecull},    // stripes half in at the top-left, a diagonal front
        {496, 0x7148154bee684b94ull},    // stripes nearly full top-left, bands bottom-right
        {752, 0x12f35fce84a53bf7ull}}},  // stripes in full top-left, blended bottom-right
      {"shatter kind 2",
       14 | (5 << 8),
       0,
       true,
       {{800, 0x548393e04dd10b0cull},   // top-left blocks shrink, drifting left and down
        {2000, 0x8db4aebe868a2d31ull},  // blocks scattered over the stripes
        {4016, kStripes}}},             // the stripes alone
      {"shatter kind 1",
       0,
       1,
       true,
       {{0, 0xc3bd112886b46e8eull},      // columns moved apart in pairs, stripes in the gaps
        {160, 0xa4f08a7dff2784fcull}}},  // blocks 70 to 90 pixels from home, left and right
  };
  const char* dump = std::getenv("VELVIN_DUMP_FRAMES");
  for (const auto& c : cases) {
    std::map<uint32_t, uint64_t> sums;  // by elapsed time
    std::optional<uint32_t> start;
    RunEffectFrames(
        false, 3 + c.samples.back().elapsed / 16 + 2,
        [](Scene& scene) {
          BuildBandedScene(scene);
          scene.random.seed(7);  // the shatter's pieces, whatever start-up took
        },
        [&](Scene& scene, EffectEnv& env) {
          env.showBackground = [&scene](const char*) {
            ClearBandedScene(scene);
            CreateColorLayer(scene, 28, 0, 0, 800, 600, 0x000000, 48);
          };
          env.loadShatterMask = [](std::vector<uint8_t>* mask, int32_t* w, int32_t* h) {
            *mask = ShrinkingShatterMask();
            *w = 640;
            *h = 25;
            return true;
          };
          if (env.first) start = env.now;
          if (c.shatterKind == 0) {
            bool retry = false;
            RunScreenEffect(scene, env, c.code, &retry);
          } else if (env.first) {
            scene.now = env.now;
            StartShatter(scene, c.shatterKind, ShrinkingShatterMask(), 640, 25);
          } else {
            RequestRedraw(scene.dirty, 0, 0, 800, 600);
          }
          if (env.first && c.newScene) BuildStripedScene(scene);
        },
        [&](uint32_t time, const std::vector<uint16_t>& picture) {
          if (!start || time < *start) return;
          sums[time - *start] = FrameChecksum(picture);
          if (dump != nullptr) {
            WriteFramePng(
                std::string(dump) + "/" + c.name + "_" + std::to_string(time - *start) + ".png",
                picture.data(), 640, 480);
          }
        });
    for (const auto& s : c.samples) {
      ASSERT_TRUE(sums.count(s.elapsed)) << c.name << " at " << s.elapsed;
      EXPECT_EQ(sums[s.elapsed], s.checksum)
          << c.name << " at " << s.elapsed << std::hex << " got 0x" << sums[s.elapsed];
    }
  }
}

TEST(HeadlessEffects, EffectEnvironmentFromTheEngine) {
  TestEngine t;
  Engine& engine = t.engine;
  engine.frameTime = 1234;
  struct Case {
    const char* name;
    int32_t tap, c, right, left, skipMode;
    bool skip, skipKeyOrMode;
  } cases[] = {
      {"nothing", 0, 0, 0, 0, 0, false, false},     {"tap", 1, 0, 0, 0, 0, true, false},
      {"confirm once", 0, 1, 0, 0, 0, true, false}, {"confirm held", 0, 2, 0, 0, 0, false, false},
      {"skip key held", 0, 0, 0, 5, 0, true, true}, {"skip mode", 0, 0, 0, 0, 1, true, true},
  };
  for (const auto& c : cases) {
    engine.input.tap = c.tap;
    engine.input.counts[kCountC] = c.c;
    engine.input.counts[kCountRight] = c.right;
    engine.input.counts[kCountLeft] = c.left;
    engine.inputSettings.skipMode = c.skipMode;
    EffectEnv env = MakeEffectEnv(engine, false);
    EXPECT_EQ(env.now, 1234u) << c.name;
    EXPECT_EQ(env.skipInput, c.skip) << c.name;
    EXPECT_EQ(env.skipKeyOrMode, c.skipKeyOrMode) << c.name;
    env.clearSkipInputs();
    EXPECT_EQ(engine.input.tap, 0) << c.name;
    EXPECT_EQ(engine.input.counts[kCountC], 0) << c.name;
    EXPECT_EQ(engine.input.counts[kCountLeft], c.left) << c.name;  // a held key stays
  }
}

}  // namespace
