// Converting a whole game: wall time with one and two workers, and where the
// time goes (our decoding, scaling and packing against the JPEG, MP3 and
// Vorbis libraries), with a closing verdict on the two targets: our own code
// under half of the total, two workers at most 0.6 x the time of one. Also
// the audio stages under a Wine prefix with a large user registry against an
// empty prefix ("ratio").
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <time.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/game_data.h"
#include "common/host_path.h"
#include "converter/pipeline/audio_encoders.h"
#include "converter/pipeline/conv_file_make.h"
#include "converter/pipeline/game_rules.h"
#include "converter/pipeline/game_sound.h"
#include "converter/pipeline/picture_stage.h"
#include "converter/pipeline/scalers.h"
#include "converter/pipeline/source_scan.h"
#include "converter/pipeline/tqz_reader.h"
#include "tools/samplegame/game_writer.h"

namespace ferrule {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// The sample game, written once per run into a temporary folder (espeak-ng
// voices when it is installed, tones otherwise), unless FERRULE_BENCH_GAME
// names another installed game.
const std::string& Game() {
  static const std::string game = [] {
    const char* named = std::getenv("FERRULE_BENCH_GAME");
    if (named && *named) return std::string(named);
    const fs::path root = fs::temp_directory_path() / "ferrule_bench_game";
    fs::remove_all(root);
    fs::create_directories(root);
    const SampleGameReport report = WriteSampleGame(root.string() + "/", BuiltInGameData());
    if (!report.ok) {
      for (const std::string& e : report.errors)
        std::fprintf(stderr, "sample game: %s\n", e.c_str());
    }
    return root.string() + "/";
  }();
  return game;
}

double RunJob(int workers, int encoder) {
  const fs::path out = fs::temp_directory_path() / "ferrule_bench_out";
  JobParams p;
  p.sourceFolder = Game();
  p.outputRoot = out.string();
  p.workers = workers;
  p.encoder = encoder;
  CConvFileMake job(p, LoadNameRules(p.sourceFolder), DefaultConversionServices());
  const auto t0 = std::chrono::steady_clock::now();
  job.Start();
  job.Wait();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ConvertGame(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(RunJob(static_cast<int>(state.range(0)), 0));
}
BENCHMARK(BM_ConvertGame)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// A Wine prefix whose user registry is as large as a long-used one (6.6 MB,
// the MP3 encoder's install path at its very end), and an empty one.
const std::string& WinePrefixWithLargeRegistry() {
  static const std::string prefix = [] {
    const fs::path root = fs::temp_directory_path() / "ferrule_bench_wine_large";
    fs::create_directories(root);
    std::ofstream reg(root / "user.reg", std::ios::binary);
    reg << "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n";
    std::mt19937 rng(7);
    size_t written = 0;
    for (int k = 0; written < 6600000; ++k) {
      char block[256];
      const int n = std::snprintf(
          block, sizeof block,
          "[Software\\\\Vendor%05d\\\\Product%u\\\\Settings] 1700000000\n#time=1d9a0b2c3d4e5f6\n"
          "\"InstallPath\"=\"C:\\\\Program Files\\\\Product%u\\\\\"\n\"Level\"=dword:%08x\n\n",
          k, static_cast<unsigned>(rng() % 100), static_cast<unsigned>(rng() % 1000),
          static_cast<unsigned>(rng()));
      reg.write(block, n);
      written += static_cast<size_t>(n);
    }
    reg << "[Software\\\\MarineCat\\\\GOGO_DLL] 1700000000\n\"INSTPATH\"=\"C:\\\\gogo\"\n";
    return root.string();
  }();
  return prefix;
}

double RunAudioJob(const std::string& winePrefix) {
  const fs::path out = fs::temp_directory_path() / "ferrule_bench_out_audio";
  setenv("WINEPREFIX", winePrefix.c_str(), 1);
  JobParams p;
  p.sourceFolder = Game();
  p.outputRoot = out.string();
  p.workers = 2;
  p.encoder = 0;
  p.doImages = 0;
  CConvFileMake job(p, LoadNameRules(p.sourceFolder), DefaultConversionServices());
  const auto t0 = std::chrono::steady_clock::now();
  job.Start();
  job.Wait();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The music, effect and voice stages (MP3, two workers) with the large
// registry against an empty prefix: the encoder library is looked for once
// per job, so the ratio stays near 1 however many sounds there are.
void BM_AudioStagesWithLargeWineRegistry(benchmark::State& state) {
  const std::string large = WinePrefixWithLargeRegistry();
  const fs::path empty = fs::temp_directory_path() / "ferrule_bench_wine_empty";
  fs::create_directories(empty);
  const char* saved = std::getenv("WINEPREFIX");
  const std::string savedPrefix = saved ? saved : "";
  for (auto _ : state) {
    const double reference = RunAudioJob(empty.string());
    const double measured = RunAudioJob(large);
    state.SetIterationTime(measured);
    state.counters["ratio"] = measured / reference;
    state.counters["reference_s"] = reference;
  }
  if (saved) {
    setenv("WINEPREFIX", savedPrefix.c_str(), 1);
  } else {
    unsetenv("WINEPREFIX");
  }
}
BENCHMARK(BM_AudioStagesWithLargeWineRegistry)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The figures the closing verdict is drawn from; negative until measured.
struct Targets {
  double twoOverOne[2] = {-1, -1};  // by encoder: 0 MP3, 1 OGG
  double ownShare[2] = {-1, -1};
};
Targets& Measured() {
  static Targets t;
  return t;
}

// Two workers against one in the same run, by encoder.
void BM_WorkerSpeedup(benchmark::State& state) {
  const int encoder = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const double one = RunJob(1, encoder);
    const double two = RunJob(2, encoder);
    state.counters["two_over_one"] = two / one;
    Measured().twoOverOne[encoder] = two / one;
  }
}
BENCHMARK(BM_WorkerSpeedup)
    ->ArgName("ogg")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The record's calls into libjpeg alone: the 4:2:0 encode with its settings,
// then the library reading the coefficients back (the record copies them out
// and codes them itself, which is ours and not timed here).
void JpegLibraryPart(const RawPicture& p, int quality) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = p.width;
  c.image_height = p.height;
  c.input_components = static_cast<int>(p.channels);
  c.in_color_space = p.channels == 4 ? JCS_EXT_BGRX : JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, JCS_YCbCr);
  jpeg_set_quality(&c, quality, TRUE);
  c.comp_info[0].h_samp_factor = 2;
  c.comp_info[0].v_samp_factor = 2;
  for (int k = 1; k < 3; ++k) c.comp_info[k].h_samp_factor = c.comp_info[k].v_samp_factor = 1;
  c.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = const_cast<JSAMPROW>(p.At(0, c.next_scanline));
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);

  jpeg_decompress_struct d;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, mem, size);
  jpeg_read_header(&d, TRUE);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&d);
  for (int k = 0; k < d.num_components; ++k) {
    const jpeg_component_info& comp = d.comp_info[k];
    for (JDIMENSION r = 0; r < comp.height_in_blocks; ++r) {
      benchmark::DoNotOptimize(
          d.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&d), arrays[k], r, 1, FALSE));
    }
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::free(mem);
}

// Where the time goes, stage by stage on the game's own pictures and sounds.
// Thread processor time: the machine may be shared, and waiting for a core
// must not count as work of either side.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<Clock, duration>;
  static time_point now() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return time_point(duration(int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec));
  }
};

void BM_TimeShares(benchmark::State& state) {
  KeepLargeBuffersInHeap();  // as the job does
  const ScanResult scan = ScanSource(Game());
  const ConversionServices services = DefaultConversionServices();
  const NameRules rules = LoadNameRules(Game());
  const std::shared_ptr<const Mp3Library> mp3 = LoadMp3Library();  // as a job does, once
  for (auto _ : state) {
    double decode = 0, inflateOnly = 0, scale = 0, record = 0, jpeg = 0, audioDecode = 0;
    double packing = 0;
    // The pack's members in scan order: records, and the scripts and maps the
    // pack stores compressed.
    struct Member {
      std::string name;
      std::vector<uint8_t> bytes;
      bool compress;
    };
    std::vector<Member> members;
    double encode[2] = {0, 0};  // LAME, libvorbisenc
    // Our decoding of one sound, then each encoder on it.
    const auto timeSound = [&](SoundStatus (*read)(const uint8_t*, size_t, SoundSource*),
                               const uint8_t* bytes, size_t size, int bitRateIndex, bool stereo) {
      SoundSource src;
      auto t0 = Clock::now();
      if (read(bytes, size, &src) != SoundStatus::kOk) return;
      audioDecode += std::chrono::duration<double>(Clock::now() - t0).count();
      for (int encoder : {0, 1}) {
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(
            EncodeSound(src, MakeAudioTarget(encoder, bitRateIndex, 0, stereo, mp3)));
        encode[encoder] += std::chrono::duration<double>(Clock::now() - t1).count();
      }
    };
    for (const ScanNode& node : scan.nodes) {
      if (node.kind != SourceKind::kPicture && node.kind != SourceKind::kMap &&
          node.kind != SourceKind::kScript) {
        continue;
      }
      size_t size = 0;
      auto data = LoadFile(ResolveHostPath(JoinDataPath(Game(), node.RelativePath())), &size);
      if (!data) continue;
      if (node.kind != SourceKind::kPicture) {
        members.push_back({node.RelativePath(), {data.get(), data.get() + size}, true});
        continue;
      }
      auto t0 = Clock::now();
      TqzPicture pic;
      if (DecodeTqz(data.get(), size, &pic) != TqzStatus::kOk) continue;
      // The decode alone: the zlib timing below runs outside it.
      decode += std::chrono::duration<double>(Clock::now() - t0).count();
      const bool alpha = pic.hasAlpha;
      // The zlib part of the decode, alone (variant 2, after the palette
      // when there is one); the buffer is made before the clock starts.
      if (size > 20 && data[12] == 2) {
        uint32_t mode;
        std::memcpy(&mode, data.get() + 16, 4);
        const size_t at = 20 + (mode > 1 ? size_t{mode} * 3 : 0);
        uLongf n = static_cast<uLongf>(size_t{pic.width} * 4 * (pic.height + 1) + 1048576);
        std::vector<uint8_t> scratch(n);
        auto tz = Clock::now();
        if (at < size)
          uncompress(scratch.data(), &n, data.get() + at, static_cast<uLong>(size - at));
        inflateOnly += std::chrono::duration<double>(Clock::now() - tz).count();
      }
      auto t1 = Clock::now();
      const RawPicture scaled = ScaleForTarget(
          ToWorkingPicture(std::move(pic)), ChooseTreatment(node.name.c_str(), alpha, rules), 80);
      auto t2 = Clock::now();
      if (services.makeImageRecord) {
        members.push_back({node.RelativePath(), services.makeImageRecord(scaled, 2), false});
      }
      auto t3 = Clock::now();
      if (scaled.width >= 8 && scaled.height >= 8) JpegLibraryPart(scaled, 90);
      auto t4 = Clock::now();
      scale += std::chrono::duration<double>(t2 - t1).count();
      record += std::chrono::duration<double>(t3 - t2).count();
      jpeg += std::chrono::duration<double>(t4 - t3).count();
    }
    // Packing: the members written to a pack, the scripts and maps compressed.
    {
      const fs::path packPath = fs::temp_directory_path() / "ferrule_bench_pack.mlz";
      auto t0 = Clock::now();
      auto pack = services.openPack(packPath.string(), static_cast<uint32_t>(members.size()));
      if (pack) {
        for (const Member& m : members)
          pack->Add(m.name, m.bytes.data(), m.bytes.size(), m.compress);
        pack->Finish();
      }
      pack.reset();
      packing = std::chrono::duration<double>(Clock::now() - t0).count();
      fs::remove(packPath);
    }
    for (int n = 0; n < 3; ++n) {
      char rel[64];
      std::snprintf(rel, sizeof rel, "/AdvData/MUSIC/%03d.pcm", n);
      size_t size = 0;
      auto data = LoadFile(Game() + rel, &size);
      if (!data) continue;
      timeSound(ReadMusicFile, data.get(), size, 3, true);
    }
    size_t size = 0;
    auto index = LoadFile(Game() + "/AdvData/voice.dat", &size);
    if (index && size > 4) {
      uint32_t count;
      std::memcpy(&count, index.get(), 4);
      for (uint32_t i = 0; i < count && i < 30; ++i) {
        uint32_t from, to;
        std::memcpy(&from, index.get() + 4 + i * 64 + 60, 4);
        to = i + 1 < count ? 0 : static_cast<uint32_t>(size);
        if (i + 1 < count) std::memcpy(&to, index.get() + 4 + (i + 1) * 64 + 60, 4);
        if (from & 1 || to <= from || to > size) continue;
        timeSound(ReadVoiceEntry, index.get() + from, to - from, 3, false);
      }
    }
    // The record's own part is what it takes beyond its calls into libjpeg.
    const double recordOwn = std::max(0.0, record - jpeg);
    const double inflateShare = std::min(decode, inflateOnly);
    const double pictureLibraries = std::min(record, jpeg) + inflateShare;
    const double own = decode - inflateShare + scale + recordOwn + packing + audioDecode;
    // A conversion uses one encoder: a share for each.
    for (int encoder : {0, 1}) {
      const double share = own / (own + pictureLibraries + encode[encoder]);
      state.counters[encoder ? "own_share_ogg" : "own_share_mp3"] = share;
      Measured().ownShare[encoder] = share;
    }
    state.counters["tqz_decode_s"] = decode;
    state.counters["inflate_only_s"] = inflateOnly;
    state.counters["scale_s"] = scale;
    state.counters["record_s"] = record;
    state.counters["pack_s"] = packing;
    state.counters["jpeg_only_s"] = jpeg;
    state.counters["game_audio_s"] = audioDecode;
    state.counters["lame_s"] = encode[0];
    state.counters["vorbisenc_s"] = encode[1];
  }
}
BENCHMARK(BM_TimeShares)->Unit(benchmark::kMillisecond)->Iterations(1);

void PrintVerdict() {
  const Targets& t = Measured();
  const char* names[2] = {"MP3", "OGG"};
  std::printf("\nTargets:\n");
  if (Mp3EncoderVersion().empty()) {
    std::printf(
        "  (the MP3 library was not found beside the program or on the library path: "
        "the MP3 figures leave LAME out)\n");
  }
  for (int e : {0, 1}) {
    if (t.ownShare[e] >= 0) {
      std::printf("  own code under half of the total (%s path): %.2f, %s\n", names[e],
                  t.ownShare[e], t.ownShare[e] < 0.5 ? "met" : "NOT met");
    }
  }
  for (int e : {0, 1}) {
    if (t.twoOverOne[e] >= 0) {
      std::printf("  two workers at most 0.6 x one (%s): %.2f, %s\n", names[e], t.twoOverOne[e],
                  t.twoOverOne[e] <= 0.6 ? "met" : "NOT met");
    }
  }
}

}  // namespace
}  // namespace ferrule

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ferrule::PrintVerdict();
  return 0;
}
