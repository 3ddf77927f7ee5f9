// What both desktop backends share: the emulated panel with its raw frame
// buffer, the default key list, the scripted run (input script, screenshots,
// frame limit), the single-instance lock and the host's status queries. The
// backends add the clock, the window and the event source.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "player/platform/freetype_font_engine.h"
#include "player/platform/input_script.h"
#include "player/platform/notice_overlay.h"
#include "player/platform/platform.h"
#include "player/platform/platform_options.h"
#include "player/platform/single_instance.h"

class EmulatedPlatform : public Platform {
 public:
  explicit EmulatedPlatform(const PlatformOptions& options);
  ~EmulatedPlatform() override;

  // Parses the input script of the options; false with a message when it is bad.
  bool LoadInputScript(std::string* error);

  bool BringRunningInstanceToFront() override;

  bool OpenDisplay() override;
  void CloseDisplay() override;
  void OpenInput() override {}
  void CloseInput() override {}
  void SuspendDisplay() override { displaySuspended_ = true; }
  void ResumeDisplay() override { displaySuspended_ = false; }
  bool QueryFrameBuffer(FrameBufferInfo* info) override;
  int32_t ScreenWidth() override { return panelWidth_; }
  int32_t ScreenHeight() override { return panelHeight_; }
  void GetDefaultKeys(DefaultKey* keys) override;
  void FrameDone() override;
  void PanelChanged() override { ShowFrame(); }

  // Scripted events, the frame limit's close, then the window's own. A
  // stylus release that follows its press within one frame tick (a quick
  // mouse click, a touchpad tap) is held back to the next tick, with every
  // stylus event after it, so that the player sees the tap before the
  // release cancels it, as it would from a real stylus.
  bool PollEvent(PlatformEvent* event) override;

  void ResetIdleTimer() override {}
  void BeginTimerPeriod() override {}
  void EndTimerPeriod() override {}

  LocalTime GetLocalTime() override;
  BatteryStatus GetBatteryStatus() override;
  MemoryStatus GetMemoryStatus() override;
  StorageStatus GetStorageStatus(const std::string& folder) override;

  std::string ProgramFolder() override { return options_.home; }
  std::unique_ptr<DynamicLibrary> LoadLibrary(const std::string& pathOrName) override;

  void ShowNotice(const char* textUtf8) override;
  // The notices shown so far, in order.
  const std::vector<std::string>& Notices() const { return notices_; }

  // FreeType over fontconfig, started on the first font asked for.
  FontEngine& Fonts() override { return fonts_; }

  // Writes the screenshots asked for at the end of the run. False when a
  // screenshot asked for was not written (it could not be, or the run ended
  // before its frame).
  bool Finish();

  // The panel turned upright: 640 x 480 RGB565 whatever the orientation.
  std::vector<uint16_t> UprightPicture() const;
  // What the window shows: the upright picture with the notice over it.
  std::vector<uint16_t> ShownPicture();
  bool NoticeVisible() { return notice_.Visible(Milliseconds()); }
  // Writes the upright picture into "screenshots" in the home folder under
  // the first free number ("screenshot-0001.png"...), never over a file
  // that exists; the path, or empty when it could not be written.
  std::string WriteNumberedScreenshot();
  // Full screen or a window, as the reader last switched it.
  bool Fullscreen() const { return options_.fullscreen; }
  uint32_t FramesDone() const { return framesDone_; }
  // Paths of the screenshots written so far, and the ones that failed.
  const std::vector<std::string>& ScreenshotsWritten() const { return written_; }
  const std::vector<std::string>& ScreenshotsFailed() const { return failed_; }

 protected:
  // Events of the backend's own source (window system); false when none.
  virtual bool PollNativeEvent(PlatformEvent* event) = 0;
  // Shows the frame buffer (desktop window); nothing for the headless backend.
  virtual void ShowFrame() = 0;
  // A running instance asked this one to come to the front.
  virtual void OnFrontRequest() = 0;
  // The scripted run switches the foreground away from or back to the window.
  virtual void SetForeground(bool foreground) { foreground_ = foreground; }

  // A desktop input (DesktopInput) pressed or released: true with *event
  // when it stands for a handheld key now; a wheel turn queues the release
  // after its press, the window's inputs act and give no event.
  bool TranslateDesktopInput(int32_t input, bool down, PlatformEvent* event);
  // The font engine as itself, for the backend's own drawing.
  FreeTypeFontEngine& FreeTypeFonts() { return fonts_; }

  // Switches between window and full screen (the headless backend only
  // keeps the flag).
  virtual void ToggleFullscreen() { options_.fullscreen = !options_.fullscreen; }

  // Upright picture point to panel point (the inverse of the quarter turn on
  // a portrait panel).
  void PictureToPanel(int32_t x, int32_t y, int32_t* px, int32_t* py) const;
  // Panel point to upright picture point.
  void PanelToPicture(int32_t px, int32_t py, int32_t* x, int32_t* y) const;

  PlatformOptions options_;
  int32_t panelWidth_;
  int32_t panelHeight_;
  std::vector<uint16_t> panel_;  // the emulated frame buffer, rows top to bottom
  bool displayOpen_ = false;
  bool displaySuspended_ = false;
  bool foreground_ = true;
  bool windowAlive_ = false;

 private:
  std::vector<ScriptedEvent> script_;
  size_t nextScripted_ = 0;
  uint32_t framesDone_ = 0;
  bool closeSent_ = false;
  std::vector<std::string> written_;
  std::vector<std::string> failed_;
  bool WriteScreenshot(const std::string& path, const std::vector<uint16_t>& picture);
  bool PollUndeferred(PlatformEvent* event);

  SingleInstance instance_;
  FreeTypeFontEngine fonts_;
  NoticeOverlay notice_{fonts_};
  std::vector<std::string> notices_;
  std::deque<PlatformEvent> habitEvents_;  // the release of a wheel turn
  std::deque<PlatformEvent> deferred_;  // stylus events waiting for the next tick
  uint32_t deferredAt_ = 0;             // the tick they were held back in
  int64_t lastDownAt_ = -1;             // the tick of the last stylus press delivered
};

// The battery from the system's power-supply folders (type, online,
// capacity, status of each supply under root): the first battery's charge,
// and on mains when a mains or USB supply is online, the battery is not
// discharging, or there is no battery.
BatteryStatus ReadPowerSupply(const std::string& root);

// Writes width x height RGB565 pixels as a 24-bit PNG; false on any failure.
bool WriteRgb565Png(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height);
