// LZSS decode and encode throughput on a 1 MiB corpus of scenario-like text
// and alpha planes, against zlib's inflate and deflate (level 6) of the same
// corpus in the same run. Throughput is bytes of unpacked data per second; the
// ratios are printed after the table. The encoder is also timed on the alpha
// planes alone, as the converter gives it those of 32-bit pictures.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "common/lzss.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Scenario text: lines of Shift-JIS prose built from a vocabulary drawn with
// a Zipf-like bias (a few words are common, most are rare), between command
// lines for speakers, voices, pictures and waits.
void AppendText(Bytes& out, size_t n, std::mt19937& rng) {
  static const std::vector<std::string> vocabulary = [] {
    std::mt19937 words(77);
    std::vector<std::string> v;
    for (int i = 0; i < 400; ++i) {
      std::string w;
      const int chars = 1 + static_cast<int>(words() % 4);
      for (int c = 0; c < chars; ++c) {
        // Mostly hiragana (0x829F-0x82F1), some kanji from the first levels.
        if (words() % 3) {
          w += '\x82';
          w += static_cast<char>(0x9F + words() % 0x53);
        } else {
          w += static_cast<char>(0x88 + words() % 8);
          w += static_cast<char>(0x9F + words() % 0x5D);
        }
      }
      v.push_back(w);
    }
    return v;
  }();
  static const char* const kSpeakers[] = {"\x8d\xb2\x93\xa1", "\x97\x9b", "\x8f\xbc\x94\xf6",
                                          "\x90\x9f"};
  const size_t end = out.size() + n;
  char line[128];
  auto word = [&] {
    // Squaring a uniform draw favours the low indices.
    const double u = static_cast<double>(rng()) / rng.max();
    return vocabulary[static_cast<size_t>(u * u * (vocabulary.size() - 1))];
  };
  while (out.size() < end) {
    int len = 0;
    switch (rng() % 6) {
      case 0:
        len = std::snprintf(line, sizeof line, "#SPEAKER %s\r\n#VOICE VOICE\\%c%c%04u\r\n",
                            kSpeakers[rng() % 4], 'a' + static_cast<int>(rng() % 4),
                            'a' + static_cast<int>(rng() % 26), unsigned(rng() % 3000));
        break;
      case 1:
        len = std::snprintf(line, sizeof line, "#BG bg%03u%c.rbp %u\r\n#WAIT %u\r\n",
                            unsigned(rng() % 120), 'a' + static_cast<int>(rng() % 3),
                            unsigned(rng() % 4), unsigned(rng() % 20) * 50);
        break;
      default: {
        std::string text = "\x81\x75";  // opening quote
        const int words = 4 + static_cast<int>(rng() % 14);
        for (int w = 0; w < words; ++w) text += word();
        text += "\x81\x42\x81\x76\r\n";  // full stop, closing quote
        out.insert(out.end(), text.begin(), text.end());
        break;
      }
    }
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

// The alpha plane of a standing figure as the converter stores it: a head
// and a body widening towards the bottom, fully opaque inside, fading to
// clear over 16 pixels outside, every nonzero value with its two low bits set.
void AppendFigurePlane(Bytes& out, long w, long h, std::mt19937& rng) {
  const double cx = w / 2.0 + static_cast<double>(rng() % 41) - 20;
  const double headY = h * (0.12 + (rng() % 5) * 0.01), headR = w * (0.14 + (rng() % 5) * 0.01);
  const double shoulderY = headY + headR * 1.2, shoulder = w * 0.22, hem = w * 0.34;
  for (long y = 0; y < h; ++y) {
    for (long x = 0; x < w; ++x) {
      // Distance outside the shape (negative inside), roughly in pixels.
      const double hx = x - cx, hy = y - headY;
      double d = std::sqrt(hx * hx + hy * hy) - headR;
      if (y >= shoulderY) {
        const double t = (y - shoulderY) / (h - shoulderY);
        d = std::min(d, std::fabs(x - cx) - (shoulder + (hem - shoulder) * t));
      }
      const double a = d <= 0 ? 255 : d >= 16 ? 0 : 255 * (1 - d / 16);
      const auto v = static_cast<uint8_t>(a);
      out.push_back(v != 0 ? static_cast<uint8_t>(v | 3) : 0);
    }
  }
}

const Bytes& AlphaCorpus() {
  static const Bytes corpus = [] {
    std::mt19937 rng(7);
    Bytes b;
    for (int i = 0; i < 6; ++i) AppendFigurePlane(b, 300, 550, rng);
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

void BM_LzssEncodeAlpha(benchmark::State& state) {
  const Bytes& in = AlphaCorpus();
  Bytes out(LzssEncodeBound(in.size()));
  size_t n = 0;
  for (auto _ : state) {
    n = LzssEncode(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  state.counters["ratio"] = static_cast<double>(n) / in.size();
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
BENCHMARK(BM_LzssEncodeAlpha)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Each LZSS rate against its zlib reference of the same run.
  return RunBenchmarksWithRatios(
      argc, argv, RatioReporter::kRate,
      {
          {"decode vs inflate", "BM_LzssDecode", "BM_ZlibInflate", 1.0},
          {"encode vs deflate level 6", "BM_LzssEncode", "BM_ZlibDeflate6", 0.5},
      });
}
