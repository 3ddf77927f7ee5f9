/*
 * Checks that StickDirection starts a direction only when the stick reaches 16000 either way,
 * keeps a held direction while past 12000, and switches at once when flicked across.
 */
#include <gtest/gtest.h>

#include "player/platform/sdl/sdl_platform.h"

namespace {

TEST(StickDirection, DeadZoneAndHysteresis) {
  const struct {
    int16_t value;
    // The direction returned for the stick's previous reading, which sets the hysteresis
    // threshold.
    int previous;
    int direction;
  } cases[] = {
      {0, 0, 0},       {15999, 0, 0},    {16000, 0, 1},   {-16000, 0, -1}, {32767, 0, 1},
      {-32768, 0, -1}, {13000, 1, 1},  // held: stays past 12000
      {11999, 1, 0},   {-13000, -1, -1}, {-11999, -1, 0}, {-20000, 1, -1},  // flicked across: the
                                                                            // other way at once
  };
  for (const auto& c : cases) {
    // Names the failing case's inputs, since every case shares one loop.
    SCOPED_TRACE(::testing::Message() << c.value << " after " << c.previous);
    EXPECT_EQ(StickDirection(c.value, c.previous), c.direction);
  }
}

}  // namespace
