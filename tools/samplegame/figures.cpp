/*
 * Draws characters from polygons, discs and stroked lines, placed in head units that a Frame maps
 * to pixels around the head's centre at a given scale. Shapes are painted back to front, each
 * covering the last: DrawCharacter paints the back hair, then the body (legs and skirt only when
 * the picture reaches far enough down), then the head. Head in turn lays ears, skin, cheeks, eyes,
 * nose, mouth, front hair and brows in that order. DrawFace repaints only that head layer.
 * DrawPortrait draws a figure into its own picture and composites it through a rounded-rectangle
 * mask. Colours and hair style come from a fixed table indexed by character.
 */
#include "tools/samplegame/figures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/samplegame/shapes.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr Rgba kSkin{252, 228, 212, 255};
constexpr Rgba kSkinShade{236, 196, 180, 255};
constexpr Rgba kLine{70, 40, 40, 255};

// Both helpers keep the colour's alpha and pass t to Mixed towards a fixed near-black or white
// target.
Rgba Darker(Rgba c, double t = 0.3) {
  return Mixed(c, {20, 16, 30, c.a}, t);
}
Rgba Lighter(Rgba c, double t = 0.35) {
  return Mixed(c, {255, 255, 255, c.a}, t);
}

// Points relative to the head's centre, scaled.
struct Frame {
  // cx, cy is the head's centre in pixels and k is pixels per head unit; y grows downwards (legs
  // sit near 880). E.g. cx 200, cy 100, k 0.5: at(40, -20) gives (220, 90).
  double cx, cy, k;
  Point at(double x, double y) const { return {cx + x * k, cy + y * k}; }
  std::vector<Point> poly(std::initializer_list<Point> pts) const {
    std::vector<Point> v;
    for (const Point& q : pts) v.push_back(at(q.x, q.y));
    return v;
  }
  // The same outline mirrored to the right side, joined into one polygon.
  std::vector<Point> mirrored(std::initializer_list<Point> left) const {
    std::vector<Point> v;
    for (const Point& q : left) v.push_back(at(q.x, q.y));
    std::vector<Point> l(left);
    for (auto it = l.rbegin(); it != l.rend(); ++it) v.push_back(at(-it->x, it->y));
    return v;
  }
  // Radii and line widths scale with k like positions do, so a figure keeps its proportions at any
  // size.
  void disc(Picture* p, double x, double y, double rx, double ry, Rgba c) const {
    FillDisc(p, cx + x * k, cy + y * k, rx * k, ry * k, c);
  }
  void line(Picture* p, double x0, double y0, double x1, double y1, double w, Rgba c) const {
    StrokeLine(p, at(x0, y0), at(x1, y1), w * k, c);
  }
  void arc(Picture* p, double x, double y, double rx, double ry, double from, double to, double w,
           Rgba c) const {
    StrokePolyline(p, EllipsePoints(cx + x * k, cy + y * k, rx * k, ry * k, from, to), w * k, c);
  }
};

// Drawn first so body and face cover it. Ponytail and twin tails put a disc behind the head and
// tails outside it; the ponytail hangs on the +x side only, and each twin tail gets a ribbon disc.
void HairBack(Picture* p, const Frame& f, const Look& l) {
  const Rgba h = l.hair;
  switch (l.style) {
    case HairStyle::kLong:
      FillPolygon(
          p,
          f.mirrored(
              {{0, -86}, {-60, -70}, {-84, -20}, {-92, 80}, {-100, 200}, {-86, 250}, {-40, 236}}),
          h);
      break;
    case HairStyle::kBob:
      FillPolygon(
          p, f.mirrored({{0, -86}, {-64, -66}, {-86, -10}, {-88, 60}, {-76, 84}, {-40, 70}}), h);
      break;
    case HairStyle::kPonytail:
      f.disc(p, 0, -6, 74, 80, h);
      FillPolygon(
          p, f.poly({{40, -70}, {110, -60}, {130, 20}, {120, 140}, {96, 200}, {86, 120}, {70, 10}}),
          Darker(h, 0.12));
      break;
    case HairStyle::kTwinTails:
      f.disc(p, 0, -6, 74, 80, h);
      for (double d : {-1.0, 1.0}) {
        FillPolygon(p,
                    f.poly({{d * 60, -60},
                            {d * 108, -40},
                            {d * 128, 60},
                            {d * 118, 190},
                            {d * 96, 240},
                            {d * 88, 150},
                            {d * 70, 0}}),
                    Darker(h, 0.1));
        f.disc(p, d * 66, -58, 12, 12, l.ribbon);
      }
      break;
    case HairStyle::kShort:
      f.disc(p, 0, -8, 74, 78, h);
      break;
  }
}

void Body(Picture* p, const Frame& f, const Look& l, double bottom) {
  // E.g. bottom at cy + 600k gives reach 600, enough for the legs.
  const double reach = (bottom - f.cy) / f.k;  // how far down the picture goes, head units
  // Legs and shoes first, under the skirt.
  if (reach > 560) {
    for (double d : {-1.0, 1.0}) {
      FillPolygon(p,
                  f.poly({{d * 22, 560},
                          {d * 62, 560},
                          {d * 56, 760},
                          {d * 50, 880},
                          {d * 26, 880},
                          {d * 24, 760}}),
                  kSkin);
      FillPolygon(p, f.poly({{d * 24, 780}, {d * 55, 780}, {d * 50, 880}, {d * 26, 880}}),
                  {40, 42, 60, 255});
      f.disc(p, d * 40, 892, 26, 13, {70, 44, 36, 255});
    }
    // The skirt, pleated.
    FillPolygon(p, f.mirrored({{-92, 420}, {-150, 640}, {0, 652}}), Darker(l.cloth, 0.15));
    // Seven pleat lines fan out: tops 20 apart, bottoms 40 apart, e.g. i = -3 runs from (-60, 426)
    // to (-120, 644).
    for (int i = -3; i <= 3; ++i) {
      f.line(p, i * 20, 426, i * 40, 644, 2, Darker(l.cloth, 0.35));
    }
  }
  // Arms behind the torso's edge, then the torso.
  for (double d : {-1.0, 1.0}) {
    FillPolygon(p,
                f.poly({{d * 112, 122},
                        {d * 140, 170},
                        {d * 150, 300},
                        {d * 146, 420},
                        {d * 108, 424},
                        {d * 108, 300},
                        {d * 100, 190}}),
                Darker(l.cloth, 0.12));
    f.disc(p, d * 128, 438, 20, 22, kSkin);
  }
  FillPolygon(p, f.poly({{-22, 50}, {22, 50}, {24, 100}, {-24, 100}}), kSkinShade);
  FillPolygon(p,
              f.mirrored({{0, 82},
                          {-26, 82},
                          {-80, 98},
                          {-116, 124},
                          {-128, 190},
                          {-116, 300},
                          {-96, 420},
                          {-92, 448}}),
              l.cloth);
  // The collar's two lapels with a stripe, the opening and the ribbon.
  FillPolygon(p, f.poly({{-26, 82}, {26, 82}, {0, 176}}), kSkin);
  // The lapels are laid over the skin V just drawn, leaving a narrow opening at the middle, and
  // each gets a white stripe.
  for (double d : {-1.0, 1.0}) {
    FillPolygon(p, f.poly({{d * 26, 82}, {d * 84, 98}, {d * 46, 150}, {d * 2, 182}}), l.collar);
    f.line(p, d * 74, 104, d * 8, 172, 3, {250, 250, 250, 255});
  }
  // The bow's two wings, then two darker tails, then the knot last so it sits on top.
  for (double d : {-1.0, 1.0}) {
    FillPolygon(p, f.poly({{0, 176}, {d * 36, 158}, {d * 40, 194}}), l.ribbon);
    FillPolygon(p, f.poly({{0, 178}, {d * 16, 220}, {d * 4, 226}}), Darker(l.ribbon, 0.15));
  }
  f.disc(p, 0, 177, 9, 8, Darker(l.ribbon, 0.2));
  // A fold along each side.
  for (double d : {-1.0, 1.0}) f.line(p, d * 104, 190, d * 96, 400, 2, Darker(l.cloth, 0.3));
}

// Eyes are centred at x = ±27, y = 10. A smile draws one arc instead of an open eye. Otherwise the
// eye is built from a dark outline 1.5 larger, the white, the iris, the pupil, a highlight and the
// lid. Surprised gives ry 17, rx 13 and iris width 6 (wide eyes, small iris). Neutral gives ry 15,
// rx 11, iris 9. Sad and angry give ry 12.
void Eyes(Picture* p, const Frame& f, const Look& l, Expression e) {
  for (double d : {-1.0, 1.0}) {
    const double ex = d * 27, ey = 10;
    switch (e) {
      case Expression::kSmile:
        f.arc(p, ex, ey + 6, 12, 10, kPi * 1.1, kPi * 1.9, 4, kLine);
        break;
      case Expression::kSad:
      case Expression::kAngry:
      case Expression::kNeutral:
      case Expression::kSurprised: {
        const double ry = e == Expression::kSurprised ? 17 : e == Expression::kNeutral ? 15 : 12;
        const double rx = e == Expression::kSurprised ? 13 : 11;
        f.disc(p, ex, ey, rx + 1.5, ry + 1.5, kLine);
        f.disc(p, ex, ey, rx, ry, {255, 255, 255, 255});
        const double ir = e == Expression::kSurprised ? 6 : 9;
        f.disc(p, ex, ey + 2, ir, ry - 2, l.eyes);
        f.disc(p, ex, ey + 3, ir * 0.45, (ry - 2) * 0.45, Darker(l.eyes, 0.6));
        f.disc(p, ex + 3, ey - 4, 3, 3, {255, 255, 255, 255});
        // The upper lid, heavy on a sad or angry face.
        const double lid = e == Expression::kSad || e == Expression::kAngry ? 4.5 : 3.5;
        f.arc(p, ex, ey, rx + 1, ry + 1, kPi * 1.1, kPi * 1.9, lid, kLine);
        break;
      }
    }
  }
}

// Each brow runs from x = ±14 (inner) to ±40 (outer). Because y grows downwards, sad raises the
// inner ends (-24 against -12), angry lowers them (-8 against -20), and surprised lifts both.
void Brows(Picture* p, const Frame& f, Expression e) {
  for (double d : {-1.0, 1.0}) {
    double inner = -16, outer = -16;  // heights of the brow's ends
    switch (e) {
      case Expression::kSad:
        inner = -24, outer = -12;
        break;
      case Expression::kAngry:
        inner = -8, outer = -20;
        break;
      case Expression::kSurprised:
        inner = -30, outer = -28;
        break;
      case Expression::kSmile:
        inner = -20, outer = -18;
        break;
      case Expression::kNeutral:
        break;
    }
    f.line(p, d * 14, inner, d * 40, outer, 3.5, Darker(kLine, 0.1));
  }
}

void Mouth(Picture* p, const Frame& f, Expression e) {
  const Rgba lip{150, 60, 70, 255};
  switch (e) {
    case Expression::kNeutral:
      f.arc(p, 0, 34, 10, 6, kPi * 0.2, kPi * 0.8, 3, lip);
      break;
    case Expression::kSmile: {
      // An ellipse swept from 0 to π is filled as a half-ellipse closed along its chord, with the
      // disc below it as the tongue.
      std::vector<Point> m = EllipsePoints(f.cx, f.cy + 38 * f.k, 15 * f.k, 13 * f.k, 0, kPi);
      FillPolygon(p, m, {170, 60, 70, 255});
      f.disc(p, 0, 46, 8, 4, {240, 140, 150, 255});
      break;
    }
    case Expression::kSad:
      f.arc(p, 0, 50, 10, 7, kPi * 1.15, kPi * 1.85, 3, lip);
      break;
    case Expression::kAngry:
      f.arc(p, 0, 48, 12, 5, kPi * 1.1, kPi * 1.9, 3.5, lip);
      // One translucent disc (alpha 200) on the +x side of the forehead only.
      f.disc(p, 58, -50, 8, 8, {220, 60, 60, 200});  // a flush of temper
      break;
    case Expression::kSurprised:
      f.disc(p, 0, 42, 8, 10, lip);
      f.disc(p, 0, 44, 5, 6, {110, 40, 50, 255});
      break;
  }
}

// Drawn after the eyes so the fringe may overlap them. The fringe points appended after the cap's
// half-ellipse give it its jagged lower edge.
void HairFront(Picture* p, const Frame& f, const Look& l) {
  // A cap over the forehead with a fringe of points.
  std::vector<Point> cap = EllipsePoints(f.cx, f.cy - 8 * f.k, 72 * f.k, 80 * f.k, kPi, 2 * kPi);
  const double fringe[][2] = {{70, 30},  {56, -8},   {44, 4},  {30, -16},  {16, 0},  {0, -20},
                              {-14, -2}, {-28, -18}, {-42, 2}, {-56, -10}, {-70, 30}};
  for (const auto& q : fringe) cap.push_back(f.at(q[0], q[1]));
  FillPolygon(p, cap, l.hair);
  // Side locks framing the face.
  const double lock = l.style == HairStyle::kShort ? 40 : 90;
  for (double d : {-1.0, 1.0}) {
    FillPolygon(
        p, f.poly({{d * 72, -20}, {d * 76, 30}, {d * 70, lock}, {d * 58, lock - 20}, {d * 58, 0}}),
        l.hair);
  }
  // The shine.
  f.arc(p, 0, -20, 52, 50, kPi * 1.2, kPi * 1.45, 6, Lighter(l.hair, 0.35));
  f.arc(p, 0, -20, 52, 50, kPi * 1.55, kPi * 1.75, 6, Lighter(l.hair, 0.35));
}

// Ears go first so the face covers their inner halves. The cheeks are translucent (alpha 90).
// Brows come last so they show over the fringe.
void Head(Picture* p, const Frame& f, const Look& l, Expression e) {
  for (double d : {-1.0, 1.0}) f.disc(p, d * 66, 12, 10, 15, kSkinShade);
  FillPolygon(p, f.mirrored({{0, -70}, {-64, -40}, {-66, 20}, {-50, 56}, {-20, 74}}), kSkin);
  for (double d : {-1.0, 1.0}) f.disc(p, d * 40, 32, 12, 6, {248, 160, 170, 90});
  Eyes(p, f, l, e);
  f.line(p, 2, 22, 0, 26, 2, kSkinShade);  // the nose
  Mouth(p, f, e);
  HairFront(p, f, l);
  Brows(p, f, e);
}

}  // namespace

// Each entry lists hair, eyes, cloth, collar, ribbon, then style. Out-of-range k is clamped onto
// the 17 entries, e.g. -5 gives entry 0 and 99 gives entry 16.
Look CharacterLook(int k) {
  static const Look kLooks[] = {
      {{150, 86, 52, 255},
       {180, 110, 40, 255},
       {44, 56, 110, 255},
       {34, 44, 90, 255},
       {214, 52, 64, 255},
       HairStyle::kPonytail},
      {{46, 46, 72, 255},
       {70, 90, 160, 255},
       {236, 238, 246, 255},
       {50, 70, 140, 255},
       {60, 110, 200, 255},
       HairStyle::kLong},
      {{228, 150, 160, 255},
       {200, 80, 120, 255},
       {120, 50, 70, 255},
       {90, 34, 50, 255},
       {250, 190, 60, 255},
       HairStyle::kTwinTails},
      {{238, 208, 126, 255},
       {80, 150, 100, 255},
       {70, 110, 80, 255},
       {46, 80, 56, 255},
       {230, 90, 90, 255},
       HairStyle::kBob},
      {{232, 140, 70, 255},
       {190, 100, 40, 255},
       {236, 226, 200, 255},
       {190, 110, 60, 255},
       {240, 200, 60, 255},
       HairStyle::kShort},
      {{130, 44, 50, 255},
       {160, 60, 60, 255},
       {60, 60, 70, 255},
       {40, 40, 50, 255},
       {200, 70, 90, 255},
       HairStyle::kLong},
      {{40, 40, 48, 255},
       {60, 60, 80, 255},
       {38, 40, 58, 255},
       {28, 28, 40, 255},
       {220, 200, 90, 255},
       HairStyle::kShort},
      {{110, 70, 150, 255},
       {130, 80, 180, 255},
       {220, 220, 240, 255},
       {110, 70, 150, 255},
       {170, 90, 200, 255},
       HairStyle::kBob},
      {{90, 140, 200, 255},
       {50, 120, 190, 255},
       {40, 70, 120, 255},
       {30, 50, 90, 255},
       {240, 240, 250, 255},
       HairStyle::kLong},
      {{200, 120, 60, 255},
       {100, 160, 70, 255},
       {90, 140, 90, 255},
       {60, 100, 60, 255},
       {250, 150, 60, 255},
       HairStyle::kPonytail},
      {{220, 220, 232, 255},
       {120, 120, 200, 255},
       {60, 60, 100, 255},
       {40, 40, 80, 255},
       {140, 140, 220, 255},
       HairStyle::kLong},
      {{250, 180, 200, 255},
       {230, 100, 140, 255},
       {250, 236, 240, 255},
       {230, 120, 160, 255},
       {240, 90, 130, 255},
       HairStyle::kTwinTails},
      {{70, 50, 40, 255},
       {120, 80, 60, 255},
       {120, 100, 80, 255},
       {90, 70, 56, 255},
       {200, 180, 150, 255},
       HairStyle::kBob},
      {{240, 240, 250, 255},
       {100, 170, 220, 255},
       {180, 210, 240, 255},
       {80, 120, 180, 255},
       {120, 180, 240, 255},
       HairStyle::kLong},
      {{180, 150, 90, 255},
       {140, 110, 60, 255},
       {150, 90, 110, 255},
       {110, 60, 80, 255},
       {250, 230, 140, 255},
       HairStyle::kPonytail},
      {{90, 80, 70, 255},
       {90, 80, 70, 255},
       {110, 110, 120, 255},
       {80, 80, 90, 255},
       {160, 160, 170, 255},
       HairStyle::kShort},
      {{60, 40, 30, 255},
       {70, 50, 40, 255},
       {240, 240, 236, 255},
       {140, 60, 40, 255},
       {140, 60, 40, 255},
       HairStyle::kShort},
  };
  return kLooks[std::clamp(k, 0, static_cast<int>(std::size(kLooks)) - 1)];
}

void DrawCharacter(Picture* p, double cx, double headY, double scale, const Look& look,
                   Expression e, double bottomY) {
  // One Frame is shared by all three layers, so they line up.
  const Frame f{cx, headY, scale};
  HairBack(p, f, look);
  Body(p, f, look, bottomY);
  Head(p, f, look, e);
}

void DrawFace(Picture* p, double cx, double headY, double scale, const Look& look, Expression e) {
  // Given the same centre and scale as DrawCharacter, this Frame matches it, so the new face lands
  // exactly on the old one.
  Head(p, Frame{cx, headY, scale}, look, e);
}

void DrawPortrait(Picture* p, int x, int y, int w, int h, const Look& look, Expression e,
                  Rgba ground, bool lit) {
  // The figure is drawn on its own clear picture first, so it can be cut to the frame before it
  // touches p.
  Picture bust(w, h, kClear);
  // E.g. a 200 x 300 box gives r = 36, a scale of 200 / 230 ≈ 0.87 and the head's centre at y =
  // 138.
  const double r = std::min(w, h) * 0.18;
  ShadeRoundedRect(&bust, 0, 0, w, h, r, lit ? Mixed(ground, {255, 255, 255, 255}, 0.45) : ground,
                   Mixed(ground, {20, 20, 40, 255}, lit ? 0.05 : 0.3));
  const double scale = std::min(w, h) / 230.0;
  // Bottom = h gives a reach of 0.54 h / scale; a square box reaches only about 124 head units, so
  // no legs are drawn.
  DrawCharacter(&bust, w / 2.0, h * 0.46, scale, look, e, h);
  // Cut to the frame: what lies outside the rounded corners goes.
  Picture clip(w, h, kClear);
  // Only this mask's alpha is used: it is passed to BlendPixel for every bust pixel.
  FillRoundedRect(&clip, 0, 0, w, h, r, {255, 255, 255, 255});
  for (int yy = 0; yy < h; ++yy) {
    for (int xx = 0; xx < w; ++xx) {
      const Rgba& c = bust.at(xx, yy);
      // Fully transparent bust pixels are skipped; the rest are blended at their place in the box.
      if (c.a) BlendPixel(p, x + xx, y + yy, c, clip.at(xx, yy).a);
    }
  }
  // The border is stroked last, over the composited figure's edge.
  StrokeRoundedRect(p, x, y, w, h, r, lit ? 3 : 2,
                    lit ? Rgba{255, 250, 230, 255} : Rgba{232, 200, 130, 255});
}
