// The 16 ms frame pacing. A late query runs one tick and moves the deadline
// past the present in whole periods: missed ticks are skipped, never made up
// in a burst.
#pragma once

#include <cstdint>

struct FrameTimer {
  uint32_t now = 0;
  uint32_t nextDeadline = 0;
  uint32_t period = 16;

  void Start(uint32_t clock, uint32_t periodMs = 16) {
    period = periodMs;
    now = clock;
    nextDeadline = clock + periodMs;
  }

  // True when a tick is due at this clock reading.
  bool TickDue(uint32_t clock) {
    now = clock;
    // Differences, not plain comparisons, keep the timer right across the
    // clock's wrap after 49 days.
    if (static_cast<int32_t>(now - nextDeadline) < 0) return false;
    const uint32_t late = now - nextDeadline;
    nextDeadline += (late / period + 1) * period;
    return true;
  }
};
