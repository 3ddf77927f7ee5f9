// samplegame OUTDIR             writes the installed sample game into OUTDIR
// samplegame --movies DATADIR   writes the movies into a converted data folder
#include <cstdio>
#include <cstring>

#include "common/game_data.h"
#include "tools/samplegame/game_writer.h"
#include "tools/samplegame/movie_writer.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--movies") == 0) {
    const std::vector<std::string> errors = WriteSampleMovies(argv[2]);
    for (const std::string& e : errors) std::fprintf(stderr, "samplegame: %s\n", e.c_str());
    return errors.empty() ? 0 : 1;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: samplegame OUTDIR | samplegame --movies DATADIR\n");
    return 2;
  }
  const SampleGameReport r = WriteSampleGame(argv[1], BuiltInGameData());
  for (const std::string& e : r.errors) std::fprintf(stderr, "samplegame: %s\n", e.c_str());
  std::printf("samplegame: %zu files, %.1f MB, %d voices spoken, %d of tones\n", r.files,
              r.bytes / 1048576.0, r.spokenVoices, r.toneVoices);
  return r.ok ? 0 : 1;
}
