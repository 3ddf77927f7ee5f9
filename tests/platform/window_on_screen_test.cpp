// The desktop window as the screen shows it, on an X server of the test's own
// with the size of a common desktop: with a window manager, as on a desktop,
// and without one, as on a bare X server. The window opens at the largest
// scale that fits, and switching to full screen and back shows the whole
// picture each time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "own_x_server.h"
#include "player/platform/sdl/sdl_platform.h"
#include "player/core/presenter.h"

namespace {

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;

// A grey picture with a block of its own colour in each corner: the screen
// shows the whole picture when all four blocks are there, at its corners.
constexpr int kBlock = 24;
constexpr uint16_t kGrey = 0x8410;
struct Corner {
  const char* name;
  uint16_t rgb565;
  uint32_t rgb;
};
constexpr Corner kCorners[4] = {{"top left", 0xF800, 0xFF0000},
                                {"top right", 0x07FF, 0x00FFFF},
                                {"bottom left", 0xF81F, 0xFF00FF},
                                {"bottom right", 0xFFE0, 0xFFFF00}};

uint16_t MarkedPicture(int32_t x, int32_t y) {
  const bool left = x < kBlock, right = x >= 640 - kBlock;
  const bool top = y < kBlock, bottom = y >= 480 - kBlock;
  if (top && left) return kCorners[0].rgb565;
  if (top && right) return kCorners[1].rgb565;
  if (bottom && left) return kCorners[2].rgb565;
  if (bottom && right) return kCorners[3].rgb565;
  return kGrey;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int ca = static_cast<int>(a >> shift & 0xFF), cb = static_cast<int>(b >> shift & 0xFF);
    if (ca - cb > 8 || cb - ca > 8) return false;
  }
  return true;
}

struct Box {
  int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1;  // inclusive
  bool found() const { return right >= 0; }
};

// Where the picture is on the screen: the rectangle from its top-left
// block's outer corner to its bottom-right one's; false unless all four
// blocks show and sit at the corners of one rectangle.
bool FindPicture(const std::vector<uint32_t>& screen, Box* picture, std::string* why) {
  Box corners[4];
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint32_t p = screen[static_cast<size_t>(y) * kScreenWidth + x];
      for (int c = 0; c < 4; ++c) {
        if (!Near(p, kCorners[c].rgb)) continue;
        Box& b = corners[c];
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x);
        b.bottom = std::max(b.bottom, y);
      }
    }
  }
  *why = "";
  for (int c = 0; c < 4; ++c) {
    if (!corners[c].found()) *why += std::string(kCorners[c].name) + " corner not on the screen; ";
  }
  if (!why->empty()) return false;
  *picture = {corners[0].left, corners[0].top, corners[3].right, corners[3].bottom};
  const bool square = corners[2].left == picture->left && corners[1].right == picture->right &&
                      corners[1].top == picture->top && corners[2].bottom == picture->bottom;
  if (!square) *why = "the corners are not those of one rectangle";
  return square;
}

class WindowOnScreen {
 public:
  explicit WindowOnScreen(SdlPlatform& platform) : platform_(platform) {}

  // Lets the window settle (the window manager answers in its own time) until
  // the screen shows the whole picture at the size wanted, or a generous
  // while has passed; returns where it was last seen.
  Box WaitForPicture(const OwnXServer& server, int width, int height, std::string* why) {
    Box picture;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
      PlatformEvent e;
      while (platform_.PollEvent(&e)) {
      }
      platform_.PanelChanged();
      const std::vector<uint32_t> screen = server.Screen();
      if (screen.empty()) {
        *why = "the screen cannot be read";
        continue;
      }
      // The renderer may round a scaled width either way.
      if (FindPicture(screen, &picture, why) &&
          std::abs(picture.right - picture.left + 1 - width) <= 1 &&
          picture.bottom - picture.top + 1 == height) {
        return picture;
      }
    } while (std::chrono::steady_clock::now() < deadline);
    return picture;
  }

 private:
  SdlPlatform& platform_;
};

// With or without a window manager; started in a window or full screen. Each
// case runs alone, with an X server of its own.
struct Desktop {
  bool windowManager;
  bool startFullscreen;
};

void PrintTo(const Desktop& d, std::ostream* out) {
  *out << (d.windowManager ? "with a window manager" : "on a bare X server")
       << (d.startFullscreen ? ", started full screen" : ", started in a window");
}

class WindowOnScreenTest : public ::testing::TestWithParam<Desktop> {};

TEST_P(WindowOnScreenTest, OpensAtTheLargestScaleThatFitsAndSwitchesToFullScreenAndBackWhole) {
  const bool windowManager = GetParam().windowManager;
  const bool startFullscreen = GetParam().startFullscreen;
  OwnXServer server(kScreenWidth, kScreenHeight, windowManager);
  if (!server.ok()) GTEST_SKIP() << server.why();
  ScopedEnvironment display("DISPLAY", server.name());

  PlatformOptions options;
  options.home = "/nonexistent/";
  options.fullscreen = startFullscreen;
  // F11 after the first frame, Alt+Enter after the second.
  options.inputScriptText = "1 press F11\n1 release F11\n2 press ALT+ENTER\n";
  SdlPlatform platform(options);
  std::string error;
  ASSERT_TRUE(platform.Initialise(&error)) << error;
  ASSERT_TRUE(platform.LoadInputScript(&error)) << error;
  ASSERT_TRUE(platform.CreateMainWindow("velvin window test"));
  ASSERT_TRUE(platform.OpenDisplay());
  FrameBufferInfo info;
  ASSERT_TRUE(platform.QueryFrameBuffer(&info));
  Presenter presenter;
  ASSERT_TRUE(ReadDisplayProperties(info, &presenter.display));
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) presenter.backBuffer[y * 640 + x] = MarkedPicture(x, y);
  }
  PresentWhole(presenter);

  // 1280 x 960 and a title bar fit on 1600 x 1000; 1920 x 1440 do not.
  EXPECT_EQ(platform.WindowScale(), 2);
  WindowOnScreen window(platform);
  std::string why;
  Box windowed;
  bool windowSeen = false;
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    if (step > 0) platform.FrameDone();  // the next switch
    const bool full = startFullscreen == (step % 2 == 0);
    if (full) {
      // The picture as high as the screen, 4:3, in the middle.
      const Box seen = window.WaitForPicture(server, 1333, 1000, &why);
      EXPECT_EQ(seen.top, 0) << why;
      EXPECT_EQ(seen.bottom, kScreenHeight - 1) << why;
      EXPECT_NEAR(seen.right - seen.left + 1, 1333, 1) << why;
      EXPECT_NEAR(seen.left, kScreenWidth - 1 - seen.right, 1) << why;
    } else {
      // The whole picture at twice its size, back where it was after
      // full screen.
      const Box seen = window.WaitForPicture(server, 1280, 960, &why);
      EXPECT_EQ(seen.right - seen.left + 1, 1280) << why;
      EXPECT_EQ(seen.bottom - seen.top + 1, 960) << why;
      EXPECT_TRUE(seen.left >= 0 && seen.top >= 0 && seen.right < kScreenWidth &&
                  seen.bottom < kScreenHeight);
      if (windowSeen) {
        EXPECT_EQ(seen.left, windowed.left);
        EXPECT_EQ(seen.top, windowed.top);
      }
      windowed = seen;
      windowSeen = true;
    }
    EXPECT_EQ(platform.Fullscreen(), full);
  }
  platform.CloseDisplay();
  platform.DestroyMainWindow();
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowOnScreenTest,
                         ::testing::Values(Desktop{true, false}, Desktop{true, true},
                                           Desktop{false, false}, Desktop{false, true}),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                           return std::string(info.param.windowManager ? "WindowManager"
                                                                       : "BareServer") +
                                  (info.param.startFullscreen ? "StartedFullScreen"
                                                              : "StartedInAWindow");
                         });

}  // namespace
