// The large game converted whole against the encoder libraries alone: the
// same music, effects and voices, at the same rates and bit rates, encoded by
// LAME (or libvorbisenc) called directly on PCM made ready beforehand, with
// the same number of workers. "ratio" is the whole conversion's wall time over
// the encoders' alone, with one and with two workers (target 1.15 or less).
// Each side runs twice, in the order conversion, encoders, encoders,
// conversion, and the ratio is of the sums: a shared machine grows faster or
// slower through a run of half an hour by more than the gap being measured,
// and in that order a steady drift weighs on both sides alike.
// On a shared machine the wall clock also counts the time the others took
// the cores; the processor time of both sides (the whole process during the
// conversion, the encoding threads alone for the reference) is given too, as
// "cpu_s", and its ratio closes the run.
//
// The game is written by "samplegame --large DIR" (a few minutes, a few
// gigabytes), not by the build:
//   samplegame --large /work/large/game
//   FERRULE_LARGE_GAME=/work/large/game bench_large [--benchmark_filter=...]
// FERRULE_LARGE_OUTPUT names the folder the conversions write (a temporary
// one by default); FERRULE_LARGE_ENCODER=ogg measures the OGG path.
#include <benchmark/benchmark.h>
#include <lame/lame.h>
#include <strings.h>
#include <sys/resource.h>
#include <time.h>
#include <vorbis/vorbisenc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/ratio_reporter.h"
#include "common/file_io.h"
#include "common/format_text.h"
#include "common/host_path.h"
#include "converter/pipeline/audio_encoders.h"
#include "converter/pipeline/conv_file_make.h"
#include "converter/pipeline/game_rules.h"
#include "converter/pipeline/game_sound.h"
#include "converter/pipeline/voice_index.h"

namespace ferrule {
namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

int Encoder() {
  return Env("FERRULE_LARGE_ENCODER") == "ogg" ? 1 : 0;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double ProcessCpu() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double ThreadCpu() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Processor seconds by side and worker count, both rounds together, for the
// closing lines.
double g_cpu[2][3] = {};  // [0] conversion, [1] encoders alone; by workers

// The conversion with the dialog's and command line's defaults.
JobParams Params(int workers) {
  JobParams p;
  p.sourceFolder = Env("FERRULE_LARGE_GAME");
  const std::string out = Env("FERRULE_LARGE_OUTPUT");
  p.outputRoot = out.empty() ? (fs::temp_directory_path() / "ferrule_large_out").string() : out;
  p.scalePercent = ScaleForScreen(1);
  p.qualityType = QualityTypeForIndex(1);
  p.encoder = Encoder();
  p.workers = workers;
  return p;
}

void BM_ConvertLarge(benchmark::State& state, int workers) {
  if (Env("FERRULE_LARGE_GAME").empty()) {
    state.SkipWithError("FERRULE_LARGE_GAME names no game (samplegame --large DIR writes one)");
    return;
  }
  const JobParams p = Params(workers);
  for (auto _ : state) {
    fs::remove_all(p.outputRoot);
    CConvFileMake job(p, LoadNameRules(p.sourceFolder), DefaultConversionServices());
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ProcessCpu();
    job.Start();
    job.Wait();
    state.SetIterationTime(Seconds(start));
    const double used = ProcessCpu() - cpu;
    g_cpu[0][p.workers] += used;
    state.counters["cpu_s"] = used;
    const JobReport& r = job.Report();
    state.counters["pictures"] = r.pictures;
    state.counters["scripts"] = r.scripts;
    state.counters["music"] = r.music;
    state.counters["effects"] = r.effects;
    state.counters["voices"] = r.voices;
    state.counters["failures"] = static_cast<double>(r.failures.size());
  }
}

// ------------------------------------------------- the encoders on their own

struct Ready {
  std::vector<uint8_t> pcm;  // 16-bit, at the target's rate and channels
  AudioTarget target;
};

std::mutex g_lameSetUp;  // LAME's set-up fills shared tables, as in the plug-in

size_t LameAlone(const Ready& r) {
  const PcmFormat& f = r.target.format;
  lame_global_flags* l;
  {
    std::lock_guard<std::mutex> guard(g_lameSetUp);
    l = lame_init();
    lame_set_in_samplerate(l, static_cast<int>(f.sampleRate));
    lame_set_num_channels(l, f.channels);
    lame_set_out_samplerate(l, static_cast<int>(f.sampleRate));
    lame_set_mode(l, f.channels > 1 ? JOINT_STEREO : MONO);
    lame_set_brate(l, static_cast<int>(r.target.kbps));
    lame_set_VBR(l, vbr_off);
    lame_set_quality(l, 2);
    lame_set_error_protection(l, 0);
    lame_set_original(l, 1);
    lame_set_bWriteVbrTag(l, 0);
    lame_init_params(l);
  }
  const int frames = static_cast<int>(r.pcm.size() / (2u * f.channels));
  std::vector<unsigned char> out(static_cast<size_t>(frames) * 5 / 4 + 7200);
  const auto* s = reinterpret_cast<const short*>(r.pcm.data());
  int n = f.channels > 1
              ? lame_encode_buffer_interleaved(l, const_cast<short*>(s), frames, out.data(),
                                               static_cast<int>(out.size()))
              : lame_encode_buffer(l, s, s, frames, out.data(), static_cast<int>(out.size()));
  const int tail = lame_encode_flush(l, out.data() + std::max(0, n),
                                     static_cast<int>(out.size()) - std::max(0, n));
  lame_close(l);
  return static_cast<size_t>(std::max(0, n) + std::max(0, tail));
}

size_t VorbisAlone(const Ready& r) {
  const PcmFormat& f = r.target.format;
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, f.channels, f.sampleRate, r.target.quality);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  ogg_packet h, c, b;
  vorbis_analysis_headerout(&vd, &vc, &h, &c, &b);
  ogg_stream_packetin(&os, &h);
  ogg_stream_packetin(&os, &c);
  ogg_stream_packetin(&os, &b);
  size_t bytes = 0;
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) bytes += page.header_len + page.body_len;
  const size_t frames = r.pcm.size() / (2u * f.channels);
  const auto* s = reinterpret_cast<const int16_t*>(r.pcm.data());
  for (size_t done = 0;;) {
    const size_t n = std::min<size_t>(1024, frames - done);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) {
        for (int ch = 0; ch < f.channels; ++ch) {
          buffer[ch][i] = s[(done + i) * f.channels + ch] / 32768.0f;
        }
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet p;
      while (vorbis_bitrate_flushpacket(&vd, &p) != 0) {
        ogg_stream_packetin(&os, &p);
        while (ogg_stream_pageout(&os, &page) != 0) bytes += page.header_len + page.body_len;
      }
    }
    if (n == 0) break;
  }
  while (ogg_stream_flush(&os, &page) != 0) bytes += page.header_len + page.body_len;
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return bytes;
}

// Every sound of the game, as the conversion finds them.
struct SoundRef {
  bool voice = false;
  bool music = false;
  std::string path;               // host path of the file holding it
  uint64_t offset = 0, size = 0;  // for a voice, its place in the file
};

std::vector<SoundRef> GameSounds(const std::string& game) {
  std::vector<SoundRef> sounds;
  for (bool music : {true, false}) {
    for (int n = 0; n < (music ? 76 : 1000); ++n) {
      const std::string path = ResolveHostPath(JoinDataPath(
          game, FormatString(music ? "AdvData\\MUSIC\\%z3.pcm" : "AdvData\\SE\\%z3.pcm", n)));
      if (FileExists(path)) {
        const int64_t size = FileSize(path);
        sounds.push_back({false, music, path, 0, static_cast<uint64_t>(size)});
      }
    }
  }
  const std::string first = ResolveHostPath(JoinDataPath(game, "AdvData\\voice.dat"));
  const std::string second = ResolveHostPath(JoinDataPath(game, "AdvData\\voice2.dat"));
  uint8_t head[4] = {};
  if (ReadFilePart(first, head, kFromStart, 0, 4) != 4) return sounds;
  const uint32_t count = head[0] | head[1] << 8 | head[2] << 16 | uint32_t{head[3]} << 24;
  std::vector<uint8_t> records(size_t{count} * kVoiceIndexEntry);
  ReadFilePart(first, records.data(), kFromStart, 4, records.size());
  for (const VoiceIndexEntry& e :
       ParseVoiceIndex(records.data(), count, static_cast<uint64_t>(FileSize(first)),
                       static_cast<uint64_t>(FileSize(second)))) {
    const char* dot = std::strrchr(e.name.c_str(), '.');
    if (!dot || strcasecmp(dot, ".pcm") != 0 || e.offset >= e.end) continue;
    sounds.push_back({true, false, e.second ? second : first, e.offset, e.end - e.offset});
  }
  return sounds;
}

// Reads, decodes and adapts one sound as the conversion does; false when
// the conversion would skip it.
bool Prepare(const SoundRef& s, const AudioTarget& target, Ready* ready) {
  std::vector<uint8_t> bytes(s.size);
  if (ReadFilePart(s.path, bytes.data(), kFromStart, static_cast<int64_t>(s.offset),
                   bytes.size()) != bytes.size()) {
    return false;
  }
  SoundSource source;
  const SoundStatus st = s.voice   ? ReadVoiceEntry(bytes.data(), bytes.size(), &source)
                         : s.music ? ReadMusicFile(bytes.data(), bytes.size(), &source)
                                   : ReadEffectFile(bytes.data(), bytes.size(), &source);
  bool adapted = false;
  if (st != SoundStatus::kOk || !PrepareForEncoder(source, target.format, &ready->pcm, &adapted)) {
    return false;
  }
  ready->target = target;
  return !ready->pcm.empty();
}

// Made ready a batch at a time (not timed), each batch then encoded by the
// workers (timed by the wall clock, as the conversion is).
void BM_EncodersAlone(benchmark::State& state, int workers) {
  const std::string game = Env("FERRULE_LARGE_GAME");
  if (game.empty()) {
    state.SkipWithError("FERRULE_LARGE_GAME names no game (samplegame --large DIR writes one)");
    return;
  }
  const JobParams p = Params(workers);
  const AudioTarget music =
      MakeAudioTarget(p.encoder, p.bgmBitRateIndex, p.bgmRateIndex, p.bgmStereo != 0);
  const AudioTarget voice =
      MakeAudioTarget(p.encoder, p.voiceBitRateIndex, p.voiceRateIndex, false);
  const std::vector<SoundRef> sounds = GameSounds(game);
  constexpr size_t kBatchBytes = size_t{256} << 20;
  for (auto _ : state) {
    double encoding = 0;
    std::atomic<int64_t> cpuNs{0};
    size_t encoded = 0, count = 0;
    for (size_t from = 0; from < sounds.size();) {
      std::vector<Ready> batch;
      size_t bytes = 0;
      for (; from < sounds.size() && bytes < kBatchBytes; ++from) {
        Ready r;
        if (!Prepare(sounds[from], sounds[from].voice ? voice : music, &r)) continue;
        bytes += r.pcm.size();
        batch.push_back(std::move(r));
      }
      std::atomic<size_t> next{0}, out{0};
      auto work = [&] {
        const double cpu = ThreadCpu();
        for (size_t i; (i = next++) < batch.size();) {
          out += p.encoder == 1 ? VorbisAlone(batch[i]) : LameAlone(batch[i]);
        }
        cpuNs += static_cast<int64_t>((ThreadCpu() - cpu) * 1e9);
      };
      const auto start = std::chrono::steady_clock::now();
      std::vector<std::thread> pool;
      for (int t = 1; t < p.workers; ++t) pool.emplace_back(work);
      work();
      for (std::thread& t : pool) t.join();
      encoding += Seconds(start);
      encoded += out;
      count += batch.size();
    }
    state.SetIterationTime(encoding);
    const double used = static_cast<double>(cpuNs.load()) * 1e-9;
    g_cpu[1][p.workers] += used;
    state.counters["cpu_s"] = used;
    state.counters["sounds"] = static_cast<double>(count);
    state.counters["encoded_MB"] = static_cast<double>(encoded) / 1048576.0;
  }
}

// With one worker, then with two: conversion, encoders, encoders, conversion,
// each once, timed by the wall clock it sets itself.
void RegisterRounds() {
  for (int workers : {1, 2}) {
    const std::string jobs = "/jobs:" + std::to_string(workers);
    const struct {
      const char* name;
      void (*run)(benchmark::State&, int);
      int round;
    } order[] = {{"BM_ConvertLarge", BM_ConvertLarge, 1},
                 {"BM_EncodersAlone", BM_EncodersAlone, 1},
                 {"BM_EncodersAlone", BM_EncodersAlone, 2},
                 {"BM_ConvertLarge", BM_ConvertLarge, 2}};
    for (const auto& o : order) {
      const std::string name = o.name + jobs + "/round:" + std::to_string(o.round);
      benchmark::RegisterBenchmark(
          name.c_str(), [run = o.run, workers](benchmark::State& state) { run(state, workers); })
          ->UseManualTime()
          ->Unit(benchmark::kSecond)
          ->Iterations(1);
    }
  }
}

}  // namespace
}  // namespace ferrule

int main(int argc, char** argv) {
  ferrule::RegisterRounds();
  const int status = RunBenchmarksWithRatios(
      argc, argv, RatioReporter::kTime,
      {{"whole conversion / encoders alone, 1 worker", "BM_ConvertLarge/jobs:1/",
        "BM_EncodersAlone/jobs:1/", 1.15, true},
       {"whole conversion / encoders alone, 2 workers", "BM_ConvertLarge/jobs:2/",
        "BM_EncodersAlone/jobs:2/", 1.15, true}});
  for (int workers : {1, 2}) {
    const double a = ferrule::g_cpu[0][workers], b = ferrule::g_cpu[1][workers];
    if (a > 0 && b > 0) {
      std::printf(
          "processor time, conversion / encoders alone, %d worker%s: %.1f s / %.1f s = %.4f\n",
          workers, workers > 1 ? "s" : "", a, b, a / b);
    }
  }
  return status;
}
