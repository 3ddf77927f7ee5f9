// Feeds arbitrary bytes to the save file's checks, as loading and the save
// screens read a file, and then loads them into the running game as the load
// commands do: a file the checks pass is decoded and summarised without
// reading past it and its image encodes back to the same bytes; the load
// either refuses the file with a message or gives a scene that plays on
// without a fault, whose own save loads again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "fuzz/game_run.h"
#include "player/core/engine.h"
#include "player/persist/save_file.h"
#include "player/persist/save_game.h"

namespace {

constexpr int64_t kFrames = 90;
constexpr int64_t kResaveFrame = 60;

void CheckParsing(const uint8_t* data, size_t size, bool valid) {
  SaveSummary summary;
  if (ParseSaveSummary(data, size, &summary) != valid) std::abort();
  if (!valid) return;
  ThumbnailPlace place;
  CheckSaveFile(data, size, &place, nullptr);
  if (summary.thumbnail.width != static_cast<uint32_t>(place.width) ||
      summary.thumbnail.height != static_cast<uint32_t>(place.height)) {
    std::abort();
  }
  static SaveImage image;
  DecodeSaveImage(data, &image);
  std::vector<uint8_t> again(kSaveImageSize);
  EncodeSaveImage(image, again.data());
  // Every byte is a field.
  if (std::memcmp(again.data(), data, kSaveImageSize) != 0) std::abort();
}

void Fault(const char* what, const game_run::Outcome& outcome) {
  std::fprintf(stderr, "fuzz_save: %s\n", what);
  for (const std::string& box : outcome.messageBoxes)
    std::fprintf(stderr, "  box: %s\n", box.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool valid = CheckSaveFile(data, size, nullptr, nullptr);
  CheckParsing(data, size, valid);

  static game_run::GameRun run;
  static const std::string input = game_run::AdvancingInput(kFrames);
  run.Reset();
  {
    std::ofstream out(run.saveFolder() / SaveFileName(0), std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  bool loaded = false;
  bool resaved = true;
  const game_run::Outcome outcome = run.Play(
      kFrames, input, [&loaded](Engine& e, ScriptPlayer&) { loaded = e.saves->LoadGame(e, 0); },
      [&resaved](Engine& e, int64_t frame) {
        // What the loaded scene saves must load in its turn.
        if (frame != kResaveFrame || !e.saves->CanSave(e)) return;
        resaved = e.saves->SaveGame(e, 1) && e.saves->LoadGame(e, 1);
      });
  if (loaded && !valid) Fault("a file the checks refuse was loaded", outcome);
  if (!resaved) Fault("the loaded scene's own save did not load", outcome);
  if (outcome.failed || !outcome.messageBoxes.empty())
    Fault("the game failed after the load", outcome);
  return 0;
}
