/*
 * Checks the image slot functions and the pixel operations on small hand-built pictures: slot
 * sizing and error flags, tint and darken, alpha overlay with clipping, screen capture with a row
 * stride, and box-averaged thumbnails whose 16-bit BMP bytes are read back with the little-endian
 * helpers.
 */
#include "player/imaging/image_ops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "player/imaging/image_slots.h"
#include "player/imaging/pixel_ops.h"

namespace {

// The top byte is widened to uint32_t before its shift, since an int shifted left by 24 overflows
// once that byte is 128 or more.
uint32_t Le32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
}
uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The pixel size is the requested size times 640/800, and the virtual size is derived back from
// it: 801 x 601 gives 640 x 480 and stores 800 x 600. A 1 x 1 request becomes 0 x 0, returns 0 and
// leaves an empty picture in the slot, while slots outside 0..255 set kImageSlotErrorFlag and
// leave nothing.
TEST(ImageSlots, CreateImageSlotSizesAndErrors) {
  struct Case {
    int32_t slot, vw, vh;
    bool alpha;
    int result;
    uint32_t w, h;
    int32_t virtualW, virtualH, format;
    uint32_t error;
  } cases[] = {
      {3, 800, 600, false, 1, 640, 480, 800, 600, kImageRgb565, 0},
      {4, 801, 601, true, 1, 640, 480, 800, 600, kImageRgb565Alpha, 0},
      {5, 10, 10, false, 1, 8, 8, 10, 10, kImageRgb565, 0},
      {6, 1, 1, false, 0, 0, 0, 0, 0, kImageEmpty, 0},  // converts to 0 x 0
      {256, 100, 100, false, 0, 0, 0, 0, 0, kImageEmpty, kImageSlotErrorFlag},
      {-1, 100, 100, false, 0, 0, 0, 0, 0, kImageEmpty, kImageSlotErrorFlag},
  };
  for (const auto& c : cases) {
    ImageSlots slots;
    uint32_t flags = 0;
    EXPECT_EQ(CreateImageSlot(slots, c.slot, c.vw, c.vh, c.alpha, flags), c.result) << c.slot;
    EXPECT_EQ(flags, c.error) << c.slot;
    Image* img = slots.Get(c.slot);
    if (c.error) {
      EXPECT_EQ(img, nullptr);
      continue;
    }
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, c.w);
    EXPECT_EQ(img->height, c.h);
    EXPECT_EQ(img->format, c.format);
    if (c.result) {
      EXPECT_EQ(img->virtualWidth, c.virtualW);
      EXPECT_EQ(img->virtualHeight, c.virtualH);
      EXPECT_EQ(img->alpha != nullptr, c.alpha);
      EXPECT_EQ(img->pixels[c.w * c.h - 1], 0);
    }
  }
}

TEST(ImageSlots, ReusingAndFreeingSlots) {
  ImageSlots slots;
  uint32_t flags = 0;
  CreateImageSlot(slots, 7, 100, 100, false, flags);
  CreateImageSlot(slots, 7, 200, 100, true, flags);  // replaces the old picture
  ASSERT_NE(slots.Get(7), nullptr);
  // 200 virtual columns give 200 * 640 / 800 = 160 pixels, so this width shows the second call
  // replaced the first picture's 80.
  EXPECT_EQ(slots.Get(7)->width, 160u);
  FreeImageSlot(slots, 7);
  FreeImageSlot(slots, 7);    // an empty slot stays empty
  FreeImageSlot(slots, 999);  // out of range: nothing
  EXPECT_EQ(slots.Get(7), nullptr);
  CreateImageSlot(slots, 0, 8, 8, false, flags);
  CreateImageSlot(slots, 255, 8, 8, false, flags);
  FreeAllImageSlots(slots);
  EXPECT_EQ(slots.Get(0), nullptr);
  EXPECT_EQ(slots.Get(255), nullptr);
  EXPECT_EQ(flags, 0u);
}

// The tint holds one percentage per byte, red in the low byte, then green, then blue, so 0x5D564B
// is red 75, green 86 and blue 93; a result stays at its field's maximum, as full red under 122%
// shows. Darken scales each field by arg / 256, so 128 turns 31 into 15 and 63 into 31.
TEST(ImageOps, TintAndDarken) {
  struct Case {
    const char* name;
    bool darken;
    uint32_t arg;
    uint16_t in, out;
  } cases[] = {
      {"tint 122% keeps full red at full", false, 0x64647A, 0xF800, 0xF800},
      {"tint 122% raises mid red", false, 0x64647A, PackWide(96, 0, 0),
       PackWide(96 * 122 / 100, 0, 0)},
      {"tint 75/86/93 on white", false, 0x5D564B, 0xFFFF,
       PackWide(248 * 75 / 100, 252 * 86 / 100, 248 * 93 / 100)},
      {"tint 100% keeps", false, 0x646464, 0x1234, 0x1234},
      {"darken 128 halves each field", true, 128, 0xFFFF, (15 << 11) | (31 << 5) | 15},
      {"darken 256 keeps", true, 256, 0xABCD, 0xABCD},
      {"darken 0 blacks", true, 0, 0xABCD, 0},
  };
  for (const auto& c : cases) {
    Image img;
    ASSERT_TRUE(img.Allocate(2, 1, kImageRgb565));
    img.pixels[0] = img.pixels[1] = c.in;
    if (c.darken) {
      DarkenImage(img, static_cast<int32_t>(c.arg));
    } else {
      TintImage(img, c.arg);
    }
    // Reading the second pixel checks that the operation covers the whole picture and not only its
    // first pixel.
    EXPECT_EQ(img.pixels[1], c.out) << c.name;
  }
}

TEST(ImageOps, OverlayBlendsWithSourceAlphaAndClips) {
  Image dst, src;
  ASSERT_TRUE(dst.Allocate(4, 1, kImageRgb565));
  ASSERT_TRUE(src.Allocate(4, 1, kImageRgb565Alpha));
  const uint8_t alphas[] = {0, 255, 128, 64};
  for (int i = 0; i < 4; ++i) {
    dst.pixels[i] = 0x0000;
    src.pixels[i] = 0xFFFF;
    src.alpha[i] = alphas[i];
  }
  // Asks for more than either picture holds; only 3 columns fit at x = 1.
  OverlayImage(dst, src, 1, 0, 0, 0, 10, 10);
  // Source column 0 lands on destination column 1, so the alpha-64 source column falls outside.
  // The blend weights by alpha / 256, giving 248 * 128 / 256 = 124 for the alpha-128 pixel.
  EXPECT_EQ(dst.pixels[0], 0x0000);
  EXPECT_EQ(dst.pixels[1], 0x0000);  // alpha 0
  EXPECT_EQ(dst.pixels[2], 0xFFFF);  // alpha 255
  EXPECT_EQ(dst.pixels[3], PackWide(248 * 128 / 256, 252 * 128 / 256, 248 * 128 / 256));

  // Wrong formats: nothing happens.
  Image wrong;
  ASSERT_TRUE(wrong.Allocate(4, 1, kImageRgb565));
  wrong.pixels[0] = 0xFFFF;
  OverlayImage(dst, wrong, 0, 0, 0, 0, 1, 1);
  EXPECT_EQ(dst.pixels[0], 0x0000);
}

TEST(ImageOps, CaptureScreenCopiesTheBackBuffer) {
  std::vector<uint16_t> back(32 * 8);
  for (size_t i = 0; i < back.size(); ++i) back[i] = static_cast<uint16_t>(i);
  Image img;
  // The view is the buffer, a row stride of 32, width 20 and height 8; row 1 of the copy starts at
  // back[32], whose value is 32, and the virtual width is 20 * 800 / 640 = 25.
  ASSERT_TRUE(CaptureScreen(img, {back.data(), 32, 20, 8}));  // stride wider than the width
  EXPECT_EQ(img.format, kImageRgb565);
  EXPECT_EQ(img.width, 20u);
  EXPECT_EQ(img.pixels[20], 32);  // first pixel of row 1
  EXPECT_EQ(img.virtualWidth, 25);
}

TEST(ImageOps, ThumbnailAveragesBoxes) {
  // 640 x 480 in 4 x 4 boxes of alternating black and white columns: each
  // box averages to mid grey; one box is all red.
  std::vector<uint16_t> screen(640 * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) screen[y * 640 + x] = (x & 1) ? 0xFFFF : 0x0000;
  }
  for (int y = 4; y < 8; ++y) {
    for (int x = 8; x < 12; ++x) screen[y * 640 + x] = 0xF800;
  }
  size_t size = 0;
  // Each thumbnail pixel averages a 640 / 160 = 4 by 4 box: two black and two white columns give
  // (0 + 248) / 2 = 124 for red and blue and 126 for green. The red block at x 8..11, y 4..7
  // becomes thumbnail pixel (2, 1).
  auto bmp = MakeThumbnail(screen.data(), 640, 480, 160, 120, &size);
  ASSERT_NE(bmp, nullptr);
  // A 54-byte header, 14 file bytes plus a 40-byte info header, comes before 160 * 120 pixels of
  // two bytes each, at 16 bits per pixel with no compression.
  ASSERT_EQ(size, 54u + 160 * 120 * 2);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(Le32(&bmp[2]), size);
  EXPECT_EQ(Le32(&bmp[10]), 54u);
  EXPECT_EQ(Le32(&bmp[14]), 40u);
  EXPECT_EQ(Le32(&bmp[18]), 160u);
  EXPECT_EQ(Le32(&bmp[22]), 120u);
  EXPECT_EQ(Le16(&bmp[26]), 1);
  EXPECT_EQ(Le16(&bmp[28]), 16);
  EXPECT_EQ(Le32(&bmp[30]), 0u);
  // Rows are stored bottom-up, so row y lies at stored row 119 - y.
  auto pixel = [&](int x, int y) { return Le16(&bmp[54 + ((119 - y) * 160 + x) * 2]); };
  EXPECT_EQ(pixel(0, 0), PackWide(124, 126, 124));
  EXPECT_EQ(pixel(2, 1), 0xF800);
  EXPECT_EQ(pixel(159, 119), PackWide(124, 126, 124));

  // A thumbnail larger than its source leaves boxes without pixels black.
  auto up = MakeThumbnail(screen.data(), 2, 1, 3, 1, &size);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(Le16(&up[54]), 0);
  // A zero width gives no thumbnail and resets size to 0.
  EXPECT_EQ(MakeThumbnail(screen.data(), 640, 480, 0, 120, &size), nullptr);
  EXPECT_EQ(size, 0u);
}

}  // namespace
