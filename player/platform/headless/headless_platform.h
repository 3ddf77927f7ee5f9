// The platform without a display: an emulated panel in memory, a virtual clock
// that moves only when the player sleeps (so every frame tick lies exactly
// 16 ms after the one before and a run repeats exactly), events from the
// input script, message boxes on the standard error stream.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "player/platform/emulated_platform.h"

class HeadlessPlatform : public EmulatedPlatform {
 public:
  explicit HeadlessPlatform(const PlatformOptions& options) : EmulatedPlatform(options) {}

  bool CreateMainWindow(const char* captionUtf8) override;
  void SetCaption(const char* captionUtf8) override { caption_ = captionUtf8; }
  void DestroyMainWindow() override { windowAlive_ = false; }
  bool IsForeground() override { return foreground_; }
  void BringToFront() override { foreground_ = true; }
  void ShowWindow() override { minimised_ = false; }
  void MinimiseWindow() override { minimised_ = true; }
  void MinimiseToBackground() override {
    minimised_ = true;
    foreground_ = false;
  }

  uint32_t Milliseconds() override { return clock_.load(std::memory_order_relaxed); }
  void Sleep(uint32_t milliseconds) override {
    clock_.fetch_add(milliseconds, std::memory_order_relaxed);
  }

  void MessageBox(const char* textUtf8, const char* captionUtf8) override;
  // No desktop: the text is kept, the last of it readable here.
  void SetClipboardText(const std::string& textUtf8) override { clipboard_ = textUtf8; }
  const std::string& ClipboardText() const { return clipboard_; }

  const std::string& Caption() const { return caption_; }
  const std::vector<std::string>& MessageBoxes() const { return messageBoxes_; }
  bool Minimised() const { return minimised_; }
  int FrontRequests() const { return frontRequests_; }

 protected:
  bool PollNativeEvent(PlatformEvent*) override { return false; }
  // Frames are kept in memory and written as screenshots; nothing to show.
  void ShowFrame() override {}
  void OnFrontRequest() override;

 private:
  std::atomic<uint32_t> clock_{0};
  std::string caption_;
  std::vector<std::string> messageBoxes_;
  std::string clipboard_;
  bool minimised_ = false;
  int frontRequests_ = 0;
};
