// Runs a conversion over numbered items on several threads and hands the
// results back on the calling thread strictly in item order, so the output
// does not depend on the number of workers. At most a small window of
// results waits at a time, which bounds the memory held.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ferrule {

template <class Result>
void RunInOrder(size_t count, int workers, const std::function<Result(size_t)>& convert,
                const std::function<void(size_t, Result&&)>& deliver) {
  if (workers <= 1 || count <= 1) {
    for (size_t i = 0; i < count; ++i) deliver(i, convert(i));
    return;
  }
  const size_t window = static_cast<size_t>(workers) * 2;
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::optional<Result>> ready(count);
  size_t next = 0;       // next item to start
  size_t delivered = 0;  // items handed back so far

  auto work = [&] {
    for (;;) {
      size_t item;
      {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return next >= count || next < delivered + window; });
        if (next >= count) return;
        item = next++;
      }
      Result r = convert(item);
      {
        std::lock_guard<std::mutex> guard(lock);
        ready[item].emplace(std::move(r));
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < workers; ++t) threads.emplace_back(work);
  for (size_t i = 0; i < count; ++i) {
    Result r;
    {
      std::unique_lock<std::mutex> guard(lock);
      changed.wait(guard, [&] { return ready[i].has_value(); });
      r = std::move(*ready[i]);
      ready[i].reset();
    }
    deliver(i, std::move(r));
    {
      std::lock_guard<std::mutex> guard(lock);
      delivered = i + 1;
    }
    changed.notify_all();
  }
  for (auto& t : threads) t.join();
}

}  // namespace ferrule
