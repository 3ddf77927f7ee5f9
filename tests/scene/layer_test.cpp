/*
 * Tests layer creation, drawing order, geometry, animation and removal through SceneHarness. Each
 * test builds colour or image layers in a fresh scene, steps frames with Frame(now) and reads
 * 16-bit back-buffer pixels with At. Frame returns the rectangles it composed, so a test can check
 * both what was drawn and which area was redrawn. Positions are in virtual units and land in the
 * 640 x 480 buffer at four fifths, so a 100 x 100 layer covers 80 x 80 pixels.
 */
#include <gtest/gtest.h>

#include <string>

#include "player/imaging/pixel_ops.h"
#include "scene_harness.h"

namespace {

// One draw-order scenario: the layers are created in list order and all cover the same area. The
// field expected holds the pixel at (40, 40), which is the colour of whichever layer ends up in
// front.
struct OrderCase {
  const char* name;
  struct L {
    int32_t slot, priority;
    uint16_t colour;
  };
  std::vector<L> layers;
  uint16_t expected;
};

TEST(Layers, DrawOrderByPriorityThenSlot) {
  // Smaller priority values draw in front, and on equal priority the lower slot wins whatever the
  // creation order. In the three-layer case the priorities are 50, 60 and 40, so slot 9 (priority
  // 40, 0xF800) is in front.
  const OrderCase cases[] = {
      {"equal priority: lower slot in front", {{5, 10, 0x001F}, {3, 10, 0xF800}}, 0xF800},
      {"equal priority, created the other way", {{3, 10, 0xF800}, {5, 10, 0x001F}}, 0xF800},
      {"priority 0 covers priority 1 whatever the slots",
       {{0, 1, 0x001F}, {400, 0, 0x07E0}},
       0x07E0},
      {"127 is the back", {{0, 127, 0x001F}, {511, 126, 0x07E0}}, 0x07E0},
      {"three layers", {{2, 50, 0x001F}, {1, 60, 0x07E0}, {9, 40, 0xF800}}, 0xF800},
  };
  for (const auto& c : cases) {
    SceneHarness h;
    for (const auto& l : c.layers) {
      // Widens each 16-bit colour field to a full 24-bit channel, so 0xF800 becomes 0xFF0000 and
      // the composed pixel reads back as exactly the expected 16-bit value.
      const uint32_t rgb = (l.colour & 0xF800 ? 0xFF0000u : 0) |
                           (l.colour & 0x07E0 ? 0x00FF00u : 0) |
                           (l.colour & 0x001F ? 0x0000FFu : 0);
      CreateColorLayer(h.scene, l.slot, 0, 0, 100, 100, rgb, l.priority);
    }
    // A fresh harness for each case keeps layers from earlier cases out of the picture.
    h.Frame(0);
    EXPECT_EQ(h.At(40, 40), c.expected) << c.name;
  }
}

TEST(Layers, PrioritySetterIgnoresOutOfRange) {
  SceneHarness h;
  Layer* back = CreateColorLayer(h.scene, 1, 0, 0, 100, 100, 0xFF0000, 5);
  CreateColorLayer(h.scene, 2, 0, 0, 100, 100, 0x0000FF, 10);
  // Only 0..127 is accepted, so 128 and -1 leave priority 5. The red layer then stays in front of
  // the blue priority-10 layer until 20 puts it behind.
  SetLayerPriority(*back, 128);
  SetLayerPriority(*back, -1);
  EXPECT_EQ(back->priority, 5);
  h.Frame(0);
  EXPECT_EQ(h.At(10, 10), 0xF800);
  SetLayerPriority(*back, 20);
  h.Frame(16);
  EXPECT_EQ(h.At(10, 10), 0x001F);
}

TEST(Layers, MoveRedrawsTheUnionOnce) {
  SceneHarness h;
  h.Solid(10, 100, 100, 0xFFFF);
  Layer* l = CreateImageLayer(h.scene, 4, 10, 0, 0, -1, -1, 0, 0, 0, 0, 1);
  EXPECT_EQ(h.Frame(0), (std::vector<PixelRect>{{0, 0, 80, 80}}));
  // Virtual x 400 is pixel 320. The old area (0..80) and the new one (320..400) are redrawn as a
  // single rectangle {0, 0, 400, 80}, and the frame after that has nothing left to compose.
  SetLayerPosition(*l, 400, 0);
  EXPECT_EQ(h.Frame(16), (std::vector<PixelRect>{{0, 0, 400, 80}}));
  EXPECT_EQ(h.At(10, 10), 0);        // the old place is cleared
  EXPECT_EQ(h.At(330, 10), 0xFFFF);  // the new place shows the picture
  EXPECT_TRUE(h.Frame(32).empty());
}

// The area is the position minus the anchor. In the centre case, (400 - 100, 300 - 50) = (300,
// 250) virtual is (240, 200) in pixels, and the 200 x 100 size ends it at (400, 280). A source
// size of -1 takes the whole 200 x 100 picture, which is 160 x 80 pixels.
TEST(Layers, CreateImageLayerDefaultsAndAnchor) {
  SceneHarness h;
  h.Solid(10, 200, 100, 0xFFFF);
  struct Case {
    const char* name;
    int32_t sx, sy, sw, sh, x, y, ax, ay;
    PixelRect area;
  } cases[] = {
      {"-1 size shows the whole picture", 0, 0, -1, -1, 0, 0, 0, 0, {0, 0, 160, 80}},
      {"negative source corner means 0", -5, -5, -1, -1, 0, 0, 0, 0, {0, 0, 160, 80}},
      {"anchor at the centre", 0, 0, 200, 100, 400, 300, 100, 50, {240, 200, 400, 280}},
      {"part of the picture", 100, 0, 100, 100, 0, 0, 0, 0, {0, 0, 80, 80}},
  };
  for (const auto& c : cases) {
    // Each case recreates slot 1 and so replaces the previous layer. Only the new layer's area is
    // checked.
    Layer* l = CreateImageLayer(h.scene, 1, 10, c.sx, c.sy, c.sw, c.sh, c.x, c.y, c.ax, c.ay, 1);
    EXPECT_EQ(l->area, c.area) << c.name;
  }
}

TEST(Layers, ScaleKeepsTheAnchorFixed) {
  SceneHarness h;
  h.Solid(10, 200, 100, 0xFFFF);
  Layer* l = CreateImageLayer(h.scene, 1, 10, 0, 0, -1, -1, 400, 300, 100, 50, 1);
  // Scale 500 halves both axes, giving 100 x 50 virtual, and the anchor (100, 50) scales to (50,
  // 25). The top left becomes (350, 275) virtual, and the area is (280, 220) to (360, 260) in
  // pixels.
  SetLayerScale(*l, 500, 500);
  EXPECT_EQ(l->area, (PixelRect{280, 220, 360, 260}));
  h.Frame(0);
  // Probes on both sides of each edge show that the right and bottom bounds are exclusive.
  EXPECT_EQ(h.At(280, 220), 0xFFFF);
  EXPECT_EQ(h.At(279, 220), 0);
  EXPECT_EQ(h.At(359, 259), 0xFFFF);
  EXPECT_EQ(h.At(360, 259), 0);
}

TEST(Layers, AnimationCyclesAndStopRestoresTheSource) {
  SceneHarness h;
  // A sheet of three 100 x 100 cells: red, green, blue; the layer starts on
  // a white picture.
  Image* sheet = h.Solid(11, 300, 100, 0);
  const uint16_t cell[3] = {0xF800, 0x07E0, 0x001F};
  for (uint32_t y = 0; y < sheet->height; ++y) {
    // The sheet is 240 pixels wide, so x / 80 picks the cell index 0, 1 or 2.
    for (uint32_t x = 0; x < sheet->width; ++x) sheet->pixels[y * sheet->width + x] = cell[x / 80];
  }
  h.Solid(12, 100, 100, 0xFFFF);
  Layer* l = CreateImageLayer(h.scene, 7, 12, 0, 0, -1, -1, 0, 0, 0, 0, 1);
  const uint32_t durations[3] = {100, 200, 300};
  for (int f = 0; f < 3; ++f) {
    // Frame f shows cell f for durations[f] ms and then goes to (f + 1) % 3, so the frames loop 0,
    // 1, 2, 0.
    DefineLayerFrame(*l, f, (f + 1) % 3, durations[f], 11, f * 100, 0, 100, 100, 0, 0,
                     f == 0 ? 2 : -1);
  }
  h.Frame(0);
  EXPECT_EQ(h.At(40, 40), 0xFFFF);
  // Started at 1000: frame 0 runs until 1100, frame 1 until 1300 and frame 2 until 1600, then the
  // loop wraps to frame 0 and reaches frame 1 again at 1700.
  StartLayerAnimation(*l, 2, 1000);
  struct Step {
    uint32_t now;
    uint16_t colour;
  } steps[] = {{1000, 0xF800}, {1099, 0xF800}, {1100, 0x07E0}, {1299, 0x07E0},
               {1300, 0x001F}, {1599, 0x001F}, {1600, 0xF800}, {1700, 0x07E0}};
  for (const auto& s : steps) {
    h.Frame(s.now);
    EXPECT_EQ(h.At(40, 40), s.colour) << "at " << s.now;
  }
  // Stopping returns the layer to its own picture in slot 12, the white one.
  StopLayerAnimation(*l);
  h.Frame(2000);
  EXPECT_EQ(h.At(40, 40), 0xFFFF);
}

// A frame offset moves the picture; the place it left must be redrawn.
TEST(Layers, AnimationOffsetRedrawsThePlaceLeft) {
  SceneHarness h;
  h.Solid(12, 100, 100, 0xFFFF);
  Layer* l = CreateImageLayer(h.scene, 7, 12, 0, 0, -1, -1, 0, 0, 0, 0, 1);
  DefineLayerFrame(*l, 0, 1, 100, 12, 0, 0, 100, 100, 0, 0, 0);
  // Frame 1 shows the same picture offset by 200 virtual, which is 160 pixels. At 100 ms the
  // picture jumps right, and (10, 10) must then read black.
  DefineLayerFrame(*l, 1, 0, 100, 12, 0, 0, 100, 100, 200, 0, -1);
  StartLayerAnimation(*l, 0, 0);
  h.Frame(0);
  EXPECT_EQ(h.At(10, 10), 0xFFFF);
  h.Frame(100);
  EXPECT_EQ(h.At(10, 10), 0);
  EXPECT_EQ(h.At(170, 10), 0xFFFF);
}

// A layer replaced in its slot leaves nothing of itself on screen.
TEST(Layers, ReplacingALayerClearsItsOldPlace) {
  SceneHarness h;
  CreateColorLayer(h.scene, 5, 0, 0, 100, 100, 0xFFFFFF, 1);
  h.Frame(0);
  // Creating slot 5 again moves the white area to x 320; the old pixels must be cleared.
  CreateColorLayer(h.scene, 5, 400, 0, 100, 100, 0xFFFFFF, 1);
  h.Frame(16);
  EXPECT_EQ(h.At(10, 10), 0);
  EXPECT_EQ(h.At(330, 10), 0xFFFF);
}

TEST(Layers, VisibilityAlphaAndFree) {
  SceneHarness h;
  Layer* l = CreateColorLayer(h.scene, 5, 0, 0, 100, 100, 0xFFFFFF, 1);
  h.Frame(0);
  SetLayerVisible(*l, false);
  h.Frame(16);
  EXPECT_EQ(h.At(10, 10), 0);
  SetLayerVisible(*l, true);
  SetLayerAlpha(*l, 1000);  // clamped to 256
  h.Frame(32);
  EXPECT_EQ(h.At(10, 10), 0xFFFF);
  // An alpha of 128 gives Blend6 a weight of 128 >> 2 = 32. White over black is then expected to
  // match Blend6(0, 0xFFFF, 32).
  SetLayerAlpha(*l, 128);
  h.Frame(48);
  EXPECT_EQ(h.At(10, 10), Blend6(0, 0xFFFF, 32));
  // After FreeLayer the slot is empty and its last area is redrawn black.
  FreeLayer(h.scene, 5, true);
  h.Frame(64);
  EXPECT_EQ(h.At(10, 10), 0);
  EXPECT_EQ(h.scene.GetLayer(5), nullptr);
}

TEST(Layers, ColourLayerOfZeroWidthIsOnePixel) {
  SceneHarness h;
  Layer* l = CreateColorLayer(h.scene, 5, 100, 100, 1, 1, 0xFFFFFF, 1);
  // A 1 x 1 virtual size at 100 maps to pixel 80 and still covers one pixel, 80..81.
  EXPECT_EQ(l->area, (PixelRect{80, 80, 81, 81}));
}

TEST(Layers, FadeOutEndsWithRemovalAndRedraw) {
  SceneHarness h;
  CreateColorLayer(h.scene, 0, 0, 0, 800, 600, 0x0000FF, 100);  // behind
  h.Solid(10, 100, 100, 0xFFFF);
  Layer* l = CreateImageLayer(h.scene, 3, 10, 0, 0, -1, -1, 0, 0, 0, 0, 1);
  h.Frame(0);
  // The fade runs over 1000 ms from time 0, so alpha is 128 at 500. At 1000 the layer pass removes
  // the layer, and the blue layer behind it shows.
  StartLayerFadeOut(*l, 1000, 0);
  h.Frame(500);  // alpha 128
  EXPECT_EQ(h.At(10, 10), Blend6(0x001F, 0xFFFF, 32));
  h.Frame(1000);  // over: removed at this pass
  EXPECT_EQ(h.scene.GetLayer(3), nullptr);
  EXPECT_EQ(h.At(10, 10), 0x001F);
}

}  // namespace

namespace {

// Script values out of every sensible range compose the picture they mean
// (a white picture in front of a blue colour layer placed with the same
// values), without reading or writing outside the back buffer (the
// sanitizers watch), and a layer that moves or goes leaves nothing of itself
// behind. Script values are held within +-2^24 virtual pixels.
TEST(Layers, OutOfRangeValuesComposeSafely) {
  constexpr PixelRect kNone{};
  constexpr PixelRect kAll{0, 0, 640, 480};
  struct Case {
    const char* name;
    int32_t sx, sy, sw, sh, x, y, ax, ay, scaleX, scaleY;
    // The rectangles white and blue are where each colour is expected on the first frame; kNone
    // means that colour shows nowhere.
    PixelRect white, blue;  // what the first frame shows (white in front)
  } cases[] = {
      {"source past the picture", 700, 500, 400, 400, 0, 0, 0, 0, 1000, 1000, kNone,
       {0, 0, 320, 320}},
      {"huge source size", 0, 0, 2000000000, 2000000000, 0, 0, 0, 0, 1000, 1000,
       {0, 0, 160, 160}, kAll},
      {"far away", 0, 0, -1, -1, 2000000000, -2000000000, 0, 0, 1000, 1000, kNone, kNone},
      // A size of -1 makes a colour layer of one pixel.
      {"huge anchor", 0, 0, -1, -1, 0, 0, 2000000000, 2000000000, 1000, 1000, kNone,
       {0, 0, 1, 1}},
      {"huge scale", 0, 0, -1, -1, 400, 300, 100, 100, 32767, 32767, kAll, kNone},
      {"tiny scale", 0, 0, -1, -1, 400, 300, 100, 100, 1, 1, kNone, {320, 240, 321, 241}},
      {"negative scale", 0, 0, -1, -1, 400, 300, 100, 100, -500, 700, kNone,
       {320, 240, 321, 241}},
      {"huge everything", 0, 0, 2000000000, 2000000000, 2000000000, 2000000000, -2000000000,
       -2000000000, 32767, 32767, kNone, kNone},
  };
  auto in = [](const PixelRect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  };
  // The first pixel that differs from the picture expect(x, y) gives.
  auto firstWrong = [](const SceneHarness& h, const auto& expect) -> std::string {
    // Scans row by row and describes the first mismatch. An empty string means every pixel
    // matched, so EXPECT_EQ prints where it first failed.
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 640; ++x) {
        const uint16_t want = expect(x, y);
        if (h.At(x, y) != want) {
          return testing::PrintToString(h.At(x, y)) + " at " + std::to_string(x) + "," +
                 std::to_string(y) + " instead of " + testing::PrintToString(want);
        }
      }
    }
    return "";
  };
  for (const auto& c : cases) {
    // Every case runs once with smoothScaling off and once with it on.
    for (bool smooth : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (smooth ? ", smooth" : ""));
      SceneHarness h;
      h.scene.smoothScaling = smooth;
      // An alpha of 255 gives the picture an alpha plane.
      h.Solid(10, 200, 200, 0xFFFF, 255);
      Layer* l = CreateImageLayer(h.scene, 3, 10, c.sx, c.sy, c.sw, c.sh, c.x, c.y, c.ax, c.ay, 1);
      SetLayerScale(*l, c.scaleX, c.scaleY);
      // The blue layer takes the image's position and source size as its own geometry. At priority
      // 2 it stays behind the white layer at priority 1.
      CreateColorLayer(h.scene, 4, c.x, c.y, c.sw, c.sh, 0x0000FF, 2);
      // Forces a full-screen compose so that every pixel is checked, not only the areas that the
      // layers marked.
      RequestRedraw(h.scene.dirty, 0, 0, 800, 600);
      h.Frame(0);
      const auto shown = [&](int32_t x, int32_t y) -> uint16_t {
        return in(c.white, x, y) ? 0xFFFF : in(c.blue, x, y) ? 0x001F : 0;
      };
      EXPECT_EQ(firstWrong(h, shown), "") << "first frame";
      // Moved: white only where the layer now is, the blue unchanged.
      SetLayerPosition(*l, 0, 0);
      h.Frame(16);
      const auto moved = [&](int32_t x, int32_t y) -> uint16_t {
        // The clipped area after the move is not predicted here. A white pixel is accepted only
        // inside l->area; every other pixel must be blue or black.
        if (h.At(x, y) == 0xFFFF && in(l->area, x, y)) return 0xFFFF;
        return in(c.blue, x, y) ? 0x001F : 0;
      };
      EXPECT_EQ(firstWrong(h, moved), "") << "after the move";
      FreeAllLayers(h.scene);
      h.Frame(32);
      const auto black = [](int32_t, int32_t) -> uint16_t { return 0; };
      // A frame after FreeAllLayers must be black everywhere, which shows that each layer's last
      // area was redrawn.
      EXPECT_EQ(firstWrong(h, black), "") << "after freeing";
    }
  }
}

}  // namespace
