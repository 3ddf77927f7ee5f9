// One full-screen frame of the scene: an opaque 640 x 480 background layer,
// a full-screen crossfade capture at alpha 128 and three sprites with alpha,
// composed and presented; against a plain copy of the 614,400-byte back
// buffer in the same run. The "ratio" counter is the frame's time over the
// copy's, both in wall time (the frame may use a second thread).
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstring>
#include <vector>

#include "player/core/row_worker.h"
#include "player/imaging/image_slots.h"
#include "player/scene/composition.h"
#include "player/core/presenter.h"
#include "player/scene/scene.h"

namespace {

double WallNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// Presented onto the default emulated panel: 640 x 480 landscape, RGB565.
struct FrameFixture {
  std::vector<uint16_t> panel = std::vector<uint16_t>(640 * 480);
  std::unique_ptr<RowWorker> worker;
  Presenter presenter;
  Scene scene;
  uint32_t errors = 0;

  // With a row worker, as the engine sets one up on a machine with two cores.
  explicit FrameFixture(bool twoThreads) {
    if (twoThreads) {
      worker = std::make_unique<RowWorker>();
      presenter.rows = scene.rows = worker.get();
    }
    FrameBufferInfo info;
    info.pixelFormat = kPixelFormatRgb565;
    info.bitsPerPixel = 16;
    info.address = reinterpret_cast<uint8_t*>(panel.data());
    info.xStride = 2;
    info.yStride = 1280;
    info.width = 640;
    info.height = 480;
    ReadDisplayProperties(info, &presenter.display);
    scene.backBuffer = {presenter.backBuffer.get(), 640, 640, 480};
    scene.dirty.width = 640;
    scene.dirty.height = 480;
    // A script scene with its background in slot 28: the engine composes it
    // without clearing first.
    scene.clearBeforeCompose = false;
    uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    // Background, slot 28 on layer 28.
    CreateImageSlot(scene.images, 28, 800, 600, false, errors);
    for (size_t i = 0; i < 640 * 480; ++i)
      scene.images.Get(28)->pixels[i] = static_cast<uint16_t>(next() >> 16);
    CreateImageLayer(scene, 28, 28, 0, 0, -1, -1, 0, 0, 0, 0, 48);
    // Three figures: an opaque body with soft edges, clear around it.
    for (int k = 0; k < 3; ++k) {
      const int slot = 40 + k;
      CreateImageSlot(scene.images, slot, 300, 550, true, errors);
      Image* img = scene.images.Get(slot);
      for (uint32_t y = 0; y < img->height; ++y) {
        for (uint32_t x = 0; x < img->width; ++x) {
          const size_t i = y * img->width + x;
          img->pixels[i] = static_cast<uint16_t>(next() >> 16);
          const int dx = static_cast<int>(x) - static_cast<int>(img->width / 2);
          const int edge = static_cast<int>(img->width / 2) - 20 - (dx < 0 ? -dx : dx);
          img->alpha[i] = edge < 0 ? 0 : edge >= 16 ? 255 : static_cast<uint8_t>(edge * 16 | 3);
        }
      }
      Layer* l = CreateImageLayer(scene, 40 + k, slot, 0, 0, -1, -1, 100 + k * 250, 50, 0, 0, 10);
      SetLayerAlpha(*l, k == 0 ? 256 : 200);
    }
    // The crossfade: the captured screen in front at alpha 128.
    RunLayerPass(scene, 0);
    ComposeDirtyRects(scene);
    ClearDirtyRects(scene.dirty);
    CaptureToFrontLayer(scene);
    StartLayerFadeOut(*scene.GetLayer(0), 1000, 0);
  }

  void Frame() {
    RequestRedraw(scene.dirty, 0, 0, 800, 600);
    RunLayerPass(scene, 500);  // half-way: the tile's alpha is 128
    ComposeDirtyRects(scene);
    for (const DirtyRect& d : scene.dirty.rects) {
      const PresentRect r{d.rect.left, d.rect.top, d.rect.right, d.rect.bottom};
      Present(presenter, &r, 1);
    }
    ClearDirtyRects(scene.dirty);
  }
};

// The best of several batches of reps calls, per call: a batch that a
// neighbour on the machine slowed down would skew a ratio, so the frame and
// the copy it is measured against are both taken this way.
template <class F>
double BestNs(int batches, int reps, F&& f) {
  double best = 0;
  for (int k = 0; k < batches; ++k) {
    const double t0 = WallNs();
    for (int i = 0; i < reps; ++i) f();
    const double t = (WallNs() - t0) / reps;
    if (k == 0 || t < best) best = t;
  }
  return best;
}

double CopyNs() {
  static double ns = [] {
    std::vector<uint16_t> a(640 * 480, 1), b(640 * 480);
    return BestNs(20, 100, [&] {
      std::memcpy(b.data(), a.data(), a.size() * 2);
      benchmark::DoNotOptimize(b.data());
      benchmark::ClobberMemory();
    });
  }();
  return ns;
}

void BM_BackBufferCopy(benchmark::State& state) {
  std::vector<uint16_t> a(640 * 480, 1), b(640 * 480);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 2);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.counters["ratio"] = 1.0;
}

// Runs batch() (which returns a time per frame) once per iteration and sets
// the ratio from the best.
template <class F>
void ReportBestBatch(benchmark::State& state, F&& batch) {
  double best = 0;
  for (auto _ : state) {
    const double t = batch();
    if (best == 0 || t < best) best = t;
  }
  state.counters["ratio"] = best / CopyNs();
}

void BM_FullFrame(benchmark::State& state) {
  FrameFixture f(state.range(0) == 2);
  ReportBestBatch(state, [&] { return BestNs(1, 20, [&] { f.Frame(); }); });
  benchmark::DoNotOptimize(f.panel.data());
}

// Frames 5 ms apart, as in a game running at its frame rate: the row worker
// has gone to sleep before each frame, so its wake-up is in the figure.
void BM_FullFramePaced(benchmark::State& state) {
  FrameFixture f(state.range(0) == 2);
  ReportBestBatch(state, [&] {
    double total = 0;
    for (int i = 0; i < 20; ++i) {
      const timespec pause{0, 5000000};
      nanosleep(&pause, nullptr);
      const double t0 = WallNs();
      f.Frame();
      total += WallNs() - t0;
    }
    return total / 20;
  });
  benchmark::DoNotOptimize(f.panel.data());
}

// The same frame without the presentation, to see composition alone.
void BM_ComposeOnly(benchmark::State& state) {
  FrameFixture f(state.range(0) == 2);
  ReportBestBatch(state, [&] {
    return BestNs(1, 20, [&] {
      RequestRedraw(f.scene.dirty, 0, 0, 800, 600);
      RunLayerPass(f.scene, 500);
      ComposeDirtyRects(f.scene);
      ClearDirtyRects(f.scene.dirty);
    });
  });
  benchmark::DoNotOptimize(f.presenter.backBuffer.get());
}

}  // namespace

BENCHMARK(BM_BackBufferCopy);
// An iteration is a batch of 20 frames; the ratio is the best batch's. With
// one thread, and with the row worker the engine uses on two cores.
BENCHMARK(BM_FullFrame)->ArgName("threads")->Arg(1)->Arg(2)->Iterations(50);
BENCHMARK(BM_FullFramePaced)->ArgName("threads")->Arg(1)->Arg(2)->Iterations(10);
BENCHMARK(BM_ComposeOnly)->ArgName("threads")->Arg(1)->Arg(2)->Iterations(50);

BENCHMARK_MAIN();
