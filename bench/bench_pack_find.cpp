// Finding a voice by name in a pack of a commercial title's 20,000 voices
// against a pack of 200, in the same run: the ratio of the times a lookup
// takes (target 1.5 or less), with the names asked for spread over the whole
// pack and given in another letter case, as scripts write them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "common/pack_reader.h"
#include "common/pack_writer.h"

namespace {

namespace fs = std::filesystem;

std::string VoiceName(int i) {
  static const char* const kCodes[] = {"aki", "ayu", "chi", "mio", "sak", "hin", "nat", "mai"};
  char name[64];
  std::snprintf(name, sizeof name, "VOICE\\%s\\%s_l%05d.mp3", kCodes[i % 8], kCodes[i % 8], i);
  return name;
}

// A pack of count small voices, written once per run.
const std::string& Pack(int count) {
  static std::string paths[2];
  std::string& path = paths[count > 1000 ? 1 : 0];
  if (!path.empty()) return path;
  path = (fs::temp_directory_path() /
          ("bench_pack_find_" + std::to_string(count) + "_" + std::to_string(getpid()) + ".mlz"))
             .string();
  auto writer = PackBegin(path, static_cast<uint32_t>(count));
  const uint8_t bytes[16] = {0xFF, 0xF3};
  for (int i = 0; writer && i < count; ++i) {
    PackAdd(*writer, VoiceName(i).c_str(), bytes, sizeof bytes, false);
  }
  if (!writer || !PackFinish(*writer)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return path;
}

void BM_FindVoice(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  PackReader reader;
  if (!reader.Open(Pack(count))) {
    state.SkipWithError("the pack could not be read");
    return;
  }
  // Names as a script asks for them: upper-case codes, spread over the pack.
  std::vector<std::string> asked;
  for (int k = 0; k < 64; ++k) {
    std::string name = VoiceName((k * 7919) % count);
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    asked.push_back(name);
  }
  size_t k = 0, found = 0;
  for (auto _ : state) {
    found += reader.Find(asked[k++ % asked.size()].c_str()) != nullptr;
  }
  if (found != static_cast<size_t>(state.iterations())) state.SkipWithError("a voice was not found");
}
BENCHMARK(BM_FindVoice)->ArgName("members")->Arg(200)->Arg(20000);

// Reading a pack's table, as the player does when it first needs a voice.
void BM_OpenVoicePack(benchmark::State& state) {
  const std::string& path = Pack(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    PackReader reader;
    if (!reader.Open(path)) state.SkipWithError("the pack could not be read");
    benchmark::DoNotOptimize(reader.entries().data());
  }
}
BENCHMARK(BM_OpenVoicePack)->ArgName("members")->Arg(200)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const int status =
      RunBenchmarksWithRatios(argc, argv, RatioReporter::kTime,
                              {{"find in 20,000 voices vs 200", "BM_FindVoice/members:20000",
                                "BM_FindVoice/members:200", 1.5}});
  for (int count : {200, 20000}) fs::remove(Pack(count));
  return status;
}
