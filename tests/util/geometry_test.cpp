/*
 * Checks the integer polar helpers, where PolarToXY takes degrees and PolarToXY100 takes
 * hundredths of a degree and both must yield the same point. It also checks AngleAndDistance,
 * which turns a vector back into an angle in hundredths of a degree and a whole-number distance.
 */
#include "common/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Geometry, Polar) {
  struct {
    int32_t angle, radius, x, y;
  } cases[] = {
      {0, 100, 100, 0}, {90, 100, 0, 100}, {180, 50, -50, 0}, {45, 100, 70, 70}, {-90, 10, 0, -10}};
  for (const auto& c : cases) {
    int32_t x, y;
    PolarToXY(c.angle, c.radius, &x, &y);
    EXPECT_EQ(x, c.x) << c.angle;
    EXPECT_EQ(y, c.y) << c.angle;
    PolarToXY100(c.angle * 100, c.radius, &x, &y);
    EXPECT_EQ(x, c.x) << c.angle;
    EXPECT_EQ(y, c.y) << c.angle;
  }
}

TEST(Geometry, AngleAndDistanceInvertsPolar) {
  struct {
    int32_t x2, y2, angle, distance;
  } cases[] = {{10, 0, 0, 10},
               {0, 10, 9000, 10},
               {-10, 0, 18000, 10},
               {0, -10, 27000, 10},
               {3, 4, 5313, 4} /* 4.999..., truncated */,
               {0, 0, 0, 0}};
  for (const auto& c : cases) {
    int32_t angle, distance;
    AngleAndDistance(0, 0, c.x2, c.y2, &angle, &distance);
    EXPECT_EQ(angle, c.angle) << c.x2 << "," << c.y2;
    EXPECT_EQ(distance, c.distance) << c.x2 << "," << c.y2;
  }
  // Every whole-degree direction comes back within a hundredth of a degree.
  for (int deg = 0; deg < 360; ++deg) {
    int32_t x, y, angle, distance;
    PolarToXY(deg, 10000, &x, &y);
    AngleAndDistance(0, 0, x, y, &angle, &distance);
    int diff = std::abs(angle - deg * 100);
    // Taking the shorter way round the circle keeps direction 0 from failing when the result wraps
    // to 35999.
    EXPECT_LE(std::min(diff, 36000 - diff), 1) << deg;
    // A tolerance of 2 allows for x and y having already lost their fractions.
    EXPECT_NEAR(distance, 10000, 2) << deg;
  }
}

}  // namespace
