// Antialiased shapes for the sample game's pictures. Every shape is blended
// over what is there ("over" compositing), so shapes on a clear picture get
// soft alpha edges and shapes on an opaque one soft colour edges.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/samplegame/picture.h"

struct Point {
  double x = 0, y = 0;
};

// Blends c over the pixel with a coverage of 0..255 (c's own alpha counts too).
void BlendPixel(Picture* p, int x, int y, Rgba c, int coverage = 255);

// A closed polygon, even-odd filled, with a colour per pixel.
void FillPolygonWith(Picture* p, const std::vector<Point>& points,
                     const std::function<Rgba(int x, int y)>& colour);
void FillPolygon(Picture* p, const std::vector<Point>& points, Rgba c);

// Outline points of shapes, for filling or for building larger shapes.
std::vector<Point> EllipsePoints(double cx, double cy, double rx, double ry, double from = 0,
                                 double to = 6.283185307179586);
std::vector<Point> RoundedRectPoints(double x, double y, double w, double h, double r);

void FillDisc(Picture* p, double cx, double cy, double rx, double ry, Rgba c);
void FillRoundedRect(Picture* p, double x, double y, double w, double h, double r, Rgba c);
// A rounded rectangle shaded from top to bottom.
void ShadeRoundedRect(Picture* p, double x, double y, double w, double h, double r, Rgba top,
                      Rgba bottom);
// A rounded frame `width` thick inside the rectangle's edge.
void StrokeRoundedRect(Picture* p, double x, double y, double w, double h, double r, double width,
                       Rgba c);
// Lines with round ends.
void StrokeLine(Picture* p, Point a, Point b, double width, Rgba c);
void StrokePolyline(Picture* p, const std::vector<Point>& points, double width, Rgba c);

// Colour arithmetic.
Rgba Mixed(Rgba a, Rgba b, double t);  // t = 0 gives a, 1 gives b
Rgba WithAlpha(Rgba c, uint8_t a);

// Text drawn through a coverage mask: with an outline of `outlineWidth`
// pixels and a drop shadow `shadowOffset` down and right, when their colours
// are not clear. (x, y) is the top-left corner, as for DrawText.
struct TextStyle {
  int size = 20;
  Rgba fill{255, 255, 255, 255};
  Rgba outline = kClear;
  int outlineWidth = 0;
  Rgba shadow = kClear;
  int shadowOffset = 0;
};
void DrawStyledText(Picture* p, int x, int y, const std::string& utf8, const TextStyle& style);
void DrawStyledTextCentred(Picture* p, int x, int y, int w, int h, const std::string& utf8,
                           const TextStyle& style);

// Key-coloured sheets: pixels at least half covered become opaque in their
// own colour, the rest the key colour.
void FlattenToKey(Picture* p);
// Rounds every channel to a multiple of `step`, so that a picture of a few
// colours and their antialiased blends keeps within a palette.
void ReduceColours(Picture* p, int step);
