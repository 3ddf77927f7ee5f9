// samplegame OUTDIR             writes the installed sample game into OUTDIR
// samplegame --movies DATADIR   writes the movies into a converted data folder
// samplegame --large OUTDIR [PERCENT]
//                               writes a game of a commercial title's size (or
//                               that percentage of it)
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "common/game_data.h"
#include "tools/samplegame/game_writer.h"
#include "tools/samplegame/large_game.h"
#include "tools/samplegame/movie_writer.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--movies") == 0) {
    const std::vector<std::string> errors = WriteSampleMovies(argv[2]);
    for (const std::string& e : errors) std::fprintf(stderr, "samplegame: %s\n", e.c_str());
    return errors.empty() ? 0 : 1;
  }
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--large") == 0) {
    // A percentage after the folder scales every count (for quick trials).
    const int percent = argc == 4 ? std::atoi(argv[3]) : 100;
    if (percent < 1 || percent > 100) {
      std::fprintf(stderr, "samplegame: the percentage is from 1 to 100, not '%s'\n", argv[3]);
      return 2;
    }
    LargeGamePlan plan;
    for (int* count : {&plan.backgrounds, &plan.figures, &plan.events, &plan.voices, &plan.music,
                       &plan.effects, &plan.scripts}) {
      *count = std::max(1, *count * percent / 100);
    }
    const auto start = std::chrono::steady_clock::now();
    const LargeGameReport r = WriteLargeGame(argv[2], BuiltInGameData(), plan, stdout);
    for (const std::string& e : r.errors) std::fprintf(stderr, "samplegame: %s\n", e.c_str());
    std::printf(
        "samplegame: %zu files, %.1f MB; added %d pictures, %d scripts, %d voices, %d music, "
        "%d effects in %.0f s\n",
        r.files, r.bytes / 1048576.0, r.pictures, r.scripts, r.voices, r.music, r.effects,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return r.ok ? 0 : 1;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr,
                 "usage: samplegame OUTDIR | samplegame --large OUTDIR [PERCENT] | samplegame "
                 "--movies DATADIR\n");
    return 2;
  }
  const SampleGameReport r = WriteSampleGame(argv[1], BuiltInGameData());
  for (const std::string& e : r.errors) std::fprintf(stderr, "samplegame: %s\n", e.c_str());
  std::printf("samplegame: %zu files, %.1f MB, %d voices spoken, %d of tones\n", r.files,
              r.bytes / 1048576.0, r.spokenVoices, r.toneVoices);
  return r.ok ? 0 : 1;
}
