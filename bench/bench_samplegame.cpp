// The sample-game builder's picture encoders on one 800 x 600 scene: the
// ring-LZ77 encoder of the first variant and the filtered rows of the second,
// each against zlib's deflate (level 6) of the same raw pixels in the same run.
// Throughput is bytes of raw pixels per second; ratios follow the table.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "tools/samplegame/picture.h"
#include "tools/samplegame/ring_lz77_encoder.h"
#include "tools/samplegame/tqz_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A background like the game's: a gradient, shapes and a caption band.
const Picture& ScenePicture() {
  static const Picture p = [] {
    Picture s(800, 600);
    VerticalGradient(&s, 0, 0, 800, 600, {200, 220, 250, 255}, {60, 140, 80, 255});
    for (int k = 0; k < 8; ++k) {
      FillEllipse(&s, 60 + k * 95, 330 + (k * 37) % 150, 50 + k * 5, 25 + k * 3,
                  {static_cast<uint8_t>(40 * k), 120, static_cast<uint8_t>(250 - 30 * k), 255});
    }
    FillRect(&s, 0, 540, 800, 60, {30, 30, 40, 255});
    DrawText(&s, 20, 552, 32, "桜の坂道", {250, 250, 250, 255});
    return s;
  }();
  return p;
}

const Bytes& RawPixels() {
  static const Bytes raw = [] {
    Bytes b;
    for (const Rgba& c : ScenePicture().pixels) {
      b.push_back(c.b);
      b.push_back(c.g);
      b.push_back(c.r);
    }
    return b;
  }();
  return raw;
}

void BM_RingLz77Encode(benchmark::State& state) {
  const Bytes& raw = RawPixels();
  Bytes packed;
  for (auto _ : state) {
    packed = RingLz77Encode(raw.data(), raw.size());
    benchmark::DoNotOptimize(packed.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
  state.counters["ratio"] = static_cast<double>(packed.size()) / raw.size();
}

void BM_TqzVariant2Cycle(benchmark::State& state) {
  Bytes file;
  for (auto _ : state) {
    file = EncodeTqzVariant2(ScenePicture(), TqzMode::k24, kFilterCycle);
    benchmark::DoNotOptimize(file.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * RawPixels().size()));
  state.counters["ratio"] = static_cast<double>(file.size()) / RawPixels().size();
}

void BM_ZlibDeflate6(benchmark::State& state) {
  const Bytes& raw = RawPixels();
  Bytes packed(compressBound(static_cast<uLong>(raw.size())));
  uLongf size = 0;
  for (auto _ : state) {
    size = static_cast<uLongf>(packed.size());
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6);
    benchmark::DoNotOptimize(packed.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
  state.counters["ratio"] = static_cast<double>(size) / raw.size();
}

BENCHMARK(BM_RingLz77Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TqzVariant2Cycle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate6)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Each encoder's rate against deflate's in the same run. The whole game
  // must build in under a minute; encoders within a few times deflate's cost
  // keep the pictures' share to seconds.
  return RunBenchmarksWithRatios(
      argc, argv, RatioReporter::kRate,
      {
          {"ring LZ77 vs deflate 6", "BM_RingLz77Encode", "BM_ZlibDeflate6", 0.25},
          {"variant 2 vs deflate 6", "BM_TqzVariant2Cycle", "BM_ZlibDeflate6", 0.5},
      });
}
