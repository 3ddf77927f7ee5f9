// Effects driven through the whole player on the headless platform: a mode
// handler stands in for the script, and the panel's upright picture is what
// the player presented.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "player/core/engine.h"
#include "player/core/entry.h"
#include "player/core/input.h"
#include "player/imaging/pixel_ops.h"
#include "player/platform/headless/headless_platform.h"
#include "player/scene/scene_hooks.h"
#include "player/scene/screen_effects.h"

namespace {

struct Home {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("velvin-scene-" + std::to_string(::getpid()));
  Home() { std::filesystem::create_directories(path); }
  ~Home() { std::filesystem::remove_all(path); }
};

// Runs frames of the player with a crossfade started at frame 3; returns, per
// frame time, the centre pixel the panel showed when the next frame began.
std::map<uint32_t, uint16_t> RunCrossfade(bool portrait, int32_t code, int64_t frames) {
  Home home;
  PlatformOptions options;
  options.home = home.path.string() + "/";
  options.frameLimit = frames;
  options.portrait = portrait;
  HeadlessPlatform platform(options);
  std::string error;
  EXPECT_TRUE(platform.LoadInputScript(&error)) << error;

  std::map<uint32_t, uint16_t> shown;
  EntryServices services;
  services.makeHooks = [] { return std::make_unique<SceneEngineHooks>(); };
  services.findData = [](Engine&, std::string* where) {
    *where = "data/";
    return true;
  };
  services.prepare = [&](Engine& engine) {
    auto state = std::make_shared<std::pair<int, uint32_t>>(0, 0);  // frame, last time
    engine.SetModeHandler(kModeTitle, [&, state](Engine& e) {
      Scene& scene = static_cast<SceneEngineHooks&>(e.hooks()).scene();
      auto& [frame, last] = *state;
      if (frame > 0) shown[last] = platform.UprightPicture()[240 * 640 + 320];
      last = e.frameTime;
      if (frame == 0) CreateColorLayer(scene, 28, 0, 0, 800, 600, 0xFF0000, 48);
      if (frame >= 3) {
        EffectEnv env;
        env.now = e.frameTime;
        env.first = frame == 3;
        bool retry = false;
        RunScreenEffect(scene, env, code, &retry);
        if (frame == 3) CreateColorLayer(scene, 28, 0, 0, 800, 600, 0x0000FF, 48);
      }
      ++frame;
    });
  };
  EXPECT_EQ(RunPlayer(platform, services), 0);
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
  EntryServices services;
  services.makeHooks = [] { return std::make_unique<SceneEngineHooks>(); };
  services.findData = [](Engine&, std::string* where) {
    *where = "data/";
    return true;
  };
  services.prepare = [&](Engine& engine) {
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
  ASSERT_EQ(RunPlayer(platform, services), 0);
  ASSERT_GE(pictures.size(), 4u);
  // Frame 2 started the shake (offset +12): frame 3 sees the picture moved
  // right, the red strip now reaching x = 80 + 12.
  const auto& moved = pictures[3];
  EXPECT_EQ(moved[100 * 640 + 85], 0xF800);
  EXPECT_EQ(moved[100 * 640 + 95], 0x001F);
  EXPECT_EQ(pictures[2][100 * 640 + 85], 0x001F);
}

TEST(HeadlessEffects, EffectEnvironmentFromTheEngine) {
  HeadlessPlatform platform{PlatformOptions{}};
  Engine engine(platform);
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
