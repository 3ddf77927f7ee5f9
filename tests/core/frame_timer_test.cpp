/*
 * Checks how FrameTimer paces frames. After Start(clock), each TickDue(clock) reports at most one
 * tick and stores the clock in now. When it ticks, it moves nextDeadline forward by whole 16 ms
 * periods until the deadline lies past the clock. The cases cover early, exact, late, stalled and
 * wrapping clocks.
 */
#include "player/core/frame_timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Query {
  uint32_t clock;
  bool due;
  uint32_t nextDeadline;
};

struct PacingCase {
  const char* name;
  uint32_t start;
  std::vector<Query> queries;
};

TEST(FrameTimer, TicksAtMostOncePerQueryAndSkipsMissedPeriods) {
  // In the wrap case, 0xFFFFFFF0 plus 16 wraps to a deadline of 0. The query at 0xFFFFFFFF is
  // therefore still early, and 0 ticks.
  const PacingCase cases[] = {
      {"early query waits", 1000, {{1015, false, 1016}, {1016, true, 1032}}},
      {"exactly on the deadline ticks once", 0, {{16, true, 32}, {16, false, 32}, {31, false, 32}}},
      // 40 ms past the deadline: one tick, the deadline jumps three periods
      // to lie 8 ms ahead, and no second tick follows at once.
      {"late by 40 ms", 0, {{56, true, 64}, {56, false, 64}, {63, false, 64}, {64, true, 80}}},
      {"a long stall is one tick", 0, {{16 + 16 * 1000 + 5, true, 16 + 16 * 1001}}},
      {"across the clock's wrap",
       0xFFFFFFF0u,
       {{0xFFFFFFFFu, false, 0}, {0, true, 16}, {3, false, 16}}},
  };
  for (const PacingCase& c : cases) {
    SCOPED_TRACE(c.name);
    FrameTimer timer;
    timer.Start(c.start);
    for (const Query& q : c.queries) {
      SCOPED_TRACE(q.clock);
      EXPECT_EQ(timer.TickDue(q.clock), q.due);
      EXPECT_EQ(timer.nextDeadline, q.nextDeadline);
      EXPECT_EQ(timer.now, q.clock);
    }
  }
}

}  // namespace
