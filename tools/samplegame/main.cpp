// samplegame OUTDIR    writes the installed sample game into OUTDIR
#include <cstdio>

#include "common/game_data.h"
#include "tools/samplegame/game_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: samplegame OUTDIR\n");
    return 2;
  }
  const SampleGameReport r = WriteSampleGame(argv[1], BuiltInGameData());
  for (const std::string& e : r.errors) std::fprintf(stderr, "samplegame: %s\n", e.c_str());
  std::printf("samplegame: %zu files, %.1f MB, %d voices spoken, %d of tones\n", r.files,
              r.bytes / 1048576.0, r.spokenVoices, r.toneVoices);
  return r.ok ? 0 : 1;
}
