#include "player/core/row_worker.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELVIN_SPIN_PAUSE() _mm_pause()
#else
#define VELVIN_SPIN_PAUSE() ((void)0)
#endif

namespace {

// Bands per job: enough that the two threads end close together, few enough
// that each band is a long run of rows.
constexpr int32_t kBands = 8;

// Bands not yet taken: [front, back). The caller takes them from the front
// and the worker from the back, so that each thread keeps to one run of rows
// (the same run in the composition and in the presentation that follows).
uint32_t PackBands(uint32_t front, uint32_t back) {
  return front << 16 | back;
}

// Watches value for a change from seen for up to limit, then sleeps on it.
// Returns the new value.
uint32_t AwaitChange(const std::atomic<uint32_t>& value, uint32_t seen,
                     std::chrono::microseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (int spins = 0;; ++spins) {
    const uint32_t now = value.load(std::memory_order_acquire);
    if (now != seen) return now;
    // The clock costs more than a look, so it is read only now and then.
    if ((spins & 63) == 63 && std::chrono::steady_clock::now() >= until) break;
    VELVIN_SPIN_PAUSE();
  }
  for (;;) {
    value.wait(seen, std::memory_order_acquire);
    const uint32_t now = value.load(std::memory_order_acquire);
    if (now != seen) return now;
  }
}

}  // namespace

RowWorker::RowWorker() : thread_([this] { Loop(); }) {}

RowWorker::~RowWorker() {
  quit_.store(true, std::memory_order_relaxed);
  posted_.fetch_add(1, std::memory_order_release);
  posted_.notify_one();
  thread_.join();
}

void RowWorker::Run(Job job, void* context, int32_t top, int32_t bottom) {
  const int32_t rows = bottom - top;
  if (rows <= 0) return;
  bandRows_ = (rows + kBands - 1) / kBands;
  const int32_t count = (rows + bandRows_ - 1) / bandRows_;
  job_ = job;
  context_ = context;
  top_ = top;
  bottom_ = bottom;
  bandsDone_.store(0, std::memory_order_relaxed);
  bands_.store(PackBands(0, static_cast<uint32_t>(count)), std::memory_order_release);
  posted_.fetch_add(1, std::memory_order_release);
  posted_.notify_one();
  TakeBands(true);
  // Bands the worker took are under way; each is short.
  uint32_t done = bandsDone_.load(std::memory_order_acquire);
  while (done != static_cast<uint32_t>(count)) {
    done = AwaitChange(bandsDone_, done, std::chrono::milliseconds(2));
  }
  // Nothing of this job may be taken once the caller has returned.
  bands_.store(0, std::memory_order_relaxed);
}

void RowWorker::TakeBands(bool fromFront) {
  uint32_t state = bands_.load(std::memory_order_acquire);
  for (;;) {
    const uint32_t front = state >> 16, back = state & 0xFFFF;
    if (front >= back) return;
    const uint32_t band = fromFront ? front : back - 1;
    const uint32_t rest = fromFront ? PackBands(front + 1, back) : PackBands(front, back - 1);
    if (!bands_.compare_exchange_weak(state, rest, std::memory_order_acq_rel,
                                      std::memory_order_acquire)) {
      continue;
    }
    // The job cannot change while one of its bands is out.
    const int32_t top = top_ + static_cast<int32_t>(band) * bandRows_;
    job_(context_, top, std::min(bottom_, top + bandRows_));
    bandsDone_.fetch_add(1, std::memory_order_release);
    bandsDone_.notify_one();
    state = bands_.load(std::memory_order_acquire);
  }
}

void RowWorker::Loop() {
  uint32_t seen = 0;
  for (;;) {
    seen = AwaitChange(posted_, seen, std::chrono::microseconds(100));
    if (quit_.load(std::memory_order_relaxed)) return;
    TakeBands(false);
  }
}
