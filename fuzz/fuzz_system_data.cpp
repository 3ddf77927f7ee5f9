// Feeds arbitrary bytes to the system-data reader, then starts the game on
// them as "system.dat": the pools never overflow and what the reader keeps
// writes out as a file that reads back undamaged to the same records; the
// game starts and plays a scene without a fault, and the file it writes at
// the end reads back undamaged, a damaged original kept beside it unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/game_run.h"
#include "player/core/engine.h"
#include "player/persist/system_data_file.h"
#include "player/game/script_player.h"
#include "player/script/script_state.h"

namespace {

constexpr int64_t kFrames = 90;

void Fault(const char* what, const game_run::Outcome& outcome) {
  std::fprintf(stderr, "fuzz_system_data: %s\n", what);
  for (const std::string& box : outcome.messageBoxes)
    std::fprintf(stderr, "  box: %s\n", box.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto vars = std::make_unique<ScriptVariables>();
  static auto records = std::make_unique<SystemData>();
  const bool damaged = DecodeSystemData(data, size, *vars, *records).damaged;
  if (records->NamesUsed() > kNamePoolSize || records->RecordsUsed() > kReadRecordPoolSize) {
    std::abort();
  }
  const std::vector<uint8_t> kept = EncodeSystemData(*vars, *records);
  if (DecodeSystemData(kept.data(), kept.size(), *vars, *records).damaged) std::abort();
  if (EncodeSystemData(*vars, *records) != kept) std::abort();

  static game_run::GameRun run;
  static const std::string input = game_run::AdvancingInput(kFrames);
  run.Reset();
  const std::string original(reinterpret_cast<const char*>(data), size);
  std::ofstream(run.saveFolder() / kSystemDataName, std::ios::binary) << original;
  std::string why;
  const game_run::Outcome outcome =
      run.Play(kFrames, input, [&why](Engine& e, ScriptPlayer& player) {
        if (!player.StartScene(e.script->gameData.firstScenarios[0], "", &why)) std::abort();
      });
  if (outcome.failed || !outcome.messageBoxes.empty()) Fault("the game failed", outcome);
  const std::string written = game_run::ReadText(run.saveFolder() / kSystemDataName);
  const auto* bytes = reinterpret_cast<const uint8_t*>(written.data());
  if (DecodeSystemData(bytes, written.size(), *vars, *records).damaged) {
    Fault("the system data written at the end does not read back", outcome);
  }
  if (damaged && game_run::ReadText(run.saveFolder() / kSystemDataDamagedName) != original) {
    Fault("the damaged original was not kept", outcome);
  }
  return 0;
}
