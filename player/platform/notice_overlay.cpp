/*
 * Paints a short notice into a translucent ARGB box and blends it over an RGB565 picture for
 * kShownMs after Show. Show records the text and time and forces a repaint. DrawOver checks
 * visibility, repaints whenever the usable width differs from the one last painted for, then
 * blends the box in at an inset from the top-left corner. The font is created on the first paint
 * and deleted with the overlay.
 */
#include "player/platform/notice_overlay.h"

#include <algorithm>

#include "player/platform/freetype_font_engine.h"
#include "player/platform/text_layout.h"
#include "player/platform/text_painter.h"

namespace {

constexpr int32_t kTextHeight = 18;  // the font's character cell
constexpr int32_t kLineHeight = 22;
constexpr int32_t kPadding = 8;
constexpr int32_t kInset = 12;  // from the picture's edges
constexpr uint32_t kBoxColour = 0xC8181820;
constexpr uint32_t kInk = 0xFFF4F4F4;

// Blends an 0xAARRGGBB pixel over an RGB565 one.
uint16_t Over(uint16_t under, uint32_t argb) {
  // Widens each 565 channel to 8 bits by shifting, mixes by alpha out of 255, then narrows back;
  // the box's alpha 0xC8 keeps about 78% of its colour.
  const uint32_t a = argb >> 24;
  if (a == 0) return under;
  const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  const uint32_t ur = (under >> 11) << 3, ug = ((under >> 5) & 63) << 2, ub = (under & 31) << 3;
  const uint32_t mr = (r * a + ur * (255 - a)) / 255;
  const uint32_t mg = (g * a + ug * (255 - a)) / 255;
  const uint32_t mb = (b * a + ub * (255 - a)) / 255;
  return static_cast<uint16_t>(((mr >> 3) << 11) | ((mg >> 2) << 5) | (mb >> 3));
}

}  // namespace

NoticeOverlay::~NoticeOverlay() {
  if (font_ != 0) fonts_.DeleteFont(font_);
}

void NoticeOverlay::Show(const std::string& textUtf8, uint32_t now) {
  text_ = textUtf8;
  shownAt_ = now;
  shown_ = !text_.empty();
  // A zero width forces the next DrawOver to paint the new text, since the width it asks for is
  // always above zero.
  paintedFor_ = 0;
}

bool NoticeOverlay::Visible(uint32_t now) const {
  // Unsigned subtraction keeps the test right across the clock's wrap.
  return shown_ && now - shownAt_ < kShownMs;
}

void NoticeOverlay::Paint(int32_t maxWidth) {
  paintedFor_ = maxWidth;
  box_.clear();
  boxWidth_ = boxHeight_ = 0;
  if (font_ == 0) {
    FontDescription description;
    description.height = kTextHeight;
    description.fixedPitch = false;
    font_ = fonts_.CreateFont(description);
    if (font_ == 0) return;  // no face at all: nothing can be written
  }
  TextPainter painter(fonts_, font_, kTextHeight);
  const std::vector<std::u32string> lines = WrapMessage(
      DecodeUtf8(text_), maxWidth - 2 * kPadding, [&](char32_t c) { return painter.Advance(c); });
  int32_t textWidth = 0;
  for (const std::u32string& line : lines) textWidth = std::max(textWidth, painter.Width(line));
  // The height drops the gap below the last line: two lines give 2 * 22 + 16 - 4 = 56 pixels.
  Canvas canvas(textWidth + 2 * kPadding,
                static_cast<int32_t>(lines.size()) * kLineHeight + 2 * kPadding -
                    (kLineHeight - kTextHeight),
                kBoxColour);
  for (size_t i = 0; i < lines.size(); ++i) {
    painter.DrawLine(lines[i], canvas, kPadding, kPadding + static_cast<int32_t>(i) * kLineHeight,
                     kInk);
  }
  box_ = std::move(canvas.pixels);
  boxWidth_ = canvas.width;
  boxHeight_ = canvas.height;
}

void NoticeOverlay::DrawOver(std::vector<uint16_t>& picture, int32_t width, int32_t height,
                             uint32_t now) {
  if (!Visible(now) || width <= 2 * kInset || height <= 2 * kInset) return;
  if (paintedFor_ != width - 2 * kInset) Paint(width - 2 * kInset);
  // The box starts kInset in from the corner, so at most width - kInset columns and height -
  // kInset rows of it fit.
  const int32_t w = std::min(boxWidth_, width - kInset);
  const int32_t h = std::min(boxHeight_, height - kInset);
  for (int32_t y = 0; y < h; ++y) {
    uint16_t* row = picture.data() + static_cast<size_t>(kInset + y) * width + kInset;
    const uint32_t* from = box_.data() + static_cast<size_t>(y) * boxWidth_;
    for (int32_t x = 0; x < w; ++x) row[x] = Over(row[x], from[x]);
  }
}
