/*
 * Draws the interface art onto a Picture using the shape and text primitives. Panels, buttons and
 * icon buttons are all layered from shaded, filled and stroked rounded rectangles. Icons are
 * polygons, lines, arcs and discs placed at fractions of half their box around a centre point.
 * Text sizes come from FittingSize and colours from LabelStyle, and DrawIconButton reuses
 * DrawButton with an empty label before placing its icon and word.
 */
#include "tools/samplegame/ui_art.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double kPi = 3.141592653589793;

}  // namespace

void DrawPanel(Picture* p, double x, double y, double w, double h, double radius, uint8_t alpha) {
  // The layers go body, sheen, outer border, inner border, and later layers cover earlier ones.
  ShadeRoundedRect(p, x, y, w, h, radius, WithAlpha(kPanelTop, alpha),
                   WithAlpha(kPanelBottom, alpha));
  // A faint sheen over the upper half, then the border.
  FillRoundedRect(p, x + 3, y + 3, w - 6, h * 0.4, std::max(0.0, radius - 3),
                  {255, 255, 255, static_cast<uint8_t>(alpha / 14)});
  // The outer border ignores alpha, and the inner 1-pixel line is white at alpha 70.
  StrokeRoundedRect(p, x, y, w, h, radius, 2, kGold);
  StrokeRoundedRect(p, x + 4, y + 4, w - 8, h - 8, std::max(0.0, radius - 4), 1,
                    {255, 255, 255, 70});
}

int FittingSize(const std::string& utf8, int maxWidth, int size, int minSize) {
  while (size > minSize && TextWidth(size, utf8) > maxWidth) --size;
  return size;
}

TextStyle LabelStyle(int size) {
  TextStyle s;
  s.size = size;
  s.fill = kCream;
  s.outline = kInk;
  // Sizes of 18 and above get a 2-pixel outline.
  s.outlineWidth = size >= 18 ? 2 : 1;
  return s;
}

void DrawButton(Picture* p, int x, int y, int w, int h, const std::string& label, bool lit) {
  // The radius is half the height, capped at 12: h = 20 gives 10 and h = 40 gives 12.
  const double r = std::min(h / 2.0, 12.0);
  if (lit) {
    ShadeRoundedRect(p, x + 1, y + 1, w - 2, h - 2, r, {252, 206, 222, 255}, kBlossomDeep);
    StrokeRoundedRect(p, x + 1, y + 1, w - 2, h - 2, r, 2, {255, 250, 236, 255});
  } else {
    ShadeRoundedRect(p, x + 1, y + 1, w - 2, h - 2, r, kPanelTop, kPanelBottom);
    StrokeRoundedRect(p, x + 1, y + 1, w - 2, h - 2, r, 2, kGold);
  }
  if (label.empty()) return;
  // The starting size is 60% of the height, clamped to 10–26: h = 40 gives 24. It then shrinks to
  // fit w - 14, with a floor of 9.
  const int size = FittingSize(label, w - 14, std::clamp(h * 6 / 10, 10, 26));
  TextStyle s = LabelStyle(size);
  // The lit button's pink ground gets a dark rose outline instead of ink.
  if (lit) s.outline = {120, 30, 70, 255};
  DrawStyledTextCentred(p, x, y, w, h, label, s);
}

void DrawIcon(Picture* p, Icon icon, double cx, double cy, double size, Rgba c) {
  const double s = size / 2;  // half the icon's box
  switch (icon) {
    case Icon::kMenu:
      // Three bars at -0.55s, 0 and +0.55s from the centre.
      for (int i = -1; i <= 1; ++i) {
        StrokeLine(p, {cx - s * 0.75, cy + i * s * 0.55}, {cx + s * 0.75, cy + i * s * 0.55},
                   s * 0.28, c);
      }
      break;
    case Icon::kAuto:
      FillPolygon(
          p, {{cx - s * 0.55, cy - s * 0.8}, {cx + s * 0.8, cy}, {cx - s * 0.55, cy + s * 0.8}}, c);
      break;
    case Icon::kSkip:
      // The same triangle is drawn twice, offset horizontally.
      for (double off : {-0.55, 0.25}) {
        FillPolygon(p,
                    {{cx + s * (off - 0.3), cy - s * 0.75},
                     {cx + s * (off + 0.55), cy},
                     {cx + s * (off - 0.3), cy + s * 0.75}},
                    c);
      }
      break;
    case Icon::kSave:
      FillRoundedRect(p, cx - s * 0.8, cy - s * 0.8, s * 1.6, s * 1.6, s * 0.2, c);
      // The ink shapes are a shutter at the top and a label at the bottom.
      FillRect(p, static_cast<int>(cx - s * 0.4), static_cast<int>(cy - s * 0.8),
               static_cast<int>(s * 0.8), static_cast<int>(s * 0.55), kInk);
      FillRoundedRect(p, cx - s * 0.5, cy + s * 0.05, s, s * 0.6, s * 0.1, kInk);
      FillRect(p, static_cast<int>(cx + s * 0.1), static_cast<int>(cy - s * 0.75),
               std::max(1, static_cast<int>(s * 0.2)), static_cast<int>(s * 0.4), c);
      break;
    case Icon::kClose:
      StrokeLine(p, {cx - s * 0.6, cy - s * 0.6}, {cx + s * 0.6, cy + s * 0.6}, s * 0.3, c);
      StrokeLine(p, {cx - s * 0.6, cy + s * 0.6}, {cx + s * 0.6, cy - s * 0.6}, s * 0.3, c);
      break;
    case Icon::kPrevious:
    case Icon::kNext: {
      // d mirrors the seven-point arrow, so Previous and Next share one outline.
      const double d = icon == Icon::kNext ? 1 : -1;
      FillPolygon(p,
                  {{cx + d * s * 0.8, cy},
                   {cx - d * s * 0.1, cy - s * 0.75},
                   {cx - d * s * 0.1, cy - s * 0.3},
                   {cx - d * s * 0.8, cy - s * 0.3},
                   {cx - d * s * 0.8, cy + s * 0.3},
                   {cx - d * s * 0.1, cy + s * 0.3},
                   {cx - d * s * 0.1, cy + s * 0.75}},
                  c);
      break;
    }
    case Icon::kBack: {
      std::vector<Point> arc =
          EllipsePoints(cx + s * 0.05, cy + s * 0.1, s * 0.6, s * 0.55, -kPi * 0.5, kPi * 0.6);
      StrokePolyline(p, arc, s * 0.28, c);
      FillPolygon(p,
                  {{cx - s * 0.75, cy - s * 0.45},
                   {cx + s * 0.05, cy - s * 0.95},
                   {cx + s * 0.05, cy + s * 0.05}},
                  c);
      break;
    }
    case Icon::kFlower:
      for (int k = 0; k < 5; ++k) {
        // Five petals 72° apart, starting at angle -π/2.
        const double a = -kPi / 2 + k * 2 * kPi / 5;
        FillDisc(p, cx + std::cos(a) * s * 0.5, cy + std::sin(a) * s * 0.5, s * 0.42, s * 0.42, c);
      }
      // The centre disc keeps the caller's alpha.
      FillDisc(p, cx, cy, s * 0.22, s * 0.22, {255, 236, 150, c.a});
      break;
    case Icon::kStar: {
      std::vector<Point> star;
      for (int k = 0; k < 10; ++k) {
        // Ten points 36° apart alternate between radius s and 0.4s.
        const double a = -kPi / 2 + k * kPi / 5, r = k % 2 ? s * 0.4 : s;
        star.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
      }
      FillPolygon(p, star, c);
      break;
    }
    case Icon::kSpeaker:
      FillPolygon(p,
                  {{cx - s * 0.8, cy - s * 0.3},
                   {cx - s * 0.4, cy - s * 0.3},
                   {cx + s * 0.1, cy - s * 0.75},
                   {cx + s * 0.1, cy + s * 0.75},
                   {cx - s * 0.4, cy + s * 0.3},
                   {cx - s * 0.8, cy + s * 0.3}},
                  c);
      // Two concentric arcs for the sound waves beside the cone.
      StrokePolyline(p, EllipsePoints(cx + s * 0.2, cy, s * 0.45, s * 0.5, -0.9, 0.9), s * 0.14, c);
      StrokePolyline(p, EllipsePoints(cx + s * 0.2, cy, s * 0.75, s * 0.8, -0.9, 0.9), s * 0.14, c);
      break;
  }
}

void DrawIconButton(Picture* p, int x, int y, int w, int h, Icon icon, const std::string& word,
                    bool lit) {
  // An empty label makes DrawButton return after drawing the body.
  DrawButton(p, x, y, w, h, "", lit);
  const double iconSize = h * 0.5;
  // The word is set at 11 or smaller, down to 8, within the width the icon and a 10-pixel margin
  // leave.
  const int size = FittingSize(word, w - 10 - static_cast<int>(iconSize), 11, 8);
  const int tw = TextWidth(size, word);
  // The icon, a 3-pixel gap and the word are centred together as one block.
  const double total = iconSize + 3 + tw;
  const double left = x + (w - total) / 2;
  DrawIcon(p, icon, left + iconSize / 2, y + h / 2.0, iconSize,
           lit ? Rgba{255, 255, 255, 255} : kGold);
  TextStyle s = LabelStyle(size);
  s.outlineWidth = 0;
  s.fill = lit ? Rgba{255, 255, 255, 255} : kCream;
  // The word is centred vertically using its size.
  DrawStyledText(p, static_cast<int>(left + iconSize + 3), y + (h - size) / 2, word, s);
}

}  // namespace ui
