// Pictures pasted onto the background: the rectangle converted to target
// pixels, and nothing drawn unless the background has no alpha and the
// source has it.
#include <gtest/gtest.h>

#include <string>

#include "tests/script/scene_fixture.h"

namespace {

// Built once, on first call, and shared by every case; each picture is stored as 16 x 16 pixels
// under a virtual size of 20 x 20, with black backgrounds and white sources, and only bg\alpha and
// ev\stamp carry alpha.
const std::string& Pack() {
  static const std::string path = MakeTestPicturePack(
      "paste_pictures", {
                            {"bg\\plain", 20, 20, 0, 0, 0, 0},
                            {"bg\\alpha", 20, 20, 0, 0, 0, 0, true},
                            {"ev\\stamp", 20, 20, 0, 255, 255, 255, true},
                            {"ev\\flat", 20, 20, 0, 255, 255, 255},
                        });
  return path;
}

// Only the first case has both conditions: bg\alpha fails the plain-background rule and ev\flat
// the alpha-source rule.
TEST(OverlayPaste, CopiesTheRectangleOnlyFromAnAlphaSourceOntoAPlainBackground) {
  struct Case {
    const char* background;
    const char* source;
    bool pasted;
  } const cases[] = {
      {"bg\\plain", "ev\\stamp", true},
      {"bg\\plain", "ev\\flat", false},
      {"bg\\alpha", "ev\\stamp", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.background << " + " << c.source);
    SceneHarness h(Pack());
    // Destination (5, 5), source (0, 0) to (10, 10): target (4, 4), 8 x 8.
    h.Add("t", std::string("Background ") + c.background + "\nOverlaySource " + c.source +
                   "\nOverlaySetup 5 5 0 0\nOverlayPaste 10 10\nLabel hold\nWait 0 0\nGoto hold\n");
    ASSERT_TRUE(h.Start("t"));
    h.FrameAt(1000);
    const Image* bg = h.scene.images.Get(kSlotBackground);
    ASSERT_NE(bg, nullptr);
    // 16 stored pixels over 20 virtual ones is 0.8 a pixel, so destination 5 becomes 4 and the
    // 10-wide source becomes 8, covering target pixels 4 to 11.
    ASSERT_EQ(bg->width, 16u);
    auto at = [&](uint32_t x, uint32_t y) { return bg->pixels[y * bg->width + x]; };
    // Both corners of the pasted square read as white only when pasted; the pixels just outside
    // it, at 3 and 12, keep the black background in every case.
    EXPECT_EQ(at(4, 4) > 0xF000, c.pasted);
    EXPECT_EQ(at(11, 11) > 0xF000, c.pasted);
    EXPECT_LT(at(3, 3), 0x1000);
    EXPECT_LT(at(12, 12), 0x1000);
    // The recorded width stays in source units (10) and is set even when nothing is drawn.
    EXPECT_EQ(h.commands.overlay.width, 10);
  }
}

}  // namespace
