// One full-screen movie frame fetched, decoded and put on the device's
// portrait panel by the movie player's step, for each container version: a
// 320 x 240 first-version frame doubled with interpolation (four times the
// pixels written), and a 480 x 640 second-version frame decoded straight into
// the panel. Each is measured against libjpeg-turbo decoding a baseline JPEG
// of the same picture, size and quality to RGB565 in the same run; the
// "ratio" counter is the step's thread CPU time over the reference's.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "common/jbp_encoder.h"
#include "player/audio/movie_player.h"
#include "tests/image/jbp_test_util.h"
#include "tools/samplegame/movie_writer.h"

#include "bench/libjpeg_reference.h"

namespace {

constexpr int kQuality = 85;

double ThreadNs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

struct Clip {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> movie;  // two frames of the same picture
  std::vector<uint8_t> jpeg;
};

Clip MakeClip(int version, uint32_t w, uint32_t h) {
  Clip c;
  c.width = w;
  c.height = h;
  const jbptest::TestPicture pic = jbptest::MakePicture(jbptest::Pattern::kPhoto, w, h);
  const std::vector<uint8_t> frame = MakeJbp1({pic.bytes.data(), w, h, 24}, kQuality);
  c.movie = MakeMovieContainer(version, w, h, 10, {frame, frame});
  c.jpeg = BaselineJpeg(pic.bytes.data(), w, h, kQuality);
  return c;
}

const Clip& Doubled() {
  static const Clip c = MakeClip(1, 320, 240);
  return c;
}
const Clip& Direct() {
  static const Clip c = MakeClip(2, 480, 640);
  return c;
}

// The standard panel: 480 x 640, 2 bytes along a row of 960.
struct PortraitPanel {
  std::vector<uint16_t> pixels = std::vector<uint16_t>(480 * 640);
  DisplayProperties view;
  PortraitPanel() {
    FrameBufferInfo info;
    info.pixelFormat = kPixelFormatRgb565;
    info.bitsPerPixel = 16;
    info.address = reinterpret_cast<uint8_t*>(pixels.data());
    info.width = 480;
    info.height = 640;
    info.xStride = 2;
    info.yStride = 960;
    ReadDisplayProperties(info, &view);
  }
};

double g_referenceNs[2] = {0, 0};

void Reference(benchmark::State& state, const Clip& clip, int which) {
  std::vector<uint16_t> out(size_t{clip.width} * clip.height);
  int64_t n = 0;
  const double start = ThreadNs();
  for (auto _ : state) {
    LibjpegToRgb565(clip.jpeg, out.data(), clip.width);
    benchmark::DoNotOptimize(out.data());
    ++n;
  }
  g_referenceNs[which] = (ThreadNs() - start) / static_cast<double>(n);
  state.counters["ratio"] = 1.0;
}

// Movie steps that alternate between the two frames, so that each step
// fetches, decodes and draws one.
void MovieSteps(benchmark::State& state, const Clip& clip, int which, bool expectDirect) {
  PortraitPanel panel;
  uint32_t clock = 0;
  MovieRequest request;
  request.panel = panel.view;
  request.smooth = true;
  request.now = [&clock] { return clock; };
  request.sleep = [](uint32_t) {};
  std::string message;
  std::unique_ptr<MoviePlayer> movie = MoviePlayer::Start(
      request, MovieInMemory(clip.movie.data(), clip.movie.size()), "bench.jmv", &message);
  if (!movie || movie->direct() != expectDirect) {
    state.SkipWithError(movie ? "unexpected output path" : message.c_str());
    return;
  }
  int64_t n = 0;
  const double start = ThreadNs();
  for (auto _ : state) {
    clock = clock == 0 ? 100 : 0;
    if (!movie->Step(&message)) {
      state.SkipWithError(message.c_str());
      return;
    }
    benchmark::DoNotOptimize(panel.pixels.data());
    ++n;
  }
  const double ns = (ThreadNs() - start) / static_cast<double>(n);
  if (g_referenceNs[which] > 0) state.counters["ratio"] = ns / g_referenceNs[which];
}

void BM_LibjpegReference320x240(benchmark::State& state) { Reference(state, Doubled(), 0); }
void BM_MovieFirstVersionDoubled(benchmark::State& state) {
  MovieSteps(state, Doubled(), 0, false);
}
void BM_LibjpegReference480x640(benchmark::State& state) { Reference(state, Direct(), 1); }
void BM_MovieSecondVersionDirect(benchmark::State& state) {
  MovieSteps(state, Direct(), 1, true);
}

// Each reference runs before the step it is compared with.
BENCHMARK(BM_LibjpegReference320x240)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MovieFirstVersionDoubled)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LibjpegReference480x640)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MovieSecondVersionDirect)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatios(
      argc, argv, RatioReporter::kTime,
      {{"320x240 frame doubled, interpolated", "BM_MovieFirstVersionDoubled",
        "BM_LibjpegReference320x240", 2.0},
       {"480x640 frame straight into the panel", "BM_MovieSecondVersionDirect",
        "BM_LibjpegReference480x640", 1.5}});
}
