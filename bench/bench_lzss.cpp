// LZSS decode and encode throughput on a 1 MiB corpus of scenario-like text
// and alpha planes, against zlib's inflate and deflate (level 6) of the same
// corpus in the same run. Throughput is bytes of unpacked data per second; the
// ratios are printed after the table.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/lzss.h"

namespace {

using Bytes = std::vector<uint8_t>;

void AppendText(Bytes& out, size_t n, std::mt19937& rng) {
  static const char* const kLines[] = {
      "#SPEAKER \x8d\xb2\x93\xa1\r\n",
      "#VOICE VOICE\\sa%04u\r\n",
      "\x81\x75\x82\xa8\x82\xcd\x82\xe6\x82\xa4\x81\x42\x8d\xa1\x93\xfa\x82\xe0\x8c\xb3\x8b"
      "\x43\x82\xbe\x82\xcb\x81\x76\r\n",
      "\x82\xbb\x82\xa4\x8c\xbe\x82\xc1\x82\xc4\x81\x41\x94\xde\x8f\x97\x82\xcd\x8f\xce\x82"
      "\xc1\x82\xbd\x81\x42\r\n",
      "#BG bg%03ua.rbp 0 0\r\n",
      "#CHAR %u ch%02u_%02u.rbp 400 0\r\n",
      "#WAIT %u\r\n",
      "#SE se%03u.ogg\r\n",
  };
  const size_t end = out.size() + n;
  char line[128];
  while (out.size() < end) {
    int len = std::snprintf(line, sizeof line, kLines[rng() % 8], unsigned(rng() % 100),
                            unsigned(rng() % 20), unsigned(rng() % 10));
    out.insert(out.end(), line, line + len);
  }
  out.resize(end);
}

void AppendAlpha(Bytes& out, size_t w, size_t h, std::mt19937& rng) {
  // A character figure: transparent margins, an opaque body, a soft edge.
  const long cx = static_cast<long>(w / 2 + rng() % 40);
  for (size_t y = 0; y < h; ++y) {
    const long half = 60 + static_cast<long>((y * 7) % 50);
    for (size_t x = 0; x < w; ++x) {
      long d = std::labs(static_cast<long>(x) - cx) - half;
      out.push_back(d < 0 ? 255 : d < 4 ? static_cast<uint8_t>((255 - d * 60) | 3) : 0);
    }
  }
}

const Bytes& Corpus() {
  static const Bytes corpus = [] {
    std::mt19937 rng(2024);
    Bytes b;
    b.reserve(1 << 20);
    while (b.size() < (1u << 20)) {
      AppendText(b, 64 * 1024, rng);
      AppendAlpha(b, 256, 256, rng);
    }
    b.resize(1 << 20);
    return b;
  }();
  return corpus;
}

const Bytes& LzssPacked() {
  static const Bytes packed = [] {
    const Bytes& c = Corpus();
    Bytes out(LzssEncodeBound(c.size()));
    out.resize(LzssEncode(out.data(), c.data(), c.size()));
    return out;
  }();
  return packed;
}

const Bytes& ZlibPacked() {
  static const Bytes packed = [] {
    const Bytes& c = Corpus();
    uLongf n = compressBound(c.size());
    Bytes out(n);
    compress2(out.data(), &n, c.data(), c.size(), 6);
    out.resize(n);
    return out;
  }();
  return packed;
}

void BM_LzssDecode(benchmark::State& state) {
  const Bytes& packed = LzssPacked();
  Bytes out(Corpus().size());
  for (auto _ : state) {
    size_t n = LzssDecode(out.data(), out.size(), packed.data(), packed.size());
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  if (out != Corpus()) state.SkipWithError("LZSS round trip differs");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
  state.counters["ratio"] = static_cast<double>(packed.size()) / out.size();
}

void BM_ZlibInflate(benchmark::State& state) {
  const Bytes& packed = ZlibPacked();
  Bytes out(Corpus().size());
  for (auto _ : state) {
    uLongf n = out.size();
    benchmark::DoNotOptimize(uncompress(out.data(), &n, packed.data(), packed.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
  state.counters["ratio"] = static_cast<double>(packed.size()) / out.size();
}

void BM_LzssEncode(benchmark::State& state) {
  const Bytes& in = Corpus();
  Bytes out(LzssEncodeBound(in.size()));
  for (auto _ : state) {
    benchmark::DoNotOptimize(LzssEncode(out.data(), in.data(), in.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void BM_ZlibDeflate6(benchmark::State& state) {
  const Bytes& in = Corpus();
  Bytes out(compressBound(in.size()));
  for (auto _ : state) {
    uLongf n = out.size();
    benchmark::DoNotOptimize(compress2(out.data(), &n, in.data(), in.size(), 6));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

BENCHMARK(BM_LzssDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzssEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate6)->Unit(benchmark::kMillisecond);

// Prints each LZSS rate as a ratio to its zlib reference of the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto it = run.counters.find("bytes_per_second");
      if (it != run.counters.end() && run.run_type == Run::RT_Iteration) {
        rates_[run.benchmark_name()] = it->second;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    Ratio("decode vs inflate", "BM_LzssDecode", "BM_ZlibInflate", 1.0);
    Ratio("encode vs deflate level 6", "BM_LzssEncode", "BM_ZlibDeflate6", 0.5);
  }

 private:
  void Ratio(const char* what, const char* ours, const char* theirs, double target) {
    auto a = rates_.find(ours), b = rates_.find(theirs);
    if (a == rates_.end() || b == rates_.end() || b->second <= 0) return;
    const double ratio = a->second / b->second;
    std::printf("%-28s %.2fx (target %.2fx or more: %s)\n", what, ratio, target,
                ratio >= target ? "met" : "NOT met");
  }

  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
