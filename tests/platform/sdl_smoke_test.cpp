// The desktop backend in a real window. Needs an X display: scripts/test
// provides a virtual one when none is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "player/platform/sdl/sdl_platform.h"
#include "player/core/presenter.h"

namespace {

// Four solid quadrants, so that scaling filters cannot blur the samples.
uint16_t Quadrant(int32_t x, int32_t y) {
  static constexpr uint16_t kColours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  return kColours[(y >= 240 ? 2 : 0) + (x >= 320 ? 1 : 0)];
}

uint32_t Argb(uint16_t rgb565) {
  const uint32_t r = (rgb565 >> 11) & 31, g = (rgb565 >> 5) & 63, b = rgb565 & 31;
  return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// The renderer widens 5 and 6 bits to 8 in its own way; a channel may differ
// by a few steps from ours.
bool SameColour(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int ca = static_cast<int>(a >> shift & 0xFF), cb = static_cast<int>(b >> shift & 0xFF);
    if (std::abs(ca - cb) > 8) return false;
  }
  return true;
}

TEST(SdlSmoke, WindowShowsAPresentedFrameUpright) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  for (bool portrait : {false, true}) {
    SCOPED_TRACE(portrait ? "portrait panel" : "landscape panel");
    PlatformOptions options;
    options.home = "/nonexistent/";
    options.scale = 1;
    options.portrait = portrait;
    SdlPlatform platform(options);
    std::string error;
    ASSERT_TRUE(platform.Initialise(&error)) << error;
    ASSERT_TRUE(platform.CreateMainWindow("velvin smoke test"));
    ASSERT_TRUE(platform.OpenDisplay());
    FrameBufferInfo info;
    ASSERT_TRUE(platform.QueryFrameBuffer(&info));
    EXPECT_EQ(info.width, portrait ? 480 : 640);
    Presenter presenter;
    ASSERT_TRUE(ReadDisplayProperties(info, &presenter.display));
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 640; ++x) presenter.backBuffer[y * 640 + x] = Quadrant(x, y);
    }
    PresentWhole(presenter);
    platform.FrameDone();
    EXPECT_EQ(platform.FramesDone(), 1u);

    std::vector<uint32_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(platform.ReadBackWindow(&shown, &width, &height));
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    for (auto [x, y] : {std::pair{160, 120}, {480, 120}, {160, 360}, {480, 360}}) {
      SCOPED_TRACE(::testing::Message() << x << "," << y);
      EXPECT_TRUE(SameColour(shown[y * 640 + x], Argb(Quadrant(x, y))))
          << std::hex << shown[y * 640 + x] << " shown, " << Argb(Quadrant(x, y)) << " drawn";
    }
    platform.CloseDisplay();
    platform.DestroyMainWindow();
  }
}

}  // namespace
