// Rolling back a page against loading the same page from a save file, in
// the whole game over the converted sample game: both release the running
// scene and bring a saved one back (pictures, figures, window, sound
// requests); the roll takes its snapshot from memory, the load reads, checks
// and decodes the file first. Each goes between the same two pages by turns. The "ratio" counter is a roll's time over a
// load's; the target is 1.0 or less.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "bench/ratio_reporter.h"
#include "fuzz/game_run.h"
#include "player/core/engine.h"
#include "player/persist/save_game.h"

namespace {

// The first scene read through four pages with taps, then a save into slot 0
// from the running game; at frame 400 the measured step runs in place of the
// frame, every iteration in turn.
void AtAReadScene(benchmark::State& state,
                  const std::function<void(Engine&, benchmark::State&)>& measure) {
  game_run::GameRun run;
  std::string input;
  for (int frame : {100, 180, 260}) {
    input += std::to_string(frame) + " tap 320 200\n" + std::to_string(frame + 1) +
             " release 320 200\n";
  }
  bool measured = false;
  run.Play(
      420, input,
      [](Engine&, ScriptPlayer& player) {
        std::string why;
        player.StartScene("s01_start", "", &why);
      },
      [&](Engine& engine, int64_t frame) {
        if (frame != 400 || measured) return;
        measured = true;
        measure(engine, state);
      });
  if (!measured) state.SkipWithError("the scene did not reach the measured frame");
}

void BM_RollBackAPage(benchmark::State& state) {
  AtAReadScene(state, [](Engine& engine, benchmark::State& s) {
    if (engine.saves->history().size() < 3) {
      s.SkipWithError("fewer than three pages were read");
      return;
    }
    // Back and forward by turns: every iteration restores one page.
    int32_t step = -1;
    for (auto _ : s) {
      benchmark::DoNotOptimize(engine.saves->TurnPage(engine, step));
      step = -step;
    }
  });
}

void BM_LoadAPageFromASave(benchmark::State& state) {
  AtAReadScene(state, [](Engine& engine, benchmark::State& s) {
    // The same two pages as the roll's: the one shown into slot 0, the one
    // before it into slot 1, loaded by turns.
    if (!engine.saves->SaveGame(engine, 0) || !engine.saves->TurnPage(engine, -1) ||
        !engine.saves->SaveGame(engine, 1)) {
      s.SkipWithError("the pages could not be saved");
      return;
    }
    int32_t slot = 0;
    for (auto _ : s) {
      benchmark::DoNotOptimize(engine.saves->LoadGame(engine, slot));
      slot = 1 - slot;
    }
  });
}

}  // namespace

BENCHMARK(BM_RollBackAPage)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadAPageFromASave)->Iterations(300)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  return RunBenchmarksWithRatios(
      argc, argv, RatioReporter::kTime,
      {{"a page rolled back against one loaded from a save", "BM_RollBackAPage",
        "BM_LoadAPageFromASave", 1.0}});
}
