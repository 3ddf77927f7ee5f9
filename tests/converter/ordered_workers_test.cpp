#include "converter/pipeline/ordered_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ferrule {
namespace {

using Delivered = std::vector<std::pair<int, size_t>>;  // (stage, item)

// Items of uneven length, so that later items tend to finish first.
int Slow(int stage, size_t i) {
  std::this_thread::sleep_for(std::chrono::microseconds((i * 7 + stage * 3) % 5 * 300));
  return stage * 1000 + static_cast<int>(i);
}

TEST(OrderedWorkers, ResultsComeBackStageByStageInItemOrder) {
  const size_t counts[] = {9, 0, 1, 30};  // an empty stage and a single item among them
  for (int workers : {1, 2, 3, 8}) {
    SCOPED_TRACE(workers);
    Delivered got;
    {
      OrderedWorkers pool(workers);
      std::vector<std::shared_ptr<OrderedWorkers::Stage<int>>> stages;
      for (int s = 0; s < 4; ++s) {
        stages.push_back(pool.Queue<int>(counts[s], [s](size_t i) { return Slow(s, i); }));
      }
      for (int s = 0; s < 4; ++s) {
        pool.Deliver<int>(*stages[s], [&](size_t i, int&& r) {
          EXPECT_EQ(r, s * 1000 + static_cast<int>(i));
          got.emplace_back(s, i);
        });
      }
    }
    Delivered want;
    for (int s = 0; s < 4; ++s) {
      for (size_t i = 0; i < counts[s]; ++i) want.emplace_back(s, i);
    }
    EXPECT_EQ(got, want);
  }
}

// The point of one queue for all stages: while one worker is still on the
// last item of a stage, another starts the next stage. Here the last item
// waits (a while at most) for the next stage to start.
TEST(OrderedWorkers, NextStageStartsWhileTheLastItemRuns) {
  std::mutex m;
  std::condition_variable cv;
  bool nextStarted = false;
  bool overlapped = false;
  OrderedWorkers pool(2);
  auto first = pool.Queue<int>(3, [&](size_t i) {
    if (i == 2) {
      std::unique_lock<std::mutex> guard(m);
      overlapped = cv.wait_for(guard, std::chrono::seconds(5), [&] { return nextStarted; });
    }
    return static_cast<int>(i);
  });
  auto second = pool.Queue<int>(2, [&](size_t i) {
    {
      std::lock_guard<std::mutex> guard(m);
      nextStarted = true;
    }
    cv.notify_all();
    return static_cast<int>(10 + i);
  });
  std::vector<int> got;
  pool.Deliver<int>(*first, [&](size_t, int&& r) { got.push_back(r); });
  pool.Deliver<int>(*second, [&](size_t, int&& r) { got.push_back(r); });
  EXPECT_TRUE(overlapped);
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 10, 11}));
}

// A stage given up (its output could not be opened) hands nothing back, does
// not hold up the stages after it, and with one worker converts nothing.
TEST(OrderedWorkers, DroppedStageLetsTheNextThrough) {
  for (int workers : {1, 2, 3}) {
    SCOPED_TRACE(workers);
    std::atomic<int> dropConverted{0};
    std::vector<std::string> got;
    {
      OrderedWorkers pool(workers);
      auto dropped = pool.Queue<std::string>(40, [&](size_t) {
        ++dropConverted;
        return std::string("x");
      });
      auto kept = pool.Queue<std::string>(5, [](size_t i) { return std::to_string(i); });
      pool.Drop(*dropped);
      pool.Deliver<std::string>(*kept, [&](size_t, std::string&& r) { got.push_back(r); });
    }
    EXPECT_EQ(got, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    if (workers == 1) {
      EXPECT_EQ(dropConverted.load(), 0);
    } else {
      EXPECT_LT(dropConverted.load(), 40);  // only what was under way
    }
  }
}

}  // namespace
}  // namespace ferrule
