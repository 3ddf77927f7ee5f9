// A second thread for large redraws. The rows are cut into bands that the
// caller takes from the top and the worker from the bottom, so the two halves
// of the picture are drawn at once, each in its own core's cache. The worker
// sleeps between frames, and waking it can take longer than a whole frame's
// drawing; the caller never waits for that, since it simply takes every band
// itself if the worker is not up yet. After a job the worker watches for the
// next one for a short while, because the presentation follows the
// composition of the same frame within microseconds.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <type_traits>

class RowWorker {
 public:
  // Rows worth the hand-over: below this many pixels it costs more than it
  // saves.
  static constexpr int64_t kMinPixels = 64 * 1024;

  RowWorker();
  ~RowWorker();
  RowWorker(const RowWorker&) = delete;
  RowWorker& operator=(const RowWorker&) = delete;

  // Calls rows(t, b) for bands [t, b) that together cover [top, bottom) once,
  // on this thread and the worker, and returns when all are done. rows must
  // be safe to run on two disjoint bands at once. One caller at a time.
  template <class F>
  void Split(int32_t top, int32_t bottom, F&& rows) {
    using Fn = std::remove_reference_t<F>;
    Run(&CallRows<Fn>, const_cast<void*>(static_cast<const void*>(&rows)), top, bottom);
  }

 private:
  using Job = void (*)(void* context, int32_t top, int32_t bottom);
  template <class F>
  static void CallRows(void* context, int32_t top, int32_t bottom) {
    (*static_cast<F*>(context))(top, bottom);
  }
  void Run(Job job, void* context, int32_t top, int32_t bottom);
  // Takes and draws bands of the current job, from the front or the back,
  // until none is left.
  void TakeBands(bool fromFront);
  void Loop();

  // The current job; written only while no band of it can be taken.
  Job job_ = nullptr;
  void* context_ = nullptr;
  int32_t top_ = 0, bottom_ = 0, bandRows_ = 0;
  // The bands not yet taken, packed so that one exchange takes a band.
  std::atomic<uint32_t> bands_{0};
  std::atomic<uint32_t> bandsDone_{0};
  std::atomic<uint32_t> posted_{0};  // jobs started; wakes the worker
  std::atomic<bool> quit_{false};
  std::thread thread_;
};

// Runs rows(top, bottom) in bands on worker's two threads when there is a
// worker and the rows hold at least RowWorker::kMinPixels pixels of width; in
// one call on this thread otherwise.
template <class F>
void ForRows(RowWorker* worker, int32_t top, int32_t bottom, int32_t width, F&& rows) {
  if (worker != nullptr && bottom - top >= 2 &&
      int64_t{bottom - top} * width >= RowWorker::kMinPixels) {
    worker->Split(top, bottom, rows);
  } else {
    rows(top, bottom);
  }
}
