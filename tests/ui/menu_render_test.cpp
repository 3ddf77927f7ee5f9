// The open menu as the reader sees it, checked against renders that were
// looked at: the root over a game picture, and the load list with the
// thumbnail of the highlighted save. The status line's figures are fixed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "menu_harness.h"
#include "player/core/input.h"
#include "player/persist/save_file.h"
#include "player/platform/emulated_platform.h"

namespace {

using namespace menu_id;

// A picture under the menu: diagonal colour bands.
void PaintPanel(MenuHarness& h) {
  FrameBufferInfo info;
  ASSERT_TRUE(h.platform.QueryFrameBuffer(&info));
  auto* pixels = reinterpret_cast<uint16_t*>(info.address);
  for (int32_t y = 0; y < info.height; ++y) {
    for (int32_t x = 0; x < info.width; ++x) {
      const int32_t band = ((x + y) / 40) % 4;
      static constexpr uint16_t kBands[4] = {0x2945, 0x4A69, 0x31A6, 0x528A};
      pixels[y * info.width + x] = kBands[band];
    }
  }
}

// Writes the picture where VELVIN_UI_RENDERS names a folder, to look at.
uint64_t Shot(MenuHarness& h, const char* name) {
  const std::vector<uint16_t> picture = h.platform.UprightPicture();
  if (const char* folder = std::getenv("VELVIN_UI_RENDERS")) {
    WriteRgb565Png(std::string(folder) + "/" + name + ".png", picture.data(), 640, 480);
  }
  return PictureHash(picture);
}

void WriteThumbnailSave(const std::string& folder) {
  SaveImage image;
  std::snprintf(image.time, sizeof image.time, "%s", "2026-03-06 21:47:10");
  std::snprintf(image.heading, sizeof image.heading, "%s", "Prologue");
  std::vector<uint16_t> pixels(128 * 96);
  for (int32_t y = 0; y < 96; ++y) {
    for (int32_t x = 0; x < 128; ++x) {
      const uint16_t r = static_cast<uint16_t>(x * 31 / 127), b = static_cast<uint16_t>(y * 31 / 95);
      pixels[y * 128 + x] = static_cast<uint16_t>(r << 11 | 0x0200 | b);
    }
  }
  std::string why;
  ASSERT_TRUE(WriteSaveFile(folder + SaveFileName(0), image,
                            EncodeThumbnail(pixels.data(), 128, 96), &why));
}

TEST(MenuRender, RootAndTheLoadListWithAThumbnail) {
  MenuHarness h;
  WriteThumbnailSave(h.home.saveFolder());
  RefreshSaveItems(*h.menu, h.home.saveFolder());
  PaintPanel(h);
  const std::vector<uint16_t> before = h.platform.UprightPicture();
  ASSERT_TRUE(h.Open());
  h.menu->MoveDown();  // "ﾛｰﾄﾞ"
  const uint64_t root = Shot(h, "menu-root");

  ASSERT_TRUE(h.menu->EnterSubmenu());
  h.menu->MoveDown();  // the first save, with its thumbnail beside the panel
  const uint64_t load = Shot(h, "menu-load-thumbnail");
  EXPECT_EQ(h.platform.UprightPicture()[5 * 640 + 600] >> 11, 88 * 31 / 127)
      << "the thumbnail's right part sits at the screen's right edge";
  // The pen off the item (on the panel's margin): the picture under the
  // thumbnail is back.
  InputState pen;
  pen.tap = pen.stylusHeld = 1;
  pen.stylusX = 5;
  pen.stylusY = 40;
  int32_t command = 0;
  h.menu->Step(pen, &command);
  EXPECT_EQ(h.menu->selected(), -1);
  EXPECT_EQ(h.platform.UprightPicture()[5 * 640 + 600], before[5 * 640 + 600]);

  h.menu->Close();
  const std::vector<uint16_t> after = h.platform.UprightPicture();
  int32_t differing = 0;
  for (size_t i = 0; i < after.size(); ++i) differing += after[i] != before[i];
  EXPECT_EQ(differing, 0) << "closing puts the picture back";

  // Closed while the thumbnail shows, too.
  ASSERT_TRUE(h.Open());
  h.menu->MoveDown();
  ASSERT_TRUE(h.menu->EnterSubmenu());
  h.menu->MoveDown();
  h.menu->Close();
  differing = 0;
  const std::vector<uint16_t> again = h.platform.UprightPicture();
  for (size_t i = 0; i < again.size(); ++i) differing += again[i] != before[i];
  EXPECT_EQ(differing, 0);

  // Renders opened and looked at (VELVIN_UI_RENDERS=folder writes them).
  EXPECT_EQ(root, 14958622810187797201ull);
  EXPECT_EQ(load, 17357386540655750765ull);
}

}  // namespace
