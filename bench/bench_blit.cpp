// Pixels per second of each blitter family and variant over a 640 x 480
// surface, with a plain copy of the same pixels as the reference in the same
// run (the "ratio" counter is the thread CPU time per pixel against that
// copy's).
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstring>
#include <vector>

#include "common/image.h"
#include "player/imaging/blitters.h"

namespace {

constexpr int32_t kW = 640;
constexpr int32_t kH = 480;

// One 640 x 480 back buffer of 16-bit pixels, and two sources with identical colour pixels, one of
// which also carries an alpha plane.
struct Fixture {
  std::vector<uint16_t> back = std::vector<uint16_t>(kW * kH, 0x4208);
  Image opaque, withAlpha;
  Fixture() {
    opaque.Allocate(kW, kH, kImageRgb565);
    withAlpha.Allocate(kW, kH, kImageRgb565Alpha);
    uint32_t seed = 1;
    for (size_t i = 0; i < size_t{kW} * kH; ++i) {
      // A linear congruential generator with a fixed seed, so every run draws the same pixels.
      seed = seed * 1664525u + 1013904223u;
      opaque.pixels[i] = withAlpha.pixels[i] = static_cast<uint16_t>(seed >> 16);
      // A sprite-like alpha plane: mostly opaque or clear, some edges.
      const uint32_t a = (seed >> 8) & 0xFF;
      // Bits 8 to 15 pick the alpha: 0 to 95 become 0, 96 to 199 become 255, and 200 to 255 keep a
      // partial value, so 201 becomes 203.
      withAlpha.alpha[i] = a < 96 ? 0 : a < 200 ? 255 : static_cast<uint8_t>(a | 3);
    }
  }
  // Points at back, so every benchmark draws into the same buffer and starts from whatever the
  // previous one left.
  Surface surface() { return {back.data(), kW, kW, kH}; }
};

// Built at first use, which RunBlit triggers before its clock starts.
Fixture& Shared() {
  static Fixture f;
  return f;
}

// Thread CPU time, so that other processes on the machine do not skew the
// ratios.
double ThreadNs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// Nanoseconds per pixel of a plain copy of the back buffer, measured once.
double CopyNsPerPixel() {
  // Calibrated once, on first call: 2000 copies of 307200 pixels (614400 bytes), averaged per
  // pixel; ClobberMemory keeps each copy from being dropped.
  static double ns = [] {
    std::vector<uint16_t> a(kW * kH, 1), b(kW * kH);
    const int reps = 2000;
    const double t0 = ThreadNs();
    for (int i = 0; i < reps; ++i) {
      std::memcpy(b.data(), a.data(), a.size() * 2);
      benchmark::DoNotOptimize(b.data());
      benchmark::ClobberMemory();
    }
    return (ThreadNs() - t0) / reps / (kW * kH);
  }();
  return ns;
}

template <class Draw>
void RunBlit(benchmark::State& state, Draw draw) {
  Fixture& f = Shared();
  Surface s = f.surface();
  const double t0 = ThreadNs();
  int64_t n = 0;
  for (auto _ : state) {
    draw(f, s);
    benchmark::DoNotOptimize(f.back.data());
    benchmark::ClobberMemory();
    ++n;
  }
  // The clock is read before CopyNsPerPixel can run below, so its calibration never lands in a
  // benchmark's own time.
  const double ns = (ThreadNs() - t0) / static_cast<double>(n) / (kW * kH);
  // Items are pixels, so the report shows pixels per second.
  state.SetItemsProcessed(state.iterations() * kW * kH);
  state.counters["ratio"] = ns / CopyNsPerPixel();
}

const PixelRect kAll{0, 0, kW, kH};

void BM_CopyReference(benchmark::State& state) {
  RunBlit(state, [](Fixture& f, Surface& s) {
    // The same copy run through the harness; its ratio shows what the harness adds over the bare
    // calibration copy.
    std::memcpy(s.pixels, f.opaque.pixels, size_t{kW} * kH * 2);
  });
}
void BM_DrawImage16Opaque(benchmark::State& state) {
  // The 16 variants draw the opaque source and the 24 ones draw the source with alpha; 256 is the
  // last argument of each Opaque variant and 128 that of each Alpha one.
  RunBlit(state, [](Fixture& f, Surface& s) { DrawImage(f.opaque, s, 0, 0, kAll, 256); });
}
void BM_DrawImage16Alpha(benchmark::State& state) {
  RunBlit(state, [](Fixture& f, Surface& s) { DrawImage(f.opaque, s, 0, 0, kAll, 128); });
}
void BM_DrawImage24Opaque(benchmark::State& state) {
  RunBlit(state, [](Fixture& f, Surface& s) { DrawImage(f.withAlpha, s, 0, 0, kAll, 256); });
}
void BM_DrawImage24Alpha(benchmark::State& state) {
  RunBlit(state, [](Fixture& f, Surface& s) { DrawImage(f.withAlpha, s, 0, 0, kAll, 128); });
}
void BM_DrawImageAdd16Opaque(benchmark::State& state) {
  RunBlit(state, [](Fixture& f, Surface& s) { DrawImageAdd(f.opaque, s, 0, 0, kAll, 256); });
}
void BM_DrawImageAdd16Alpha(benchmark::State& state) {
  RunBlit(state, [](Fixture& f, Surface& s) { DrawImageAdd(f.opaque, s, 0, 0, kAll, 128); });
}
void BM_DrawImageAdd24Opaque(benchmark::State& state) {
  RunBlit(state, [](Fixture& f, Surface& s) { DrawImageAdd(f.withAlpha, s, 0, 0, kAll, 256); });
}
void BM_DrawImageAdd24Alpha(benchmark::State& state) {
  RunBlit(state, [](Fixture& f, Surface& s) { DrawImageAdd(f.withAlpha, s, 0, 0, kAll, 128); });
}
void BM_FillColorOpaque(benchmark::State& state) {
  // Fills take no source, so the fixture's images go unused.
  RunBlit(state, [](Fixture&, Surface& s) { FillColor(s, kAll, 0x336699, 256); });
}
void BM_FillColorAlpha(benchmark::State& state) {
  RunBlit(state, [](Fixture&, Surface& s) { FillColor(s, kAll, 0x336699, 128); });
}
void BM_FillColorAddOpaque(benchmark::State& state) {
  RunBlit(state, [](Fixture&, Surface& s) { FillColorAdd(s, kAll, 0x102030, 256); });
}
void BM_FillColorAddAlpha(benchmark::State& state) {
  RunBlit(state, [](Fixture&, Surface& s) { FillColorAdd(s, kAll, 0x102030, 128); });
}
void BM_ClearRect(benchmark::State& state) {
  RunBlit(state, [](Fixture&, Surface& s) { ClearRect(s, kAll); });
}

// Scaled drawing at 150 %: a 427 x 320 source filling the screen, at a draw
// alpha and in a blend mode.
void ScaledAt150(benchmark::State& state, bool smooth, bool alpha, int32_t drawAlpha = 256,
                 int32_t blend = kBlendNormal) {
  // Scale 1500 gives 150 %: 427 x 1.5 = 640.5 and 320 x 1.5 = 480, so the drawn image spans the
  // screen, with kAll bounding it.
  ScaledDraw d;
  d.src = {0, 0, 427, 320};
  d.scaleX = d.scaleY = 1500;
  d.alpha = drawAlpha;
  d.blend = blend;
  // The lambda captures d and the flags by reference, which stays valid because RunBlit returns
  // before ScaledAt150 does.
  RunBlit(state, [&](Fixture& f, Surface& s) {
    DrawImageScaled(alpha ? f.withAlpha : f.opaque, s, d, smooth, kAll);
  });
}
void BM_DrawImageScaled16Nearest150(benchmark::State& state) {
  ScaledAt150(state, false, false);
}
void BM_DrawImageScaled16Smooth150(benchmark::State& state) {
  ScaledAt150(state, true, false);
}
void BM_DrawImageScaled24Nearest150(benchmark::State& state) {
  ScaledAt150(state, false, true);
}
void BM_DrawImageScaled24Smooth150(benchmark::State& state) {
  ScaledAt150(state, true, true);
}
void BM_DrawImageScaled16NearestAlpha150(benchmark::State& state) {
  ScaledAt150(state, false, false, 128);
}
void BM_DrawImageScaled16SmoothAlpha150(benchmark::State& state) {
  ScaledAt150(state, true, false, 128);
}
void BM_DrawImageScaled24NearestAlpha150(benchmark::State& state) {
  ScaledAt150(state, false, true, 128);
}
void BM_DrawImageScaled24SmoothAlpha150(benchmark::State& state) {
  ScaledAt150(state, true, true, 128);
}
void BM_DrawImageScaledAdd16Nearest150(benchmark::State& state) {
  ScaledAt150(state, false, false, 256, kBlendAdd);
}

}  // namespace

// Order does not affect the ratios: the copy figure is a static computed on first need, whichever
// benchmark runs first.
BENCHMARK(BM_CopyReference);
BENCHMARK(BM_DrawImage16Opaque);
BENCHMARK(BM_DrawImage16Alpha);
BENCHMARK(BM_DrawImage24Opaque);
BENCHMARK(BM_DrawImage24Alpha);
BENCHMARK(BM_DrawImageAdd16Opaque);
BENCHMARK(BM_DrawImageAdd16Alpha);
BENCHMARK(BM_DrawImageAdd24Opaque);
BENCHMARK(BM_DrawImageAdd24Alpha);
BENCHMARK(BM_FillColorOpaque);
BENCHMARK(BM_FillColorAlpha);
BENCHMARK(BM_FillColorAddOpaque);
BENCHMARK(BM_FillColorAddAlpha);
BENCHMARK(BM_ClearRect);
BENCHMARK(BM_DrawImageScaled16Nearest150);
BENCHMARK(BM_DrawImageScaled16Smooth150);
BENCHMARK(BM_DrawImageScaled24Nearest150);
BENCHMARK(BM_DrawImageScaled24Smooth150);
BENCHMARK(BM_DrawImageScaled16NearestAlpha150);
BENCHMARK(BM_DrawImageScaled16SmoothAlpha150);
BENCHMARK(BM_DrawImageScaled24NearestAlpha150);
BENCHMARK(BM_DrawImageScaled24SmoothAlpha150);
BENCHMARK(BM_DrawImageScaledAdd16Nearest150);

BENCHMARK_MAIN();
