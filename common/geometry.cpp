/*
 * Converts polar positions to screen offsets, truncating toward zero, and measures the angle and
 * distance between two points in hundredths of a degree.
 */
#include "common/geometry.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

void PolarToXY(int32_t angleDegrees, int32_t radius, int32_t* x, int32_t* y) {
  double a = angleDegrees * kPi / 180.0;
  *x = static_cast<int32_t>(std::trunc(radius * std::cos(a)));
  *y = static_cast<int32_t>(std::trunc(radius * std::sin(a)));
}

void PolarToXY100(int32_t angleHundredths, int32_t radius, int32_t* x, int32_t* y) {
  double a = angleHundredths * kPi / 18000.0;
  *x = static_cast<int32_t>(std::trunc(radius * std::cos(a)));
  *y = static_cast<int32_t>(std::trunc(radius * std::sin(a)));
}

void AngleAndDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* angle,
                      int32_t* distance) {
  double dx = static_cast<double>(x2) - x1;
  double dy = static_cast<double>(y2) - y1;
  double theta = std::atan2(dy, dx);
  // Hundredths of a degree, turned the other way and folded into 0..35999 so
  // that the result turns the same way as atan2 itself.
  int32_t r = static_cast<int32_t>(std::trunc(theta * 57.29577951308232 * -100.0));
  // From (0,0) to (0,10) theta is pi/2, r is -9000, then 27000, and the angle becomes 9000.
  if (r < 0) r += 36000;
  *angle = r == 0 ? 0 : 36000 - r;
  // On a vertical line cos(theta) is almost zero, so dx / cos would come out as 0 instead of the
  // gap.
  if (x1 == x2) {
    *distance = static_cast<int32_t>(std::fabs(dy));
  } else {
    *distance = static_cast<int32_t>(std::trunc(dx / std::cos(theta)));
  }
}
