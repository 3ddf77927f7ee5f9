#include "player/core/row_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Every row of the range is handed out exactly once and nothing outside it,
// for ranges shorter than the band count, uneven ones and long ones; some
// jobs come right after the last one (the worker still watching) and some
// after a pause long enough for it to have gone to sleep.
TEST(RowWorker, CoversEachRowOnceWhetherTheWorkerIsAwakeOrAsleep) {
  struct Case {
    int32_t top, bottom;
  } cases[] = {{0, 2}, {5, 8}, {0, 9}, {3, 20}, {0, 480}, {100, 1101}};
  RowWorker worker;
  for (const Case& c : cases) {
    for (int round = 0; round < 40; ++round) {
      if (round % 10 == 9) std::this_thread::sleep_for(std::chrono::milliseconds(3));
      std::vector<std::atomic<int>> visits(1200);
      std::atomic<int> calls{0};
      worker.Split(c.top, c.bottom, [&](int32_t top, int32_t bottom) {
        ASSERT_LT(top, bottom);
        for (int32_t y = top; y < bottom; ++y) visits[static_cast<size_t>(y)]++;
        calls++;
      });
      for (int32_t y = 0; y < 1200; ++y) {
        ASSERT_EQ(visits[static_cast<size_t>(y)].load(), y >= c.top && y < c.bottom ? 1 : 0)
            << "rows " << c.top << "-" << c.bottom << " round " << round << " row " << y;
      }
      EXPECT_LE(calls.load(), 8);
    }
  }
}

// Small areas stay on the calling thread in one call; large ones are split.
TEST(RowWorker, ForRowsSplitsOnlyLargeAreas) {
  RowWorker worker;
  struct Case {
    RowWorker* worker;
    int32_t rows, width;
    bool split;
  } cases[] = {
      {&worker, 480, 640, true},
      {&worker, 480, 100, false},  // 48,000 pixels
      {&worker, 1, 100000, false},
      {nullptr, 480, 640, false},
  };
  for (const Case& c : cases) {
    std::atomic<int> calls{0}, rows{0};
    ForRows(c.worker, 0, c.rows, c.width, [&](int32_t top, int32_t bottom) {
      rows += bottom - top;
      calls++;
    });
    EXPECT_EQ(rows.load(), c.rows);
    EXPECT_EQ(calls.load() > 1, c.split) << c.rows << " x " << c.width;
  }
}

}  // namespace
