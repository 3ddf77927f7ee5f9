// A short notice over the game's picture ("Saved to slot 3", "Quick saved"):
// a dark box with light text in the top-left corner for two seconds. It is
// drawn over what the window shows and over the screenshots a run asks for,
// never into the picture the game drew, so the game's own frames and the
// screenshot key's pictures stay the game's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/platform/font_engine.h"

class FreeTypeFontEngine;

class NoticeOverlay {
 public:
  static constexpr uint32_t kShownMs = 2000;

  explicit NoticeOverlay(FreeTypeFontEngine& fonts) : fonts_(fonts) {}
  ~NoticeOverlay();
  NoticeOverlay(const NoticeOverlay&) = delete;
  NoticeOverlay& operator=(const NoticeOverlay&) = delete;

  // Replaces the notice shown, from now on.
  void Show(const std::string& textUtf8, uint32_t now);
  bool Visible(uint32_t now) const;
  // Draws the notice, when it is visible, over an upright RGB565 picture.
  void DrawOver(std::vector<uint16_t>& picture, int32_t width, int32_t height, uint32_t now);

 private:
  void Paint(int32_t maxWidth);

  FreeTypeFontEngine& fonts_;
  FontId font_ = 0;
  std::string text_;
  uint32_t shownAt_ = 0;
  bool shown_ = false;
  // The box as painted for the text (0xAARRGGBB), and the width it was
  // painted for.
  std::vector<uint32_t> box_;
  int32_t boxWidth_ = 0, boxHeight_ = 0, paintedFor_ = 0;
};
