// Pages drawn through the player's own composition over the sample game's
// window sheet: the text lies on freshly composed pixels wherever it is
// redrawn, and whole renders match the checksums of renders that were looked
// at (set VELVIN_DUMP_FRAMES to a folder to get them as PNG files).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../scene/frame_png.h"
#include "../scene/scene_harness.h"
#include "converter/pipeline/scalers.h"
#include "message_window_harness.h"
#include "tools/samplegame/game_pictures.h"

namespace {

// The sample game's window sheet as the converter makes it: scaled to 80 %
// with its alpha, then RGB565 with an alpha plane.
void LoadSampleSheet(Scene& scene, uint32_t& errors) {
  static const ferrule::RawPicture scaled = [] {
    Picture pic;
    for (const PlannedPicture& p : GamePictures(BuiltInGameData())) {
      if (p.path.ends_with("Messwin.tqz")) pic = p.draw();
    }
    ferrule::RawPicture raw;
    raw.width = static_cast<uint32_t>(pic.width);
    raw.height = static_cast<uint32_t>(pic.height);
    raw.channels = 4;
    raw.pixels.resize(size_t{raw.width} * raw.height * 4);
    for (size_t i = 0; i < pic.pixels.size(); ++i) {
      raw.pixels[i * 4 + 0] = pic.pixels[i].b;
      raw.pixels[i * 4 + 1] = pic.pixels[i].g;
      raw.pixels[i * 4 + 2] = pic.pixels[i].r;
      raw.pixels[i * 4 + 3] = pic.pixels[i].a;
    }
    return ferrule::ScaleWithAlpha(std::move(raw), 80);
  }();
  ASSERT_GT(scaled.width, 0u) << "the sample game has no window sheet";
  CreateImageSlot(scene.images, kMessageSheetSlot, 800, 512, true, errors);
  Image* img = scene.images.Get(kMessageSheetSlot);
  const uint32_t w = std::min(img->width, scaled.width), h = std::min(img->height, scaled.height);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = scaled.At(x, y);
      img->pixels[y * img->width + x] =
          static_cast<uint16_t>(((p[2] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[0] >> 3));
      img->alpha[y * img->width + x] = p[3];
    }
  }
}

struct RenderHarness : WindowHarness {
  RenderHarness() : WindowHarness([this](Scene& s) { LoadSampleSheet(s, errors); }) {
    // A background of a gradient from sky blue to pale pink on layer 28.
    CreateImageSlot(scene().images, 28, 800, 600, false, errors);
    Image* bg = scene().images.Get(28);
    for (uint32_t y = 0; y < bg->height; ++y) {
      for (uint32_t x = 0; x < bg->width; ++x) {
        const uint32_t r = 120 + y * 120 / 480, g = 170 + x * 40 / 640, b = 230 - y * 40 / 480;
        bg->pixels[y * bg->width + x] =
            static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
      }
    }
    CreateImageLayer(scene(), 28, 28, 0, 0, 800, 600, 0, 0, 0, 0, 48);
    engine.clearBeforeCompose = 0;
  }
  std::vector<uint16_t> Back() const { return {back(), back() + 640 * 480}; }
  void Dump(const std::string& name) const {
    if (const char* dir = std::getenv("VELVIN_DUMP_FRAMES")) {
      WriteFramePng(std::string(dir) + "/" + name, back(), 640, 480);
    }
  }
};

// A page of the sample story: the first line holds 24 characters and hangs
// its full stop in the 25th column; ruby over "新学期".
const char* const kName = "明里";
const char* const kText =
    "「ほら、早く起きて。今日から｛しんがっき／新学期｝だよ。遅れるよ。/"
    "……桜がきれいだね。/明日もいっしょに行こう。」";

struct RenderCase {
  int level;
  int shadow;
  uint64_t checksum;
};

class PageRenderTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(PageRenderTest, MatchesTheRenderLookedAt) {
  const RenderCase& c = GetParam();
  RenderHarness h;
  h.engine.settings.antialiasLevel = c.level;
  h.engine.settings.messageSadow = c.shadow;
  h.Page(kName, kText);
  h.TypeAll();
  h.Wait(16, 0, nullptr);  // the click mark
  h.Dump("page_level" + std::to_string(c.level) + "_shadow" + std::to_string(c.shadow) + ".png");
  // The full stop of the first line hangs in the 25th column.
  int hanging = 0;
  for (int i = 0; i < h.w->cellCount; ++i) {
    const GlyphCell& cell = h.w->cells[static_cast<size_t>(i)];
    if (cell.top == 364 && cell.left == 35 + 24 * 22) hanging = cell.character;
  }
  EXPECT_EQ(hanging, 0x4281);  // "。"
  EXPECT_EQ(FrameChecksum(h.Back()), c.checksum);
}

INSTANTIATE_TEST_SUITE_P(Levels, PageRenderTest,
                         ::testing::Values(RenderCase{0, 1, 3978987455369172205ull},
                                           RenderCase{3, 1, 1968169612445138614ull},
                                           RenderCase{3, 0, 16284541889762646825ull}),
                         [](const ::testing::TestParamInfo<RenderCase>& info) {
                           return "level" + std::to_string(info.param.level) + "shadow" +
                                  std::to_string(info.param.shadow);
                         });

// Whatever part of the page is redrawn, and however often, the pixels are
// those of the page drawn once: a cell is never drawn over its own earlier
// pixels (which would darken its shadow and thicken its edges).
TEST(PageRender, PartialRedrawsLeaveThePageAsDrawnOnce) {
  RenderHarness h;
  h.engine.settings.antialiasLevel = 3;
  h.engine.settings.messageSadow = 1;
  h.Page(kName, kText);
  h.TypeAll();
  const std::vector<uint16_t> once = h.Back();
  const GlyphCell cell = h.w->cells[5];
  const PresentRect corners[] = {
      {cell.left, cell.top, cell.left + 3, cell.top + 3},
      {cell.right - 4, cell.bottom - 4, cell.right, cell.bottom},
      {cell.left + 5, cell.top - 2, cell.left + 30, cell.top + 2},
      {0, 0, 640, 480}};
  for (int round = 0; round < 3; ++round) {
    for (const PresentRect& r : corners) {
      h.engine.AddRedrawTarget(r);
      h.Compose();
      ASSERT_EQ(h.Back(), once) << "round " << round << " rect " << r.left << "," << r.top;
    }
  }
}

TEST(PageRender, HiddenWindowShowsNoTextAndShowingBringsItBack) {
  RenderHarness h;
  h.engine.settings.antialiasLevel = 2;
  h.Page(kName, kText);
  h.TypeAll();
  const std::vector<uint16_t> shown = h.Back();
  HideMessageWindow(*h.w);
  h.Compose();
  // Only the background is left where the window was.
  RenderHarness bare;
  bare.Compose();
  EXPECT_EQ(h.Back(), bare.Back());
  ShowMessageWindow(*h.w);
  h.Compose();
  EXPECT_EQ(h.Back(), shown);
}

TEST(PageRender, LogPageIsDrawnInPlaceOfThePage) {
  RenderHarness h;
  h.engine.settings.antialiasLevel = 3;
  h.Page(kName, kText);
  h.TypeAll();
  ASSERT_EQ(h.Wait(16, 0, [](InputState& in) { in.counts[kCountC] = 1; }), 1);
  h.Page("", "つぎのページ");
  h.TypeAll();
  const std::vector<uint16_t> current = h.Back();
  h.Wait(16, 5, [](InputState& in) { in.counts[kCountUp] = 1; });
  ASSERT_TRUE(h.w->logOpen);
  h.Dump("log_page.png");
  EXPECT_NE(h.Back(), current);
  h.Wait(16, 6, [](InputState& in) { in.counts[kCountDown] = 1; });
  ASSERT_FALSE(h.w->logOpen);
  // Back to the current page; only the click mark differs.
  int differ = 0;
  const std::vector<uint16_t> back = h.Back();
  for (size_t i = 0; i < back.size(); ++i) {
    const int x = static_cast<int>(i % 640), y = static_cast<int>(i / 640);
    if (back[i] != current[i] && !(x >= 536 && y >= 432)) ++differ;
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
