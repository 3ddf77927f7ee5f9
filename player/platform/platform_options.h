// What the command line asks of the platform layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kScreenshotAtEnd = UINT32_MAX;

struct ScreenshotRequest {
  std::string path;
  // Taken after this frame tick has been shown; kScreenshotAtEnd: when the run ends.
  uint32_t frame = kScreenshotAtEnd;
};

struct PlatformOptions {
  std::string home;  // the program's folder (host path, trailing '/')
  bool headless = false;
  bool tickClock = false;  // the clock is the system tick count, not the fine timer
  bool fullscreen = false;
  int32_t scale = 0;            // window scale; 0 = the largest that fits the desktop
  bool portrait = false;        // emulate a 480 x 640 panel instead of 640 x 480
  int64_t frameLimit = -1;      // close after this many frame ticks; -1 = no limit
  std::string inputScriptText;  // contents of --input, already read
  std::vector<ScreenshotRequest> screenshots;
  // Seconds since 1970 (UTC) at which the local time stands at the start,
  // moving on with the clock, so that the save times in a test's pictures
  // repeat; 0: the real local time.
  int64_t fixedLocalTime = 0;
};
