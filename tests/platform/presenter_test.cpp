/*
 * Checks the presenter, which copies the 640 × 480 RGB565 backBuffer onto a panel described by a
 * FrameBufferInfo. ReadDisplayProperties turns the panel into a 480 × 640 view with its own steps.
 * PresentWhole copies the whole picture, optionally shifted, and Present copies chosen rectangles
 * through that view. Each test fills an in-memory Panel with kUntouched, presents a pattern, and
 * checks every picture pixel through ShowsAt on landscape, portrait, padded and bottom-up panels.
 */
#include "player/core/presenter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Every panel pixel starts with this value, so any pixel the presenter did not write still reads
// 0xDEAD.
constexpr uint16_t kUntouched = 0xDEAD;

// A panel in memory: pixels of 16 bits, rows of `pitch` bytes, possibly
// stored bottom-up (negative yStride) and with padding at the end of rows.
struct Panel {
  int32_t width, height, pitch;
  bool bottomUp;
  std::vector<uint8_t> bytes;

  Panel(int32_t w, int32_t h, int32_t rowBytes, bool upsideDown)
      : width(w),
        height(h),
        pitch(rowBytes),
        bottomUp(upsideDown),
        bytes(static_cast<size_t>(rowBytes) * h) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::memcpy(&bytes[i], &kUntouched, 2);
  }
  FrameBufferInfo Info() {
    FrameBufferInfo info;
    info.pixelFormat = kPixelFormatRgb565;
    info.bitsPerPixel = 16;
    info.width = width;
    info.height = height;
    info.xStride = 2;
    // For a bottom-up panel the address points at the last row in memory and the row stride is
    // negative, so rows run back towards bytes.data().
    info.yStride = bottomUp ? -pitch : pitch;
    info.address =
        bottomUp ? bytes.data() + static_cast<size_t>(pitch) * (height - 1) : bytes.data();
    return info;
  }
  // The panel pixel that shows picture pixel (x, y): upright on a landscape
  // panel, a quarter turn (top edge along the left) on a portrait one.
  uint16_t ShowsAt(int32_t x, int32_t y) const {
    int32_t col = x, row = y;
    if (height > width) {
      col = y;
      // On a portrait panel, picture column x runs up from the bottom row. For example, picture
      // (0, 0) lands at column 0, row 639, and (639, 0) at column 0, row 0.
      row = 639 - x;
    }
    if (bottomUp) row = height - 1 - row;
    uint16_t v;
    // Rows are stepped by pitch rather than width × 2, so padding at the end of a row is never
    // read as a pixel.
    std::memcpy(&v, &bytes[static_cast<size_t>(row) * pitch + col * 2], 2);
    return v;
  }
};

uint16_t Pattern(int32_t x, int32_t y) {
  // The value depends on both coordinates with different weights, so a pixel taken from the wrong
  // place or with x and y swapped mostly reads differently.
  return static_cast<uint16_t>(x * 97 + y * 31 + 1);
}

void FillPattern(Presenter& p) {
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) p.backBuffer[y * 640 + x] = Pattern(x, y);
  }
}

TEST(ReadDisplayProperties, KeepsPortraitPanelsAndTurnsLandscapeOnes) {
  static uint8_t frame[1280 * 480];
  const struct {
    const char* name;
    FrameBufferInfo panel;
    bool ok;
    DisplayProperties view;
  } cases[] = {
      {"portrait 480 x 640",
       {kPixelFormatRgb565, 16, frame, 2, 960, 480, 640},
       true,
       {480, 640, 2, 960, 16, kPixelFormatRgb565, frame}},
      {"landscape 640 x 480: address at the last column",
       {kPixelFormatRgb565, 16, frame, 2, 1280, 640, 480},
       true,
       {480, 640, 1280, -2, 16, kPixelFormatRgb565, frame + 2 * 639}},
      {"not 16 bits a pixel", {kPixelFormatRgb565, 32, frame, 4, 1920, 480, 640}, false, {}},
      {"no address", {kPixelFormatRgb565, 16, nullptr, 2, 960, 480, 640}, false, {}},
  };
  // The view is always 480 × 640. A portrait panel is taken as it is. A landscape one is walked
  // turned, starting at its last column (frame + 2 × 639), with xStep one panel row of 1280 bytes
  // and yStep −2. A rejected panel, with 32 bits a pixel or a null address, leaves a view equal to
  // an empty one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayProperties view;
    EXPECT_EQ(ReadDisplayProperties(c.panel, &view), c.ok);
    EXPECT_EQ(view.width, c.view.width);
    EXPECT_EQ(view.height, c.view.height);
    EXPECT_EQ(view.xStep, c.view.xStep);
    EXPECT_EQ(view.yStep, c.view.yStep);
    EXPECT_EQ(view.address, c.view.address);
  }
}

struct PanelCase {
  const char* name;
  int32_t width, height, pitch;
  bool bottomUp;
};

constexpr PanelCase kPanels[] = {
    {"landscape 640 x 480", 640, 480, 1280, false},
    {"portrait 480 x 640 (fixed-step loop)", 480, 640, 960, false},
    {"portrait with padded rows", 480, 640, 1024, false},
    {"landscape stored bottom-up", 640, 480, 1280, true},
};

TEST(Present, WholePictureShowsUprightOnEveryPanel) {
  for (const PanelCase& c : kPanels) {
    SCOPED_TRACE(c.name);
    Panel panel(c.width, c.height, c.pitch, c.bottomUp);
    Presenter p;
    ASSERT_TRUE(ReadDisplayProperties(panel.Info(), &p.display));
    FillPattern(p);
    PresentWhole(p);
    int mismatches = 0;
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 640; ++x) mismatches += panel.ShowsAt(x, y) != Pattern(x, y);
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(Present, RectanglesCopyOnlyTheirPixelsAndAreClipped) {
  // Rectangles are left, top, right, bottom, with right and bottom exclusive. Each is clipped to
  // 640 × 480, and left equal to right copies nothing.
  const PresentRect rects[] = {
      {10, 20, 30, 25},      // inside
      {-50, 470, 5, 600},    // reaches past the left and bottom edges
      {630, -10, 700, 3},    // past the right and top edges
      {100, 100, 100, 200},  // empty
  };
  auto inside = [&](int32_t x, int32_t y) {
    for (const PresentRect& r : rects) {
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    }
    return false;
  };
  for (const PanelCase& c : kPanels) {
    SCOPED_TRACE(c.name);
    Panel panel(c.width, c.height, c.pitch, c.bottomUp);
    Presenter p;
    ASSERT_TRUE(ReadDisplayProperties(panel.Info(), &p.display));
    FillPattern(p);
    Present(p, rects, std::size(rects));
    int mismatches = 0;
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 640; ++x) {
        // Testing inside() on the unclipped rectangles is enough, because the loop itself stays
        // within the picture.
        mismatches += panel.ShowsAt(x, y) != (inside(x, y) ? Pattern(x, y) : kUntouched);
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(Present, ShakeShiftsThePictureAndKeepsTheUncoveredStrip) {
  const struct { int32_t dx, dy; } shakes[] = {{5, -3}, {-7, 4}, {0, 9}, {-640, 0}};
  for (const PanelCase& c : kPanels) {
    for (const auto& s : shakes) {
      SCOPED_TRACE(::testing::Message() << c.name << " shake " << s.dx << "," << s.dy);
      Panel panel(c.width, c.height, c.pitch, c.bottomUp);
      Presenter p;
      ASSERT_TRUE(ReadDisplayProperties(panel.Info(), &p.display));
      FillPattern(p);
      PresentWhole(p, s.dx, s.dy);
      int mismatches = 0;
      for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
          // Screen pixel (x, y) shows picture (x − dx, y − dy). With (5, −3), columns 0–4 and rows
          // 477–479 are uncovered and keep kUntouched; a shift of −640 leaves the whole panel
          // untouched.
          const int32_t sx = x - s.dx, sy = y - s.dy;
          const bool covered = sx >= 0 && sx < 640 && sy >= 0 && sy < 480;
          mismatches += panel.ShowsAt(x, y) != (covered ? Pattern(sx, sy) : kUntouched);
        }
      }
      EXPECT_EQ(mismatches, 0);
    }
  }
}

TEST(Present, APanelSmallerThanThePictureGetsThePartThatFits) {
  // 240 x 320: the picture's columns 320-639 and rows 0-239 land on it; the
  // rest would lie past the end of its memory.
  Panel panel(240, 320, 480, false);
  Presenter p;
  ASSERT_TRUE(ReadDisplayProperties(panel.Info(), &p.display));
  FillPattern(p);
  // The whole picture, a shaken one and a full rectangle must each stay within the 240 × 320
  // panel's memory.
  PresentWhole(p);
  PresentWhole(p, 3, 3);
  const PresentRect all{0, 0, 640, 480};
  Present(p, &all, 1);
  uint16_t corner;
  std::memcpy(&corner, &panel.bytes[0], 2);  // view (0, 0) shows picture (639, 0)
  EXPECT_EQ(corner, Pattern(639, 0));
}

}  // namespace
