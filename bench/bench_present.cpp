// Presenting the whole 640 x 480 back buffer onto the panel, against a plain
// copy of the same 614,400 bytes. The turn onto the standard portrait panel
// writes a column of the panel per row of the picture, so it cannot match a
// straight copy; the ratio shows what the turn costs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "player/core/presenter.h"

namespace {

struct Setup {
  std::vector<uint16_t> panel;
  Presenter presenter;

  Setup(int32_t width, int32_t height, int32_t pitchPixels)
      : panel(static_cast<size_t>(pitchPixels) * height) {
    FrameBufferInfo info;
    info.bitsPerPixel = 16;
    info.pixelFormat = kPixelFormatRgb565;
    info.address = reinterpret_cast<uint8_t*>(panel.data());
    info.xStride = 2;
    info.yStride = pitchPixels * 2;
    info.width = width;
    info.height = height;
    ReadDisplayProperties(info, &presenter.display);
    for (size_t i = 0; i < 640u * 480u; ++i) presenter.backBuffer[i] = static_cast<uint16_t>(i * 7);
  }
};

void BM_PlainCopy(benchmark::State& state) {
  Setup s(640, 480, 640);
  for (auto _ : state) {
    std::memcpy(s.panel.data(), s.presenter.backBuffer.get(), 640 * 480 * 2);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 640 * 480 * 2);
}

void BM_PresentPortraitFixedSteps(benchmark::State& state) {
  Setup s(480, 640, 480);
  for (auto _ : state) {
    PresentWhole(s.presenter);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 640 * 480 * 2);
}

void BM_PresentPortraitPaddedRows(benchmark::State& state) {
  Setup s(480, 640, 512);
  for (auto _ : state) {
    PresentWhole(s.presenter);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 640 * 480 * 2);
}

void BM_PresentLandscape(benchmark::State& state) {
  Setup s(640, 480, 640);
  for (auto _ : state) {
    PresentWhole(s.presenter);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 640 * 480 * 2);
}

BENCHMARK(BM_PlainCopy);
BENCHMARK(BM_PresentPortraitFixedSteps);
BENCHMARK(BM_PresentPortraitPaddedRows);
BENCHMARK(BM_PresentLandscape);

}  // namespace

BENCHMARK_MAIN();
