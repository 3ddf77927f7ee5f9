/*
 * Draws the sample game's backgrounds procedurally as layered shapes, painted back to front. Each
 * scene first lays sky and ground gradients, then hills, buildings and trees, then loose details
 * such as petals, snow or glows. Every random choice comes from a Dice seeded with a fixed number,
 * so each build draws identical pictures. The public tree and petal helpers are used by these
 * scenes and can be used elsewhere. SampleBackground maps a background index to one of the fixed
 * 800×600 scenes.
 */
#include "tools/samplegame/scenery.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/samplegame/shapes.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A small deterministic generator, so that every build draws the same.
struct Dice {
  // Advanced as a 32-bit linear congruential generator; unsigned wrap-around keeps it defined.
  unsigned state;
  // The seed is scrambled so that small neighbouring seeds start far apart.
  explicit Dice(unsigned seed) : state(seed * 2654435761u + 12345u) {}
  double next() {  // 0..1
    state = state * 1664525u + 1013904223u;
    // The top 24 bits over 2^24 give a value in [0, 1).
    return (state >> 8) / 16777216.0;
  }
  // Uniform in [lo, hi); each call consumes one step.
  double in(double lo, double hi) { return lo + (hi - lo) * next(); }
};

void Sky(Picture* p, int horizon, Rgba top, Rgba bottom) {
  VerticalGradient(p, 0, 0, p->width, horizon, top, bottom);
}

// A ridge of hills from y `base` with waves of `height`, filled to the bottom.
void Hills(Picture* p, double base, double height, double wave, double phase, Rgba c,
           double bottom = -1) {
  // The -1 default stands for the picture's bottom edge.
  if (bottom < 0) bottom = p->height;
  std::vector<Point> v;
  // Samples every 10 pixels from 10 left of the picture to 10 right of it, so the ridge spans the
  // whole width. For width 800 that is 83 points, plus the two bottom corners closing the polygon.
  // The two waves keep y within base ± height.
  for (int x = -10; x <= p->width + 10; x += 10) {
    const double y = base - height * (0.6 * std::sin(x / wave + phase) +
                                      0.4 * std::sin(x / (wave * 0.43) + phase * 1.7));
    v.push_back({static_cast<double>(x), y});
  }
  v.push_back({p->width + 10.0, bottom});
  v.push_back({-10, bottom});
  FillPolygon(p, v, c);
}

void Glow(Picture* p, double cx, double cy, double r, Rgba c) {
  // Four halos, largest first, then the solid core. The radii are 3r, 2.5r, 2r and 1.5r, with
  // alpha c.a/6, /5, /4 and /3; for c.a = 120 that gives 20, 24, 30 and 40.
  for (int i = 4; i >= 1; --i)
    FillDisc(p, cx, cy, r * (1 + i * 0.5), r * (1 + i * 0.5),
             WithAlpha(c, static_cast<uint8_t>(c.a / (i + 2))));
  FillDisc(p, cx, cy, r, r, WithAlpha(c, 255));
}

void Clouds(Picture* p, unsigned seed, int count, int y0, int y1, Rgba c) {
  Dice d(seed);
  for (int i = 0; i < count; ++i) {
    const double x = d.in(0, p->width), y = d.in(y0, y1), s = d.in(24, 50);
    // Five overlapping discs spaced 0.7·s apart. The middle one is raised 0.4·s, its neighbours
    // 0.2·s, and the two ends sit on y, giving a domed top.
    for (int k = 0; k < 5; ++k) {
      FillDisc(p, x + (k - 2) * s * 0.7,
               y - (k == 2  ? s * 0.4
                    : k % 2 ? s * 0.2
                            : 0),
               s * 0.8, s * 0.55, c);
    }
  }
}

void Stars(Picture* p, unsigned seed, int count, int bottom) {
  Dice d(seed);
  for (int i = 0; i < count; ++i) {
    // Each star takes four dice values (x, y, radius, alpha), so the same seed and count always
    // give the same sky.
    const double x = d.in(0, p->width), y = d.in(0, bottom), r = d.in(0.6, 1.8);
    FillDisc(p, x, y, r, r, {255, 250, 220, static_cast<uint8_t>(d.in(120, 255))});
  }
}

// A block with rows of windows; lit windows glow warm.
void Building(Picture* p, double x, double y, double w, double h, Rgba wall, Rgba window,
              double litShare, unsigned seed) {
  // Wall, then a 4-pixel band along the top in the wall colour mixed with black.
  FillRect(p, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h),
           wall);
  FillRect(p, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), 4,
           Mixed(wall, {0, 0, 0, 255}, 0.25));
  Dice d(seed);
  // Windows are 14×16 on a 24-pixel column and 30-pixel row pitch, placed only where they clear a
  // 6-pixel margin. Example h = 170, w = 272: five rows and eleven columns. Each window draws one
  // dice value, so a litShare of 0 lights none.
  for (double wy = y + 14; wy + 16 < y + h - 6; wy += 30) {
    for (double wx = x + 10; wx + 14 < x + w - 6; wx += 24) {
      const bool lit = d.next() < litShare;
      FillRect(p, static_cast<int>(wx), static_cast<int>(wy), 14, 16,
               lit ? Rgba{255, 226, 140, 255} : window);
    }
  }
}

void Ground(Picture* p, int top, Rgba near, Rgba far) {
  // The far colour is at the top and the near colour at the picture's bottom.
  VerticalGradient(p, 0, top, p->width, p->height - top, far, near);
}

}  // namespace

void DrawCherryTree(Picture* p, double x, double groundY, double size, Rgba blossom) {
  const Rgba bark{96, 66, 58, 255};
  // Tapered trunk, then two branches forking up to each side.
  FillPolygon(p,
              {{x - size * 0.07, groundY},
               {x + size * 0.07, groundY},
               {x + size * 0.04, groundY - size * 0.55},
               {x - size * 0.03, groundY - size * 0.6}},
              bark);
  StrokeLine(p, {x, groundY - size * 0.45}, {x - size * 0.35, groundY - size * 0.8}, size * 0.05,
             bark);
  StrokeLine(p, {x, groundY - size * 0.5}, {x + size * 0.3, groundY - size * 0.85}, size * 0.05,
             bark);
  // Seeded from position and size, so trees in different places differ while each stays the same
  // between builds.
  Dice d(static_cast<unsigned>(x * 7 + size));
  const Rgba light = Mixed(blossom, {255, 255, 255, 255}, 0.45);
  const Rgba deep = Mixed(blossom, {150, 60, 100, 255}, 0.25);
  for (int i = 0; i < 26; ++i) {
    const double a = d.in(0, 2 * kPi), r = d.in(0, size * 0.42);
    // Clumps scatter around a crown centre 0.85·size above the ground, stretched 1.2 wide and 0.6
    // tall into a flattened crown.
    const double cx = x + std::cos(a) * r * 1.2, cy = groundY - size * 0.85 + std::sin(a) * r * 0.6;
    const double s = d.in(size * 0.1, size * 0.18);
    FillDisc(p, cx, cy + s * 0.2, s, s * 0.8, deep);
    // Each clump is a deeper disc below a blossom disc offset up-left; every third clump (i % 3 ==
    // 0) uses the light tint.
    FillDisc(p, cx - s * 0.15, cy - s * 0.1, s * 0.85, s * 0.65, i % 3 ? blossom : light);
  }
}

void DrawRoundTree(Picture* p, double x, double groundY, double size, Rgba leaves) {
  // The trunk is never narrower than 2 pixels.
  FillRect(p, static_cast<int>(x - size * 0.05), static_cast<int>(groundY - size * 0.4),
           std::max(2, static_cast<int>(size * 0.1)), static_cast<int>(size * 0.4),
           {90, 64, 50, 255});
  // Darker base disc, the main crown, then a small light spot up-left.
  FillDisc(p, x, groundY - size * 0.6, size * 0.36, size * 0.4, Mixed(leaves, {0, 0, 0, 255}, 0.2));
  FillDisc(p, x - size * 0.06, groundY - size * 0.66, size * 0.28, size * 0.3, leaves);
  FillDisc(p, x - size * 0.12, groundY - size * 0.76, size * 0.12, size * 0.1,
           Mixed(leaves, {255, 255, 255, 255}, 0.3));
}

void DrawPetals(Picture* p, int count, unsigned seed, Rgba colour, int x0, int y0, int x1, int y1) {
  Dice d(seed);
  for (int i = 0; i < count; ++i) {
    // An angle in [0, π) is enough because the ellipse looks the same after a half turn.
    const double x = d.in(x0, x1), y = d.in(y0, y1), a = d.in(0, kPi);
    const double rx = d.in(3, 6), ry = rx * 0.55;
    std::vector<Point> petal;
    for (const Point& q : EllipsePoints(0, 0, rx, ry)) {
      // Each outline point is rotated by a about the origin, then moved to (x, y).
      petal.push_back(
          {x + q.x * std::cos(a) - q.y * std::sin(a), y + q.x * std::sin(a) + q.y * std::cos(a)});
    }
    FillPolygon(p, petal, colour);
  }
}

Picture RoomScene(int w, int h) {
  Picture p(w, h);
  const int floorY = h * 2 / 3;
  VerticalGradient(&p, 0, 0, w, floorY, {250, 240, 222, 255}, {232, 214, 190, 255});
  // The wall's skirting and the wooden floor.
  VerticalGradient(&p, 0, floorY, w, h - floorY, {176, 124, 84, 255}, {132, 88, 58, 255});
  // The gap between floor lines grows by 6 each time: 418, 440, 468, 502, 542, 588 for h = 600.
  // The boards widen toward the viewer.
  for (int y = floorY + 18, k = 0; y < h; y += 22 + k * 6, ++k)
    FillRect(&p, 0, y, w, 2, {118, 78, 52, 255});
  FillRect(&p, 0, floorY - 10, w, 10, {200, 176, 150, 255});
  // The window: morning sky, a blossoming tree outside, curtains.
  const int wx = w * 58 / 100, wy = h / 8, ww = w * 32 / 100, wh = h * 42 / 100;
  // The outside view is drawn into its own picture and then blitted, so its clouds, hills and tree
  // are cut off at the window frame.
  Picture view(ww, wh);
  VerticalGradient(&view, 0, 0, ww, wh, {150, 200, 246, 255}, {226, 238, 250, 255});
  Clouds(&view, 3, 3, 10, wh / 2, {255, 255, 255, 200});
  Hills(&view, wh * 0.8, 12, 40, 1, {150, 190, 140, 255});
  DrawCherryTree(&view, ww * 0.75, wh * 1.05, wh * 0.9, {250, 190, 210, 255});
  // The frame is painted before the view, leaving an 8-pixel border; the mullions are painted
  // after it, across the glass.
  FillRect(&p, wx - 8, wy - 8, ww + 16, wh + 16, {236, 230, 220, 255});
  Blit(&p, view, wx, wy);
  FillRect(&p, wx + ww / 2 - 3, wy, 6, wh, {236, 230, 220, 255});
  FillRect(&p, wx, wy + wh / 2 - 3, ww, 6, {236, 230, 220, 255});
  FillRect(&p, wx - 12, wy + wh + 6, ww + 24, 10, {210, 196, 180, 255});
  for (int side : {0, 1}) {
    const double cx = side ? wx + ww + 6 : wx - 6;
    // d mirrors the curtain outward: -1 on the left side, +1 on the right.
    const double d = side ? 1 : -1;
    FillPolygon(&p,
                {{cx - d * 2, wy - 16.0},
                 {cx + d * 46, wy - 16.0},
                 {cx + d * 30, wy + wh * 0.6},
                 {cx + d * 40, wy + wh + 30.0},
                 {cx - d * 6, wy + wh + 30.0}},
                {236, 150, 170, 255});
    StrokeLine(&p, {cx + d * 16, wy - 10.0}, {cx + d * 14, wy + wh + 20.0}, 3,
               {214, 120, 146, 255});
  }
  FillRect(&p, wx - 60, wy - 20, ww + 120, 6, {150, 120, 100, 255});
  // A bed on the left, a shelf with books above it.
  FillRoundedRect(&p, -20, floorY - 70, w * 0.42, 120, 14, {250, 250, 255, 255});
  ShadeRoundedRect(&p, -20, floorY - 40, w * 0.42, 100, 18, {130, 170, 220, 255},
                   {90, 130, 190, 255});
  FillRoundedRect(&p, 20, floorY - 92, 120, 44, 18, {255, 255, 255, 255});
  FillRect(&p, w * 0.06, h * 0.22, w * 0.3, 10, {150, 110, 80, 255});
  const Rgba books[] = {
      {200, 80, 80, 255}, {80, 120, 190, 255}, {90, 160, 110, 255}, {230, 190, 90, 255}};
  for (int i = 0; i < 9; ++i) {
    // Book heights cycle 40, 36, 32 while their tops move down by the same amount, so every book's
    // bottom rests on the shelf top.
    FillRect(&p, static_cast<int>(w * 0.07) + i * 14, static_cast<int>(h * 0.22) - 40 + (i % 3) * 4,
             12, 40 - (i % 3) * 4, books[i % 4]);
  }
  // Morning light falling through the window onto the floor.
  FillPolygon(&p,
              {{wx + 0.0, wy + wh + 20.0},
               {wx + ww + 0.0, wy + wh + 20.0},
               {wx + ww - 60.0, h + 0.0},
               {wx - 200.0, h + 0.0}},
              {255, 250, 220, 40});
  return p;
}

Picture SlopeScene(int w, int h) {
  Picture p(w, h);
  // The gradient covers the whole height; the hills, road and trees then paint over its lower
  // part.
  Sky(&p, h, {120, 180, 240, 255}, {232, 240, 250, 255});
  Clouds(&p, 7, 4, 20, h / 3, {255, 255, 255, 210});
  Hills(&p, h * 0.55, 20, 90, 0.5, {160, 196, 170, 255});
  Hills(&p, h * 0.66, 16, 60, 2.0, {130, 180, 120, 255});
  // The road climbing from the bottom left to the right.
  FillPolygon(&p,
              {{w * 0.05, h + 0.0}, {w * 0.62, h + 0.0}, {w * 0.78, h * 0.62}, {w * 0.7, h * 0.62}},
              {200, 190, 176, 255});
  FillPolygon(
      &p, {{w * 0.33, h + 0.0}, {w * 0.35, h + 0.0}, {w * 0.745, h * 0.62}, {w * 0.74, h * 0.62}},
      {250, 250, 250, 255});
  // Five pairs step from t = 0 to 1 along both sides of the road. Left trees run from 0.02w to
  // 0.62w, their ground from 1.02h up to 0.66h, their size from 0.7h down to 0.3h. The largest and
  // nearest are drawn first.
  for (int i = 0; i < 5; ++i) {
    const double t = i / 4.0;
    DrawCherryTree(&p, w * (0.02 + 0.6 * t), h * (1.02 - 0.36 * t), h * (0.7 - 0.4 * t),
                   {248, 186, 206, 255});
    DrawCherryTree(&p, w * (0.86 - 0.07 * t), h * (1.0 - 0.34 * t), h * (0.72 - 0.42 * t),
                   {246, 178, 200, 255});
  }
  DrawPetals(&p, 35, 11, {255, 210, 225, 230}, 0, 0, w, h);
  return p;
}

Picture SchoolScene(int w, int h, bool night) {
  Picture p(w, h);
  const int horizon = h * 62 / 100;
  if (night) {
    Sky(&p, horizon, {12, 16, 48, 255}, {52, 56, 110, 255});
    Stars(&p, 5, 120, horizon);
    Glow(&p, w * 0.82, h * 0.16, 26, {255, 250, 210, 120});
  } else {
    Sky(&p, horizon, {110, 176, 240, 255}, {220, 236, 250, 255});
    Clouds(&p, 9, 5, 20, h / 3, {255, 255, 255, 220});
  }
  // The palette is chosen per parameter: one colour set for night, the other for day.
  Hills(&p, horizon - 10, 14, 80, 1.0, night ? Rgba{30, 40, 70, 255} : Rgba{150, 190, 160, 255});
  const Rgba wall = night ? Rgba{70, 72, 100, 255} : Rgba{240, 236, 226, 255};
  const Rgba glass = night ? Rgba{40, 44, 70, 255} : Rgba{140, 180, 210, 255};
  // A share of 0 leaves every window dark by day, since the dice never fall below 0.
  const double lit = night ? 0.12 : 0;
  Building(&p, w * 0.08, horizon - 150, w * 0.34, 170, wall, glass, lit, 1);
  Building(&p, w * 0.58, horizon - 150, w * 0.34, 170, wall, glass, lit, 2);
  // The middle block with its clock tower.
  Building(&p, w * 0.4, horizon - 190, w * 0.2, 210, Mixed(wall, {255, 255, 255, 255}, 0.1), glass,
           lit, 3);
  FillRect(&p, static_cast<int>(w * 0.46), horizon - 250, static_cast<int>(w * 0.08), 62, wall);
  FillPolygon(
      &p, {{w * 0.45, horizon - 250.0}, {w * 0.55, horizon - 250.0}, {w * 0.5, horizon - 280.0}},
      night ? Rgba{50, 50, 80, 255} : Rgba{120, 80, 70, 255});
  FillDisc(&p, w * 0.5, horizon - 222, 18, 18,
           night ? Rgba{200, 200, 170, 255} : Rgba{255, 255, 255, 255});
  // The clock's hands point straight up and to the right.
  StrokeLine(&p, {w * 0.5, horizon - 222.0}, {w * 0.5, horizon - 234.0}, 2, {40, 40, 50, 255});
  StrokeLine(&p, {w * 0.5, horizon - 222.0}, {w * 0.5 + 9, horizon - 222.0}, 2, {40, 40, 50, 255});
  // The school yard, the gate posts and trees along the wall.
  Ground(&p, horizon + 20, night ? Rgba{40, 40, 60, 255} : Rgba{210, 190, 150, 255},
         night ? Rgba{56, 56, 80, 255} : Rgba{226, 210, 176, 255});
  FillRect(&p, 0, horizon + 10, w, 14, night ? Rgba{60, 60, 84, 255} : Rgba{200, 200, 196, 255});
  for (double gx : {w * 0.36, w * 0.62}) {
    FillRect(&p, static_cast<int>(gx), horizon - 30, 22, 120,
             night ? Rgba{80, 80, 100, 255} : Rgba{170, 166, 160, 255});
  }
  const Rgba blossom = night ? Rgba{180, 130, 170, 255} : Rgba{248, 188, 208, 255};
  // Four trees on each side, mirrored, each a little lower than the one before.
  for (int i = 0; i < 4; ++i) {
    DrawCherryTree(&p, w * (0.05 + 0.09 * i), horizon + 40.0 + i * 4, 170, blossom);
    DrawCherryTree(&p, w * (0.95 - 0.09 * i), horizon + 40.0 + i * 4, 170, blossom);
  }
  if (night) FillRect(&p, 0, 0, w, h, {10, 10, 40, 50});
  return p;
}

Picture ShoreScene(int w, int h) {
  Picture p(w, h);
  const int horizon = h * 52 / 100;
  Sky(&p, horizon, {80, 70, 140, 255}, {250, 170, 120, 255});
  Clouds(&p, 21, 3, 30, horizon / 2, {250, 180, 170, 150});
  Glow(&p, w * 0.38, horizon - 6, 34, {255, 220, 140, 140});
  // The sea with the sun's road on it, the beach, a lighthouse on the cape.
  VerticalGradient(&p, 0, horizon, w, h - horizon, {220, 130, 120, 255}, {40, 70, 130, 255});
  // Strokes of the sun's reflection sit at horizon + 6 + 1.6·i², with half-width 10 + 6·i. For h =
  // 600, i = 0 is at 318 with half-width 10 and i = 13 at about 588 with half-width 88, so they
  // spread and widen toward the viewer.
  for (int i = 0; i < 14; ++i) {
    const double y = horizon + 6 + i * i * 1.6, half = 10 + i * 6;
    StrokeLine(&p, {w * 0.38 - half, y}, {w * 0.38 + half, y}, 2 + i * 0.2, {255, 220, 170, 140});
  }
  FillPolygon(&p,
              {{0, h * 0.78},
               {w * 0.3, h * 0.74},
               {w * 0.7, h * 0.8},
               {w + 0.0, h * 0.76},
               {w + 0.0, h + 0.0},
               {0, h + 0.0}},
              {236, 200, 160, 255});
  // The foam band follows the beach's upper edge down to 0.02h below it.
  FillPolygon(&p,
              {{0, h * 0.78},
               {w * 0.3, h * 0.74},
               {w * 0.7, h * 0.8},
               {w + 0.0, h * 0.76},
               {w + 0.0, h * 0.78},
               {w * 0.7, h * 0.82},
               {w * 0.3, h * 0.76},
               {0, h * 0.8}},
              {255, 250, 240, 200});
  FillPolygon(&p,
              {{w * 0.78, horizon + 0.0},
               {w * 0.86, horizon - 40.0},
               {w + 0.0, horizon - 60.0},
               {w + 0.0, horizon + 30.0}},
              {60, 50, 80, 255});
  // The lighthouse stands on the cape drawn just before it; next come a red band and the lamp's
  // glow at its top.
  FillPolygon(&p,
              {{w * 0.9 - 8, horizon - 52.0},
               {w * 0.9 + 8, horizon - 52.0},
               {w * 0.9 + 5, horizon - 130.0},
               {w * 0.9 - 5, horizon - 130.0}},
              {240, 236, 230, 255});
  FillRect(&p, static_cast<int>(w * 0.9) - 5, horizon - 100, 10, 10, {200, 60, 60, 255});
  Glow(&p, w * 0.9, horizon - 136, 6, {255, 240, 180, 160});
  return p;
}

Picture HallScene(int w, int h) {
  Picture p(w, h);
  VerticalGradient(&p, 0, 0, w, h * 7 / 10, {70, 50, 46, 255}, {120, 86, 70, 255});
  // The stage, its curtains and lights, the floor and rows of chairs.
  FillRect(&p, w / 8, h / 6, w * 3 / 4, h * 45 / 100, {40, 28, 30, 255});
  VerticalGradient(&p, w / 8, h * 6 / 10, w * 3 / 4, h / 12, {160, 110, 70, 255},
                   {110, 70, 46, 255});
  for (int side : {0, 1}) {
    // Curtains start at the stage edges and d points them inward.
    const double x0 = side ? w * 7 / 8.0 : w / 8.0, d = side ? -1 : 1;
    FillPolygon(
        &p,
        {{x0, h / 6.0}, {x0 + d * w * 0.16, h / 6.0}, {x0 + d * w * 0.08, h * 0.6}, {x0, h * 0.6}},
        {170, 30, 46, 255});
    for (int k = 1; k < 4; ++k)
      StrokeLine(&p, {x0 + d * k * w * 0.035, h / 6.0}, {x0 + d * k * w * 0.02, h * 0.6}, 3,
                 {130, 20, 36, 255});
  }
  FillRect(&p, w / 8 - 10, h / 6 - 30, w * 3 / 4 + 20, 34, {190, 40, 56, 255});
  for (int i = 0; i < 5; ++i) Glow(&p, w * (0.25 + 0.125 * i), h * 0.1, 6, {255, 240, 200, 120});
  VerticalGradient(&p, 0, h * 7 / 10, w, h * 3 / 10, {150, 110, 76, 255}, {110, 76, 50, 255});
  for (int row = 0; row < 3; ++row) {
    for (int c = 0; c < 12; ++c) {
      // Chairs are spaced w/11 apart and odd rows are shifted 24 pixels. Rows start at x = -20, so
      // the end chairs cross the picture's edges.
      const double y = h * 0.76 + row * 46, x = c * (w / 11.0) + (row % 2) * 24 - 20;
      FillRoundedRect(&p, x, y, 48, 44, 10, {60, 70, 110, 255});
      // The back is drawn after the seat, 14 pixels higher, so it overlaps the seat's top.
      FillRoundedRect(&p, x + 4, y - 14, 40, 22, 8, {80, 90, 140, 255});
    }
  }
  return p;
}

Picture PanoramaScene(int w, int h) {
  Picture p(w, h);
  const int horizon = h * 58 / 100;
  Sky(&p, horizon, {110, 170, 236, 255}, {236, 240, 246, 255});
  Clouds(&p, 31, 7, 20, h / 3, {255, 255, 255, 220});
  Hills(&p, horizon - 60, 40, 120, 0.3, {150, 170, 190, 255});
  Hills(&p, horizon - 20, 20, 70, 1.3, {130, 176, 130, 255});
  // The town below the school's hill, then the slope's trees in front.
  Dice d(5);
  // Steps of 34–60 pixels with widths of 30–50 let the houses overlap or leave gaps. Each house's
  // bottom is at horizon + 30.
  for (double x = 0; x < w; x += d.in(34, 60)) {
    const double bh = d.in(30, 90);
    const Rgba wall = Mixed({230, 226, 220, 255}, {180, 190, 210, 255}, d.next());
    Building(&p, x, horizon + 20 - bh, d.in(30, 50), bh + 10, wall, {150, 180, 210, 255}, 0,
             static_cast<unsigned>(x));
  }
  Building(&p, w * 0.7, horizon - 120, 220, 110, {246, 242, 232, 255}, {140, 180, 210, 255}, 0, 77);
  FillRect(&p, static_cast<int>(w * 0.7) + 95, horizon - 160, 30, 42, {246, 242, 232, 255});
  // Starts at horizon + 20 and is drawn after the town, so it covers each house's lowest 10 rows.
  Ground(&p, horizon + 20, {150, 196, 120, 255}, {170, 206, 140, 255});
  for (int i = 0; i < 9; ++i)
    DrawCherryTree(&p, i * w / 8.0 + 20, h + 10.0, 230 + (i % 3) * 30, {248, 186, 206, 255});
  DrawPetals(&p, 45, 13, {255, 210, 225, 230}, 0, 0, w, h);
  return p;
}

Picture HauntedScene(int w, int h) {
  Picture p(w, h);
  const int horizon = h * 7 / 10;
  Sky(&p, horizon, {8, 10, 30, 255}, {40, 34, 80, 255});
  Stars(&p, 17, 90, horizon);
  Glow(&p, w * 0.15, h * 0.14, 30, {240, 240, 200, 110});
  Building(&p, w * 0.2, horizon - 220, w * 0.6, 240, {60, 56, 76, 255}, {26, 26, 44, 255}, 0.06, 9);
  FillPolygon(&p,
              {{w * 0.18, horizon - 220.0},
               {w * 0.82, horizon - 220.0},
               {w * 0.76, horizon - 270.0},
               {w * 0.24, horizon - 270.0}},
              {44, 40, 60, 255});
  Ground(&p, horizon + 20, {20, 24, 30, 255}, {36, 40, 50, 255});
  for (int i = 0; i < 6; ++i) {
    // Three trees against each edge, 50 pixels apart.
    DrawRoundTree(&p, i < 3 ? 30.0 + i * 50 : w - 30.0 - (i - 3) * 50, horizon + 40.0, 200,
                  {30, 50, 50, 255});
  }
  // Will-o'-the-wisps.
  Dice d(4);
  for (int i = 0; i < 5; ++i)
    Glow(&p, d.in(100, w - 100), d.in(h * 0.3, h * 0.8), 5, {150, 220, 255, 120});
  return p;
}

Picture SeasonScene(int w, int h, Season season) {
  Picture p(w, h);
  const int horizon = h * 64 / 100;
  struct Palette {
    Rgba skyTop, skyLow, far, near, ground, trees;
  };
  static const Palette kPalettes[] = {
      {{120, 170, 236, 255},
       {250, 226, 236, 255},
       {170, 190, 200, 255},
       {150, 196, 150, 255},
       {140, 186, 120, 255},
       {248, 184, 206, 255}},
      {{40, 130, 230, 255},
       {200, 236, 250, 255},
       {90, 150, 170, 255},
       {70, 160, 90, 255},
       {80, 160, 80, 255},
       {70, 160, 80, 255}},
      {{90, 80, 150, 255},
       {250, 180, 120, 255},
       {150, 110, 120, 255},
       {190, 120, 70, 255},
       {170, 120, 70, 255},
       {230, 110, 50, 255}},
      {{150, 176, 210, 255},
       {236, 240, 248, 255},
       {200, 210, 226, 255},
       {230, 236, 244, 255},
       {246, 248, 252, 255},
       {236, 240, 250, 255}},
  };
  // Indexed by the enum's integer value, so the table's rows must follow the order of Season's
  // values.
  const Palette& c = kPalettes[static_cast<int>(season)];
  Sky(&p, horizon, c.skyTop, c.skyLow);
  if (season == Season::kSummer) Clouds(&p, 41, 4, h / 8, h / 3, {255, 255, 255, 235});
  if (season == Season::kAutumn) Glow(&p, w * 0.7, horizon - 40, 40, {255, 210, 150, 140});
  Hills(&p, horizon - 30, 26, 100, 0.8, c.far);
  Hills(&p, horizon + 10, 18, 70, 2.2, c.near);
  // The ground's colour is at the bottom and a whitened version at its top.
  Ground(&p, horizon + 40, c.ground, Mixed(c.ground, {255, 255, 255, 255}, 0.15));
  // The slope's road and its row of trees.
  FillPolygon(&p,
              {{w * 0.3, h + 0.0},
               {w * 0.6, h + 0.0},
               {w * 0.53, horizon + 20.0},
               {w * 0.49, horizon + 20.0}},
              Mixed(c.ground, {220, 210, 200, 255}, 0.6));
  for (int i = 0; i < 4; ++i) {
    // Four pairs step t = 0, 1/3, 2/3, 1; the size shrinks from 0.5h to 0.22h as the trees move up
    // and toward the road.
    const double t = i / 3.0, size = h * (0.5 - 0.28 * t);
    if (season == Season::kSpring) {
      DrawCherryTree(&p, w * (0.18 + 0.26 * t), h * (1.0 - 0.3 * t), size, c.trees);
      DrawCherryTree(&p, w * (0.82 - 0.26 * t), h * (1.0 - 0.3 * t), size, c.trees);
    } else {
      DrawRoundTree(&p, w * (0.18 + 0.26 * t), h * (1.0 - 0.3 * t), size, c.trees);
      DrawRoundTree(&p, w * (0.82 - 0.26 * t), h * (1.0 - 0.3 * t), size, c.trees);
    }
  }
  if (season == Season::kSpring) DrawPetals(&p, 40, 3, {255, 214, 228, 230}, 0, 0, w, h);
  if (season == Season::kAutumn) DrawPetals(&p, 30, 5, {230, 120, 60, 230}, 0, 0, w, h);
  if (season == Season::kWinter) {
    Dice d(8);
    // Snow for winter: 160 flakes of radius 1.5–4, each taking three dice values.
    for (int i = 0; i < 160; ++i) {
      const double r = d.in(1.5, 4);
      FillDisc(&p, d.in(0, w), d.in(0, h), r, r, {255, 255, 255, 220});
    }
  }
  return p;
}

Picture MenuGround(int w, int h, Rgba top, Rgba bottom) {
  Picture p(w, h);
  VerticalGradient(&p, 0, 0, w, h, top, bottom);
  for (int i = 0; i < 5; ++i) {
    // Five discs of radius 60 to 260, all centred near the top-right corner, alpha 10 each.
    const double r = 60 + i * 50;
    FillDisc(&p, w * 0.9, h * 0.1, r, r, {255, 255, 255, 10});
  }
  // Seeded from the colours, so menus with different gradients get different petal layouts.
  DrawPetals(&p, 24, static_cast<unsigned>(top.r + bottom.b), {255, 220, 232, 90}, 0, 0, w, h);
  return p;
}

Picture SampleBackground(int index) {
  // Indices 0–4 pick fixed scenes; any other index, negative ones included, gives the hall.
  switch (index) {
    case 0:
      return RoomScene(800, 600);
    case 1:
      return SlopeScene(800, 600);
    case 2:
      return SchoolScene(800, 600, false);
    case 3:
      return SchoolScene(800, 600, true);
    case 4:
      return ShoreScene(800, 600);
    default:
      return HallScene(800, 600);
  }
}
