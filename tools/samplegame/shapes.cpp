/*
 * Rasterises antialiased shapes and styled text into a Picture. Every filled shape ends in
 * FillPolygonWith, which samples each pixel row on four sub-rows and measures the exact horizontal
 * span covered on each. It hands the summed coverage to BlendPixel, which composites over the
 * pixel already there. Ellipses, rounded rectangles, frames and round-ended lines are built as
 * outline point lists and filled this way. Text instead goes through a coverage mask, grown for
 * outlines and laid down as shadow, then outline, then fill.
 */
#include "tools/samplegame/shapes.h"

#include <algorithm>
#include <cmath>

namespace {

// Coverage is a quarter pixel vertically but exact horizontally; more sub-rows smooth
// near-horizontal edges at a linear cost in time.
constexpr int kSubRows = 4;  // vertical samples per pixel row
constexpr double kPi = 3.141592653589793;

// Rounds to the nearest integer before clamping, so 255.6 becomes 255 and -0.4 becomes 0.
uint8_t Clamp8(double v) {
  return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
}

}  // namespace

// A non-premultiplied "over": the source weight a is c's alpha scaled by coverage, the destination
// keeps d.a times the uncovered share, and colours are averaged by those weights. On a clear pixel
// below is 0, so the result is c's colour with alpha a. On an opaque pixel, an opaque c at
// coverage 128 gives a = 128, below = 127 and a colour about halfway between.
void BlendPixel(Picture* p, int x, int y, Rgba c, int coverage) {
  if (x < 0 || y < 0 || x >= p->width || y >= p->height || coverage <= 0) return;
  const int a = c.a * std::min(coverage, 255) / 255;
  if (a == 0) return;
  Rgba& d = p->at(x, y);
  const int below = d.a * (255 - a) / 255;  // what still shows of the pixel
  const int out = a + below;
  if (out == 0) return;
  d.r = static_cast<uint8_t>((c.r * a + d.r * below) / out);
  d.g = static_cast<uint8_t>((c.g * a + d.g * below) / out);
  d.b = static_cast<uint8_t>((c.b * a + d.b * below) / out);
  d.a = static_cast<uint8_t>(out);
}

void FillPolygonWith(Picture* p, const std::vector<Point>& pts,
                     const std::function<Rgba(int, int)>& colour) {
  // Fewer than three points enclose nothing.
  if (pts.size() < 3) return;
  double minY = pts[0].y, maxY = pts[0].y, minX = pts[0].x, maxX = pts[0].x;
  for (const Point& q : pts) {
    minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
    minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
  }
  // The bounding box is clipped to the picture, so off-picture parts cost nothing and every cover
  // index stays in range.
  const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
  const int y1 = std::min(p->height - 1, static_cast<int>(std::ceil(maxY)));
  const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
  const int x1 = std::min(p->width - 1, static_cast<int>(std::ceil(maxX)));
  if (x0 > x1) return;
  std::vector<double> cover(size_t(x1 - x0 + 2));
  std::vector<double> xs;
  for (int y = y0; y <= y1; ++y) {
    std::fill(cover.begin(), cover.end(), 0.0);
    bool any = false;
    for (int s = 0; s < kSubRows; ++s) {
      // Sub-row centres sit at y + 0.125, 0.375, 0.625 and 0.875.
      const double sy = y + (s + 0.5) / kSubRows;
      xs.clear();
      for (size_t i = 0; i < pts.size(); ++i) {
        const Point& a = pts[i];
        const Point& b = pts[(i + 1) % pts.size()];
        // The half-open test counts a vertex shared by two edges once, and it skips horizontal
        // edges, which would divide by zero below.
        if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) {
          xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
      }
      // Sorted crossings pair up as entry and exit, which gives the even-odd rule: a region inside
      // two outlines is skipped.
      std::sort(xs.begin(), xs.end());
      for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        const double l = std::max<double>(xs[i], x0), r = std::min<double>(xs[i + 1], x1 + 1);
        if (r <= l) continue;
        any = true;
        for (int px = static_cast<int>(std::floor(l)); px < r; ++px) {
          // Each pixel gets the exact length of span over it, a quarter per sub-row. A pixel half
          // covered on all four sub-rows sums to 0.5 and blends at coverage 128.
          cover[size_t(px - x0)] +=
              (std::min<double>(r, px + 1) - std::max<double>(l, px)) / kSubRows;
        }
      }
    }
    if (!any) continue;
    for (int x = x0; x <= x1; ++x) {
      const double c = cover[size_t(x - x0)];
      // Sums below 0.002, which would round to a coverage of at most 1, are dropped.
      if (c > 0.002) BlendPixel(p, x, y, colour(x, y), static_cast<int>(c * 255 + 0.5));
    }
  }
}

void FillPolygon(Picture* p, const std::vector<Point>& pts, Rgba c) {
  FillPolygonWith(p, pts, [c](int, int) { return c; });
}

std::vector<Point> EllipsePoints(double cx, double cy, double rx, double ry, double from,
                                 double to) {
  // The segment count is about one per three pixels of (rx + ry) times the angle, clamped to
  // 12..720. For example, rx = ry = 10 over a full turn gives 41. Both ends are included, so a
  // full turn repeats its first point.
  const int n = std::clamp(static_cast<int>((rx + ry) * std::abs(to - from) / 3), 12, 720);
  std::vector<Point> v;
  v.reserve(size_t(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const double t = from + (to - from) * i / n;
    v.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
  }
  return v;
}

std::vector<Point> RoundedRectPoints(double x, double y, double w, double h, double r) {
  // The radius may not exceed half the shorter side, so the corner arcs never cross.
  r = std::clamp(r, 0.0, std::min(w, h) / 2);
  std::vector<Point> v;
  // Each row is a corner's arc centre and starting angle. With y pointing down, the corners run
  // top-right, bottom-right, bottom-left, top-left, each arc a quarter turn, so the arcs chain
  // into one outline.
  const double corners[4][3] = {{x + w - r, y + r, -kPi / 2},
                                {x + w - r, y + h - r, 0},
                                {x + r, y + h - r, kPi / 2},
                                {x + r, y + r, kPi}};
  for (const auto& c : corners) {
    // Without a radius, each corner is a single point.
    if (r <= 0) {
      v.push_back({c[0], c[1]});
      continue;
    }
    for (const Point& q : EllipsePoints(c[0], c[1], r, r, c[2], c[2] + kPi / 2)) v.push_back(q);
  }
  return v;
}

void FillDisc(Picture* p, double cx, double cy, double rx, double ry, Rgba c) {
  FillPolygon(p, EllipsePoints(cx, cy, rx, ry), c);
}

void FillRoundedRect(Picture* p, double x, double y, double w, double h, double r, Rgba c) {
  FillPolygon(p, RoundedRectPoints(x, y, w, h, r), c);
}

void ShadeRoundedRect(Picture* p, double x, double y, double w, double h, double r, Rgba top,
                      Rgba bottom) {
  // Row colour runs from top at the rectangle's top edge to bottom at its last row; a height of 1
  // or less uses top throughout.
  FillPolygonWith(p, RoundedRectPoints(x, y, w, h, r),
                  [=](int, int py) { return Mixed(top, bottom, h > 1 ? (py - y) / (h - 1) : 0); });
}

void StrokeRoundedRect(Picture* p, double x, double y, double w, double h, double r, double width,
                       Rgba c) {
  // The even-odd rule leaves the inner outline's inside open.
  std::vector<Point> ring = RoundedRectPoints(x, y, w, h, r);
  const std::vector<Point> inner = RoundedRectPoints(x + width, y + width, w - 2 * width,
                                                     h - 2 * width, std::max(0.0, r - width));
  // The outer outline is closed and the inner one is joined in reverse, making one polygon whose
  // inner area is crossed twice and so left empty.
  ring.push_back(ring.front());
  ring.insert(ring.end(), inner.rbegin(), inner.rend());
  ring.push_back(inner.back());
  FillPolygon(p, ring, c);
}

void StrokeLine(Picture* p, Point a, Point b, double width, Rgba c) {
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  const double h = width / 2;
  // A zero-length line becomes a dot as wide as the line.
  if (len < 1e-6) {
    FillDisc(p, a.x, a.y, h, h, c);
    return;
  }
  // A capsule: two half discs joined by the line's sides.
  const double angle = std::atan2(dy, dx);
  // The forward half disc is centred on b and the back half on a; joining them in order makes the
  // two straight sides.
  std::vector<Point> v = EllipsePoints(b.x, b.y, h, h, angle - kPi / 2, angle + kPi / 2);
  const std::vector<Point> back =
      EllipsePoints(a.x, a.y, h, h, angle + kPi / 2, angle + 3 * kPi / 2);
  v.insert(v.end(), back.begin(), back.end());
  FillPolygon(p, v, c);
}

void StrokePolyline(Picture* p, const std::vector<Point>& pts, double width, Rgba c) {
  if (pts.size() == 1) StrokeLine(p, pts[0], pts[0], width, c);
  // Opaque segments are drawn one by one, since an opaque, fully covered pixel drawn again keeps
  // its colour.
  if (c.a == 255) {
    for (size_t i = 0; i + 1 < pts.size(); ++i) StrokeLine(p, pts[i], pts[i + 1], width, c);
    return;
  }
  // A translucent line would darken where its pieces overlap: draw it opaque
  // on a clear sheet and lay that down once.
  Picture layer(p->width, p->height, kClear);
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    StrokeLine(&layer, pts[i], pts[i + 1], width, WithAlpha(c, 255));
  }
  for (int y = 0; y < p->height; ++y) {
    for (int x = 0; x < p->width; ++x) {
      const Rgba& l = layer.at(x, y);
      // The layer holds c's colour with coverage as alpha, so each pixel is blended once with c's
      // own alpha at that coverage.
      if (l.a) BlendPixel(p, x, y, WithAlpha(l, c.a), l.a);
    }
  }
}

Rgba Mixed(Rgba a, Rgba b, double t) {
  // t is clamped and each channel is rounded: halfway from 0 to 255 gives 128.
  t = std::clamp(t, 0.0, 1.0);
  return {Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t),
          Clamp8(a.b + (b.b - a.b) * t), Clamp8(a.a + (b.a - a.a) * t)};
}

Rgba WithAlpha(Rgba c, uint8_t a) {
  c.a = a;
  return c;
}

namespace {

// Grows a mask by r pixels with a round pen. Each output is the largest neighbour weighted by
// distance: full within r, fading linearly to nothing at r + 1. The cost is width × height × (2r +
// 1)², and the scan moves to the next pixel once 255 is reached.
Mask Dilated(const Mask& m, int r) {
  Mask out = m;
  for (int y = 0; y < m.height; ++y) {
    for (int x = 0; x < m.width; ++x) {
      int best = 0;
      for (int dy = -r; dy <= r && best < 255; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
          const int sx = x + dx, sy = y + dy;
          if (sx < 0 || sy < 0 || sx >= m.width || sy >= m.height) continue;
          // A round pen: the corner pixels of the square count in part.
          const double d = std::hypot(dx, dy) - r;
          const double weight = d <= 0 ? 1.0 : std::max(0.0, 1.0 - d);
          best = std::max(best, static_cast<int>(m.at(sx, sy) * weight));
        }
      }
      out.coverage[size_t(y) * m.width + x] = static_cast<uint8_t>(best);
    }
  }
  return out;
}

// Blends c with the mask as coverage, the mask's top-left at (x, y); BlendPixel drops pixels off
// the picture.
void LayMask(Picture* p, const Mask& m, int x, int y, Rgba c) {
  for (int my = 0; my < m.height; ++my) {
    for (int mx = 0; mx < m.width; ++mx) {
      if (const int cov = m.at(mx, my)) BlendPixel(p, x + mx, y + my, c, cov);
    }
  }
}

}  // namespace

void DrawStyledText(Picture* p, int x, int y, const std::string& utf8, const TextStyle& s) {
  // The mask is padded on every side by enough for the outline and shadow, plus 2. It is laid at
  // (x - pad, y - pad) so the glyphs land at (x, y).
  const int pad = std::max(s.outlineWidth, 0) + std::max(s.shadowOffset, 0) + 2;
  const Mask text = TextMask(s.size, utf8, pad);
  // A mask no wider than its padding holds no text, so nothing is drawn.
  if (text.width <= 2 * pad) return;
  // Shadow and outline share the grown mask; each later layer covers the one before.
  const Mask outer = s.outlineWidth > 0 ? Dilated(text, s.outlineWidth) : text;
  if (s.shadow.a && s.shadowOffset > 0) {
    LayMask(p, outer, x - pad + s.shadowOffset, y - pad + s.shadowOffset, s.shadow);
  }
  if (s.outline.a && s.outlineWidth > 0) LayMask(p, outer, x - pad, y - pad, s.outline);
  LayMask(p, text, x - pad, y - pad, s.fill);
}

void DrawStyledTextCentred(Picture* p, int x, int y, int w, int h, const std::string& utf8,
                           const TextStyle& s) {
  const int tw = TextWidth(s.size, utf8);
  // Centres by integer halves, taking the text's height as its size; text wider than w starts left
  // of x.
  DrawStyledText(p, x + (w - tw) / 2, y + (h - s.size) / 2, utf8, s);
}

void FlattenToKey(Picture* p) {
  // Alpha 128 or more becomes opaque in its own colour; anything less becomes the key colour.
  for (Rgba& c : p->pixels) c = c.a >= 128 ? WithAlpha(c, 255) : kMagenta;
}

void ReduceColours(Picture* p, int step) {
  for (Rgba& c : p->pixels) {
    for (uint8_t* v : {&c.r, &c.g, &c.b}) {
      *v = static_cast<uint8_t>(std::min(255, (*v + step / 2) / step * step));
    }
  }
}
