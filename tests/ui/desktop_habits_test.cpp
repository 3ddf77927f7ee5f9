// The desktop habits: the right and middle buttons, the wheel, Ctrl, F11, Alt+Enter and
// F12, through input scripts on the headless backend and as real X events
// sent to a real SDL window (needs an X display: xvfb-run -a).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/x_test_input.h"
#include "tests/core/test_engine.h"
#include "menu_harness.h"
#include "player/core/input.h"
#include "player/platform/input_script.h"
#include "player/platform/key_codes.h"
#include "player/platform/sdl/sdl_platform.h"
#include "player/game/running_game.h"
#include "player/persist/file_persistence.h"
#include "core/inert_hooks.h"

// Last: Xlib's macros (None, Bool, Status...) must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;

struct Seen {
  PlatformEventType type;
  int32_t key;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << static_cast<int>(s.type) << ":" << std::hex << s.key << std::dec;
}

std::vector<Seen> Drain(Platform& platform) {
  std::vector<Seen> seen;
  PlatformEvent e;
  while (platform.PollEvent(&e)) seen.push_back({e.type, e.key});
  return seen;
}

constexpr auto kDown = PlatformEventType::kKeyDown;
constexpr auto kUp = PlatformEventType::kKeyUp;
constexpr auto kCommand = PlatformEventType::kCommand;

TEST(DesktopHabits, InputScriptsNameThemAndTheyArriveAsHandheldKeys) {
  TempHome home;
  fs::create_directories(home.path() + "screenshots");
  std::ofstream(home.path() + "screenshots/screenshot-0001.png") << "kept";
  PlatformOptions options = OptionsFor(home.path());
  options.inputScriptText =
      "0 press RBUTTON\n0 release RBUTTON\n"
      "0 press MBUTTON\n0 release MBUTTON\n"
      "0 wheel up\n0 wheel down\n"
      "0 press CTRL\n0 release ctrl\n"
      "0 press F11\n0 release F11\n"
      "0 press ALT+ENTER\n0 press F11\n"
      "0 press F12\n0 release F12\n0 press F12\n";
  HeadlessPlatform platform(options);
  std::string error;
  ASSERT_TRUE(platform.LoadInputScript(&error)) << error;
  ASSERT_TRUE(platform.OpenDisplay());
  const std::vector<Seen> expected = {
      {kDown, kKeyCodeButtonA}, {kUp, kKeyCodeButtonA}, {kDown, kKeyCodeButtonB},
      {kUp, kKeyCodeButtonB},   {kDown, kKeyCodeUp},
      {kUp, kKeyCodeUp},        {kDown, kKeyCodeDown},  {kUp, kKeyCodeDown},
      {kCommand, kCommandMarkPage}, {kDown, kKeyCodeLeft},    {kUp, kKeyCodeLeft},
  };
  EXPECT_EQ(Drain(platform), expected);
  EXPECT_TRUE(platform.Fullscreen()) << "switched three times";
  // Two screenshots, numbered past the file that was there, which is kept.
  EXPECT_EQ(platform.ScreenshotsWritten(),
            (std::vector<std::string>{home.path() + "screenshots/screenshot-0002.png",
                                      home.path() + "screenshots/screenshot-0003.png"}));
  std::ifstream kept(home.path() + "screenshots/screenshot-0001.png");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "kept");

  std::vector<ScriptedEvent> events;
  EXPECT_FALSE(ParseInputScript("1 wheel sideways\n", &events, &error));
  EXPECT_FALSE(ParseInputScript("1 press F13\n", &events, &error));
}

// Ctrl held is the skip key held: the left count stays from frame to frame
// until Ctrl is let go.
TEST(DesktopHabits, HeldCtrlSkipsUntilReleased) {
  TempHome home;
  PlatformOptions options = OptionsFor(home.path());
  options.inputScriptText = "0 press CTRL\n3 release CTRL\n";
  TestEngine t(EngineParts{}, options);
  HeadlessPlatform& platform = t.platform;
  Engine& engine = t.engine;
  std::string error;
  ASSERT_TRUE(platform.LoadInputScript(&error));
  ASSERT_TRUE(platform.OpenDisplay());
  std::vector<bool> skipping;
  for (int frame = 0; frame < 5; ++frame) {
    PlatformEvent e;
    while (platform.PollEvent(&e)) engine.HandleEvent(e);
    LatchInput(engine);
    skipping.push_back(SkipRequested(engine));
    ClearFrameInput(engine);
    platform.FrameDone();
  }
  EXPECT_EQ(skipping, (std::vector<bool>{true, true, true, false, false}));
}

// --- A real window ---------------------------------------------------------------


// Events the window turned into: at least until `done` holds (ten seconds at
// most, for a test that is failing anyway), then until the window has been
// quiet for a while. A busy machine hands X events on late; only the wait
// grows then, never what the test takes in.
using Done = std::function<bool(const std::vector<Seen>&)>;
std::vector<Seen> Collect(SdlPlatform& platform, const Done& done = nullptr) {
  constexpr auto kQuiet = std::chrono::milliseconds(300);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<Seen> seen;
  auto last = std::chrono::steady_clock::now();
  for (;;) {
    PlatformEvent e;
    if (platform.PollEvent(&e)) {
      if (e.type == PlatformEventType::kKeyDown || e.type == PlatformEventType::kKeyUp) {
        seen.push_back({e.type, e.key});
      }
      last = std::chrono::steady_clock::now();
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    const bool waited = !done || done(seen) || now > deadline;
    if (waited && now - last >= kQuiet) return seen;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

Done Count(size_t n) {
  return [n](const std::vector<Seen>& seen) { return seen.size() >= n; };
}

TEST(DesktopHabits, ARealWindowTurnsTheMouseAndKeysIntoHandheldKeys) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  XTestInput x;
  if (!x.ok()) GTEST_SKIP() << "the X server has no test extension";
  TempHome home;
  PlatformOptions options = OptionsFor(home.path());
  options.scale = 1;
  SdlPlatform platform(options);
  std::string error;
  ASSERT_TRUE(platform.Initialise(&error)) << error;
  ASSERT_TRUE(platform.CreateMainWindow("velvin desktop habits"));
  ASSERT_TRUE(platform.OpenDisplay());
  platform.FrameDone();
  x.PointAtCentre();
  Collect(platform);  // the window's own start-up events

  x.Button(3, true);
  x.Button(3, false);
  EXPECT_EQ(Collect(platform, Count(2)), (std::vector<Seen>{{kDown, kKeyCodeButtonA}, {kUp, kKeyCodeButtonA}}));
  x.Button(2, true);  // middle: the menu key
  x.Button(2, false);
  EXPECT_EQ(Collect(platform, Count(2)), (std::vector<Seen>{{kDown, kKeyCodeButtonB}, {kUp, kKeyCodeButtonB}}));
  x.Button(4, true);  // wheel up
  x.Button(4, false);
  x.Button(5, true);  // wheel down
  x.Button(5, false);
  EXPECT_EQ(Collect(platform, Count(4)), (std::vector<Seen>{{kDown, kKeyCodeUp},
                                                  {kUp, kKeyCodeUp},
                                                  {kDown, kKeyCodeDown},
                                                  {kUp, kKeyCodeDown}}));
  x.Key(XK_Control_L, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // long enough to repeat
  x.Key(XK_Control_L, false);
  EXPECT_EQ(Collect(platform, Count(2)), (std::vector<Seen>{{kDown, kKeyCodeLeft}, {kUp, kKeyCodeLeft}}));

  const bool windowed = !platform.Fullscreen();
  x.Key(XK_F11, true);
  x.Key(XK_F11, false);
  Collect(platform, [&](const std::vector<Seen>&) { return platform.Fullscreen() == windowed; });
  EXPECT_EQ(platform.Fullscreen(), windowed);
  x.Key(XK_Alt_L, true);
  x.Key(XK_Return, true);
  x.Key(XK_Return, false);
  x.Key(XK_Alt_L, false);
  const std::vector<Seen> altEnter =
      Collect(platform, [&](const std::vector<Seen>&) { return platform.Fullscreen() != windowed; });
  EXPECT_EQ(platform.Fullscreen(), !windowed);
  for (const Seen& s : altEnter) {
    EXPECT_NE(s, (Seen{kDown, kKeyCodeButtonC})) << "Alt+Enter is no confirm press";
  }

  x.Key(XK_F12, true);
  x.Key(XK_F12, false);
  Collect(platform, [&](const std::vector<Seen>&) {
    return fs::exists(home.path() + "screenshots/screenshot-0001.png");
  });
  EXPECT_TRUE(fs::exists(home.path() + "screenshots/screenshot-0001.png"));
  platform.CloseDisplay();
  platform.DestroyMainWindow();
}

}  // namespace
