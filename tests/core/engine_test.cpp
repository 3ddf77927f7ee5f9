#include "tests/core/test_engine.h"
#include "player/core/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/test_entry.h"
#include "player/game/entry.h"
#include "player/platform/key_codes.h"
#include "player/platform/termination_signal.h"
#include "player/persist/file_persistence.h"
#include "test_support.h"
#include "core/inert_hooks.h"

namespace {

// A headless platform that can refuse its window or display and counts the
// timer period requests.
class ProbePlatform : public HeadlessPlatform {
 public:
  explicit ProbePlatform(const PlatformOptions& options) : HeadlessPlatform(options) {
    std::string error;
    EXPECT_TRUE(LoadInputScript(&error)) << error;
  }
  bool CreateMainWindow(const char* caption) override {
    return !failWindow && HeadlessPlatform::CreateMainWindow(caption);
  }
  bool OpenDisplay() override { return !failDisplay && HeadlessPlatform::OpenDisplay(); }
  void BeginTimerPeriod() override { ++periodsBegun; }
  void EndTimerPeriod() override { ++periodsEnded; }

  bool failWindow = false;
  bool failDisplay = false;
  int periodsBegun = 0;
  int periodsEnded = 0;
};

// Runs the player on a headless platform whose home holds a data folder.
struct PlayerRun {
  HookLog log;
  int32_t code = -1;
  int32_t modeCalls = 0;
  std::vector<std::string> messages;

  PlayerRun(ProbePlatform& platform, std::function<void(Engine&)> prepare, bool tickClock = false,
            bool dataPresent = true) {
    TestEntry entry;
    entry.hooks = [this] { return std::make_unique<CountingHooks>(&log); };
    entry.persistence = [this] { return std::make_unique<CountingPersistence>(&log); };
    entry.findData = [dataPresent](Engine&, std::string* where, std::string*) {
      *where = "data/";
      return dataPresent;
    };
    if (prepare) {
      entry.prepare = [prepare = std::move(prepare)](Engine& e, RunningGame&) { prepare(e); };
    }
    code = RunPlayer(platform, entry, tickClock);
    messages = platform.MessageBoxes();
  }
};

PlatformOptions Options(const TempFolder& home, int64_t frames, const std::string& script = "") {
  PlatformOptions options;
  options.home = home.path();
  options.frameLimit = frames;
  options.inputScriptText = script;
  return options;
}

TEST(Engine, ErrorFlagsEndTheProgramAfterThatFrameWithEverythingWritten) {
  for (uint32_t bit : {kErrorImageSlotRange, kErrorImageLoad}) {
    SCOPED_TRACE(bit);
    TempFolder home;
    ProbePlatform platform(Options(home, 1000));
    int32_t calls = 0;
    PlayerRun run(platform, [&](Engine& engine) {
      engine.SetModeHandler(kModeTitle, [&](Engine& e) {
        if (++calls == 3) e.errorFlags |= bit;
      });
    });
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(calls, 3);             // no frame after the failing one
    EXPECT_EQ(run.log.composes, 2);  // the failing frame is not drawn
    EXPECT_EQ(platform.FramesDone(), 3u);
    EXPECT_EQ(run.log.systemDataWrites, 1);
    EXPECT_EQ(run.log.configurationWrites, 1);
  }
}

TEST(Engine, EveryCloseWritesOnceAndClosesTheSound) {
  // The window's close message, the menu's quit command (which closes the
  // window from a frame, twice here) and a terminal's signal end the run
  // the same way.
  struct Case {
    const char* what;
    const char* script;
    std::function<void(Engine&)> atFourthFrame;
  } cases[] = {
      {"close message", "4 close\n", nullptr},
      {"quit command", "",
       [](Engine& e) {
         e.CloseWindow();
         e.CloseWindow();
       }},
      {"termination signal", "", [](Engine&) { RequestTermination(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder home;
    ProbePlatform platform(Options(home, 100, c.script));
    PlayerRun run(platform, [&](Engine& engine) {
      if (!c.atFourthFrame) return;
      engine.SetModeHandler(kModeTitle, [&, calls = 0](Engine& e) mutable {
        if (++calls == 4) c.atFourthFrame(e);
      });
    });
    EXPECT_EQ(run.code, 0);
    EXPECT_LE(platform.FramesDone(), 5u);
    EXPECT_EQ(run.log.soundCloses, 1);
    EXPECT_EQ(run.log.systemDataWrites, 1);
    EXPECT_EQ(run.log.configurationWrites, 1);
  }
}

TEST(Engine, DeactivationPausesAndReactivationRedrawsEverything) {
  TempFolder home;
  ProbePlatform platform(Options(home, 10, "3 deactivate\n6 activate\n"));
  std::vector<uint32_t> activeFrames;
  bool minimisedWhileInactive = false;
  PlayerRun run(platform, [&](Engine& engine) {
    engine.SetModeHandler(kModeTitle, [&](Engine&) {
      activeFrames.push_back(platform.FramesDone());
      minimisedWhileInactive = minimisedWhileInactive || platform.Minimised();
    });
  });
  EXPECT_EQ(activeFrames, (std::vector<uint32_t>{0, 1, 2, 6, 7, 8, 9}));
  EXPECT_FALSE(minimisedWhileInactive);
  EXPECT_FALSE(platform.Minimised());
  EXPECT_EQ(run.log.soundPauses, 1);
  EXPECT_EQ(run.log.soundResumes, 1);
  // Compositions of frames 0-2 and 6-9: the first after coming back redraws
  // the whole target, the others only what changed.
  EXPECT_EQ(run.log.wholeScreenAtCompose,
            (std::vector<bool>{false, false, false, true, false, false, false}));
}

TEST(Engine, DeactivationStopsAPlayingMovie) {
  HookLog log;
  log.moviePlaying = true;
  TestEngine t(EngineParts{.hooks = std::make_unique<CountingHooks>(&log)});
  Engine& engine = t.engine;
  engine.Deactivate();
  EXPECT_EQ(engine.active, 0);
  EXPECT_EQ(log.movieStops, 1);
  EXPECT_EQ(log.soundPauses, 1);
}

// Delivers a message on every poll, each taking a millisecond.
class FloodPlatform : public HeadlessPlatform {
 public:
  FloodPlatform(const PlatformOptions& options, bool flood)
      : HeadlessPlatform(options), flood_(flood) {}

 protected:
  bool PollNativeEvent(PlatformEvent* event) override {
    if (!flood_) return false;
    Sleep(1);
    *event = PlatformEvent{PlatformEventType::kStylusMove, 0, 5, 5};
    return true;
  }

 private:
  bool flood_;
};

TEST(Engine, MessagesOnEveryPassNeverStarveTheFrameStep) {
  for (bool flood : {false, true}) {
    SCOPED_TRACE(flood ? "a message on every pass" : "an empty queue");
    TestEngineOn<FloodPlatform> t(EngineParts{}, PlatformOptions{}, flood);
    FloodPlatform& platform = t.platform;
    Engine& engine = t.engine;
      engine.frameTimer.Start(platform.Milliseconds());
    while (platform.Milliseconds() < 1600) engine.RunLoopPass();
    // 1.6 s of 16 ms periods: a tick in (nearly) every one of them.
    EXPECT_GE(platform.FramesDone(), 95u);
    EXPECT_LE(platform.FramesDone(), 100u);
  }
}

TEST(Engine, OpenMenuAndPlayingMovieTakeTheFrame) {
  HookLog log;
  TestEngine t(EngineParts{.hooks = std::make_unique<CountingHooks>(&log)});
  Engine& engine = t.engine;
  int modeCalls = 0;
  engine.SetModeHandler(kModeTitle, [&](Engine&) { ++modeCalls; });

  log.menuOpen = true;
  EXPECT_EQ(engine.FrameStep(), 0);
  EXPECT_EQ(log.menuFrames, 1);

  log.menuOpen = false;
  log.moviePlaying = true;
  EXPECT_EQ(engine.FrameStep(), 1);
  EXPECT_EQ(log.movieSteps, 1);
  OnStylusDown(engine, 1, 1);
  EXPECT_EQ(engine.FrameStep(), 1);
  EXPECT_EQ(log.movieStops, 1);
  EXPECT_EQ(engine.input.tap, 0);  // the tap that stopped the movie is used up
  ASSERT_EQ(engine.RedrawList().size(), 1u);
  EXPECT_EQ(engine.RedrawList()[0].right, 640);
  EXPECT_EQ(modeCalls, 0);
}

// Redraw requests take script values: any of them converts without
// overflow and is cut to the screen.
TEST(Engine, RedrawRequestsOfAnySizeAreCutToTheScreen) {
  HookLog log;
  TestEngine t(EngineParts{.hooks = std::make_unique<CountingHooks>(&log)});
  Engine& engine = t.engine;
  const struct {
    int32_t x, y, w, h;
    std::vector<int32_t> rect;  // left, top, right, bottom; none when nothing is left
  } cases[] = {
      {101, 101, 101, 101, {80, 80, 160, 160}},
      {-4000000, -4000000, 8000000, 8000000, {0, 0, 640, 480}},
      {4000000, 0, 8000000, 600, {}},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, {}},
      {-1000, 300, INT32_MAX, INT32_MAX, {0, 240, 640, 480}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    engine.ClearRedrawList();
    engine.RequestRedraw(c.x, c.y, c.w, c.h);
    std::vector<int32_t> got;
    for (const PresentRect& r : engine.RedrawList()) got = {r.left, r.top, r.right, r.bottom};
    EXPECT_LE(engine.RedrawList().size(), 1u);
    EXPECT_EQ(got, c.rect);
  }
}

TEST(Entry, StartFailuresShowTheirMessageAndEndWithZero) {
  const struct {
    const char* name;
    bool failWindow, failDisplay, dataPresent;
    const char* message;
  } cases[] = {
      {"window", true, false, true, kWindowCreateFailed},
      {"display", false, true, true, kDisplayOpenFailed},
      {"data folder", false, false, false, kDataFolderMissing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder home;
    ProbePlatform platform(Options(home, 100));
    platform.failWindow = c.failWindow;
    platform.failDisplay = c.failDisplay;
    bool ran = false;
    PlayerRun run(
        platform, [&](Engine&) { ran = true; }, false, c.dataPresent);
    EXPECT_EQ(run.code, 0);
    EXPECT_FALSE(ran);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0].rfind(c.message, 0), 0u) << run.messages[0];
    EXPECT_EQ(run.log.systemDataWrites, 0);  // nothing ran, nothing to save
    EXPECT_EQ(platform.periodsBegun, platform.periodsEnded);
  }
}

TEST(Entry, OnlyTheFineTimerBuildRequestsATimerPeriod) {
  for (bool tick : {false, true}) {
    SCOPED_TRACE(tick ? "tick count build" : "fine timer build");
    TempFolder home;
    ProbePlatform platform(Options(home, 2));
    PlayerRun run(platform, nullptr, tick);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(platform.periodsBegun, tick ? 0 : 1);
    EXPECT_EQ(platform.periodsEnded, tick ? 0 : 1);
  }
}

TEST(Entry, KeyNamesComeFromTheConfiguration) {
  TempFolder home;
  std::ofstream(home.path() + "velvin.cfg", std::ios::binary)
      << "[KEY_CONFIG]\r\nKEY_A=1B\r\nKEY_C=UP\r\nKEY_B=Z\r\nKEY_D=\r\n"
      << "KEY_E=0123456789012345678901234567890123\r\n";
  ProbePlatform platform(Options(home, 1));
  TestEntry entry;
  KeyMap seen;
  entry.prepare = [&](Engine& engine, RunningGame&) { seen = engine.keyMap; };
  ASSERT_EQ(RunPlayer(platform, entry), 0);
  EXPECT_EQ(seen.codes[kKeyA], 0x1B);
  EXPECT_EQ(seen.codes[kKeyC], kKeyCodeUp);
  EXPECT_EQ(seen.codes[kKeyB], kKeyCodeButtonB);  // one character: the default stays
  EXPECT_EQ(seen.codes[kKeyUp], kKeyCodeUp);
  EXPECT_EQ(seen.codes[kKeyD], 0);  // empty: unchanged
  EXPECT_EQ(seen.codes[kKeyE], 0);  // longer than 30 bytes: not read
  EXPECT_EQ(seen.defaults[kKeyA], kKeyCodeButtonA);
}

TEST(Headless, AQuickClickIsSeenAsATapBeforeItsRelease) {
  // Press and release between two ticks would otherwise cancel each other:
  // the release clears the pending tap before any frame latches it.
  TempFolder home;
  ProbePlatform platform(Options(home, 7,
                                 "2 tap 10 20\n2 release 10 20\n2 tap 30 40\n"
                                 "2 release 30 40\n"));
  std::vector<std::string> seen;
  PlayerRun run(platform, [&](Engine& engine) {
    engine.SetModeHandler(kModeTitle, [&](Engine& e) {
      if (e.input.tap || e.input.release) {
        seen.push_back(std::to_string(platform.FramesDone()) + (e.input.tap ? " tap" : "") +
                       (e.input.release ? " release" : "") + " " + std::to_string(e.input.stylusX) +
                       "," + std::to_string(e.input.stylusY));
      }
    });
  });
  // The second click's press comes with the first one's release, as it
  // would from a stylus lifted and put down again within a tick.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"2 tap 10,20", "3 tap release 30,40", "4 release 30,40"}));
}

// A mode handler whose picture depends on the clock and every kind of input,
// so that two runs agree only if both deliver the same input at the same
// frames and the same clock readings.
void DrawInputs(Engine& engine) {
  uint16_t* back = engine.presenter->backBuffer.get();
  const uint16_t colour = static_cast<uint16_t>(engine.frameTime * 2654435761u >> 16) | 1;
  const int32_t x = std::clamp(engine.input.stylusX, 0, 631);
  const int32_t y = std::clamp(engine.input.stylusY, 0, 471);
  for (int32_t dy = 0; dy < 8; ++dy) {
    for (int32_t dx = 0; dx < 8; ++dx) back[(y + dy) * 640 + x + dx] = colour;
  }
  for (int32_t k = 0; k < kInputCountCount; ++k) {
    back[k] = static_cast<uint16_t>(engine.input.counts[k] * 0x0841 + engine.input.tap);
  }
  engine.RequestRedraw(0, 0, 800, 600);
}

uint64_t Checksum(const std::vector<uint16_t>& picture) {
  uint64_t h = 1469598103934665603ull;
  for (uint16_t p : picture) h = (h ^ p) * 1099511628211ull;
  return h;
}

TEST(Headless, TheSameInputScriptGivesTheSameFrames) {
  const std::string script =
      "0 press UP\n2 tap 100 200\n3 move 300 100\n4 release 300 100\n"
      "5 press C\n6 release C\n8 press LEFT\n11 release LEFT\n";
  for (bool portrait : {false, true}) {
    SCOPED_TRACE(portrait ? "portrait panel" : "landscape panel");
    std::vector<uint64_t> frames[2];
    for (std::vector<uint64_t>& sums : frames) {
      TempFolder home;
      PlatformOptions options = Options(home, 14, script);
      options.portrait = portrait;
      ProbePlatform platform(options);
      PlayerRun run(platform, [&](Engine& engine) {
        engine.SetModeHandler(kModeTitle, [&](Engine& e) {
          sums.push_back(Checksum(platform.UprightPicture()));
          DrawInputs(e);
        });
      });
      ASSERT_EQ(run.code, 0);
      // The square drawn where the stylus moved shows upright at (300, 100).
      const std::vector<uint16_t> picture = platform.UprightPicture();
      EXPECT_NE(picture[104 * 640 + 304], 0);
    }
    ASSERT_EQ(frames[0].size(), 14u);
    EXPECT_EQ(frames[0], frames[1]);
  }
}

}  // namespace
