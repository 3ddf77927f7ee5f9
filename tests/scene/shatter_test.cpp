#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "frame_png.h"
#include "player/scene/screen_effects.h"
#include "scene_harness.h"

namespace {

constexpr uint16_t kNew = 0x001F;

// The old screen: a picture whose every pixel differs from its neighbours,
// so that a block shown anywhere but at home is seen.
struct ShatterRun {
  SceneHarness h;
  uint32_t now = 1000;

  ShatterRun() {
    Image* old = h.Solid(30, 800, 600, 0);
    for (uint32_t i = 0; i < old->width * old->height; ++i) {
      old->pixels[i] = static_cast<uint16_t>((i * 2654435761u) >> 16) | 0x8000;  // never blue
    }
    CreateImageLayer(h.scene, 28, 30, 0, 0, -1, -1, 0, 0, 0, 0, 48);
    h.Frame(0);
  }

  void Start(int kind, std::vector<uint8_t> mask, int32_t w = 640, int32_t hgt = 25) {
    h.scene.now = now;
    StartShatter(h.scene, kind, std::move(mask), w, hgt);
    CreateColorLayer(h.scene, 28, 0, 0, 800, 600, 0x0000FF, 48);  // the new scene
    h.Frame(now);
  }

  void Advance(uint32_t ms) {
    for (uint32_t end = now + ms; now < end;) {
      now += 16;
      RequestRedraw(h.scene.dirty, 0, 0, 800, 600);
      h.Frame(now);
    }
    const char* dir = std::getenv("VELVIN_DUMP_FRAMES");
    if (dir != nullptr) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      WriteFramePng(std::string(dir) + "/" + info->name() + "_" + std::to_string(now) + ".png",
                    h.back.data(), 640, 480);
    }
  }

  // Whether the 25 x 25 block at (row, column) shows the old picture at
  // home, untouched.
  bool AtHome(int row, int column) const {
    const Image* old = h.scene.images.Get(0);
    for (int y = row * 25; y < std::min(row * 25 + 25, 480); ++y) {
      for (int x = column * 25; x < std::min(column * 25 + 25, 640); ++x) {
        if (h.At(x, y) != old->pixels[y * 640 + x]) return false;
      }
    }
    return true;
  }

  int NewPixels() const {
    int n = 0;
    for (uint16_t p : h.back) n += p == kNew;
    return n;
  }
};

TEST(Shatter, KindTwoSweepsFromTheTopLeft) {
  ShatterRun run;
  run.Start(2, ShrinkingShatterMask());
  ASSERT_NE(run.h.scene.wipe, nullptr);
  EXPECT_EQ(run.h.scene.wipe->columns, 26);
  EXPECT_EQ(run.h.scene.wipe->rows, 20);
  EXPECT_EQ(run.h.scene.wipe->largestDelay, 2000u);
  // Only block (0, 0) has no delay: it moves on the first frame already.
  EXPECT_FALSE(run.AtHome(0, 0));
  EXPECT_TRUE(run.AtHome(0, 1));
  EXPECT_LE(run.NewPixels(), 25 * 25);
  run.Advance(320);
  // Delay of block (i, j) = 2000 (i + j) / 46 ms: (0, 0) has left, (19, 25)
  // and (10, 10) wait at home.
  EXPECT_FALSE(run.AtHome(0, 0));
  EXPECT_TRUE(run.AtHome(10, 10));
  EXPECT_TRUE(run.AtHome(19, 25));
  EXPECT_GT(run.NewPixels(), 0);
  for (const auto& b : run.h.scene.wipe->blocks) {
    EXPECT_LE(b.velX, 0);  // 120-180 degrees: to the left and down
    EXPECT_GE(b.velY, 0);
  }
  run.Advance(1500);  // 1820 ms in
  EXPECT_FALSE(run.AtHome(10, 10));
  EXPECT_TRUE(run.AtHome(19, 25));  // leaves at 1913 ms
  // Over at 2000 + 2000 ms; the compositor drops the wipe.
  run.Advance(2200);
  EXPECT_EQ(run.h.scene.wipe, nullptr);
  EXPECT_EQ(run.NewPixels(), 640 * 480);
}

TEST(Shatter, KindOneLeavesAtOnceInAlternateDirections) {
  ShatterRun run;
  run.Start(1, ShrinkingShatterMask());
  ASSERT_NE(run.h.scene.wipe, nullptr);
  EXPECT_EQ(run.h.scene.wipe->largestDelay, 0u);
  for (size_t i = 0; i < run.h.scene.wipe->blocks.size(); ++i) {
    const auto& b = run.h.scene.wipe->blocks[i];
    const bool odd = (i % 26) & 1;
    // 6 to 8 pixels per frame, odd columns to the left, even ones to the right.
    EXPECT_EQ(odd, b.velX < 0) << i;
    EXPECT_GE(b.velX * b.velX + b.velY * b.velY, 5900 * 5900) << i;
    EXPECT_LE(b.velX * b.velX + b.velY * b.velY, 8020 * 8020) << i;
  }
  run.Advance(160);
  for (int row : {0, 10, 19}) {
    for (int col : {0, 1, 12, 25}) EXPECT_FALSE(run.AtHome(row, col)) << row << "," << col;
  }
  // Moved once per frame: the starting frame and ten frames of 16 ms.
  const auto& b0 = run.h.scene.wipe->blocks[0];
  EXPECT_EQ(b0.curX, 11 * b0.velX);
  run.Advance(2000);
  EXPECT_EQ(run.h.scene.wipe, nullptr);
  EXPECT_EQ(run.NewPixels(), 640 * 480);
}

TEST(Shatter, WithoutAMaskLayerZeroDrawsNothingAndThePollEnds) {
  ShatterRun run;
  run.Start(2, {});
  EXPECT_EQ(run.h.scene.wipe, nullptr);
  EXPECT_EQ(run.NewPixels(), 640 * 480);
  EXPECT_FALSE(ScreenWipeRunning(run.h.scene));
  EffectEnv env;
  env.first = false;
  env.now = run.now + 16;
  bool retry = false;
  EXPECT_EQ(RunScreenEffect(run.h.scene, env, 14 | (5 << 8), &retry), 1);
  EXPECT_EQ(run.h.scene.GetLayer(0), nullptr);
}

// A mask narrower than 25 frames: the frames beyond it count as empty, and
// nothing is read past the mask.
TEST(Shatter, ShortMaskIsReadOnlyWithinItself) {
  ShatterRun run;
  std::vector<uint8_t> mask(100 * 10, 1);
  run.Start(1, mask, 100, 10);
  run.Advance(48);
  // Rows 10-24 of each block are outside the mask: never drawn away from home.
  EXPECT_GT(run.NewPixels(), 640 * 480 / 2);
  run.Advance(400);  // frames k >= 4 lie past the mask's 100 columns
  EXPECT_EQ(run.NewPixels(), 640 * 480);
}

TEST(Shatter, FramesMatchHandCheckedRenders) {
  // Checksums of renders looked at by eye (written with VELVIN_DUMP_FRAMES):
  // kind 2 half-way through its sweep, shrinking blocks drifting down-left
  // from the top-left corner; kind 1 scattering across the screen. The
  // random generator starts from the scene's default seed.
  struct Case {
    int kind;
    uint32_t ms;
    uint64_t checksum;
  } cases[] = {{2, 800, 0x311af759076f282bull}, {1, 320, 0x43925ebf44ed936bull}};
  for (const auto& c : cases) {
    ShatterRun run;
    run.Start(c.kind, ShrinkingShatterMask());
    run.Advance(c.ms);
    EXPECT_EQ(run.h.Checksum(), c.checksum) << "kind " << c.kind;
  }
}

}  // namespace
