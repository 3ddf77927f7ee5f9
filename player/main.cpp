// velvin: the player. Built twice from this file: `velvin` takes its clock
// from the fine monotonic timer, `velvin-tick` from the system tick count.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/program_version.h"
#include "player/core/command_line.h"
#include "player/game/entry.h"
#include "player/game/player_audio.h"
#include "player/game/game_wiring.h"
#include "player/platform/headless/headless_platform.h"
#include "player/platform/sdl/sdl_audio_device.h"
#include "player/platform/sdl/sdl_platform.h"
#include "player/platform/termination_signal.h"
#include "player/game/script_player.h"

namespace {

#ifdef VELVIN_TICK_CLOCK
constexpr bool kTickClock = true;
#else
constexpr bool kTickClock = false;
#endif

bool ReadWholeFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  *text = buffer.str();
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "velvin: %s\n%s", message.c_str(), CommandLineUsage());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(args, DefaultPlayerHome(argc > 0 ? argv[0] : nullptr), &line, &error)) {
    return Fail(error);
  }
  if (line.showVersion) {
    std::printf("velvin %s\n", ProgramVersion());
    return 0;
  }
  if (line.showHelp) {
    std::fputs(CommandLineUsage(), stdout);
    std::fputs(CommandLineHelp(), stdout);
    return 0;
  }
  line.platform.tickClock = kTickClock;
  if (!line.inputScriptPath.empty() &&
      !ReadWholeFile(line.inputScriptPath, &line.platform.inputScriptText)) {
    return Fail("cannot read the input script " + line.inputScriptPath);
  }

  std::unique_ptr<EmulatedPlatform> platform;
  if (line.platform.headless) {
    platform = std::make_unique<HeadlessPlatform>(line.platform);
  } else {
    auto sdl = std::make_unique<SdlPlatform>(line.platform);
    if (!sdl->Initialise(&error)) {
      std::fprintf(stderr, "velvin: cannot open the display (%s); --headless runs without one\n",
                   error.c_str());
      return 1;
    }
    platform = std::move(sdl);
  }
  // Ctrl+C or a kill in the terminal ends the run like the close button.
  CatchTerminationSignals();
  if (!platform->LoadInputScript(&error)) {
    return Fail("input script " + line.inputScriptPath + ": " + error);
  }

  PlayerAudio audio(*platform,
                    line.platform.headless ? nullptr : std::make_unique<SdlAudioDevice>(),
                    line.audioOutPath);
  if (!audio.ok()) return Fail("cannot create the recording " + line.audioOutPath);

  EntryServices services;
  services.tickClock = kTickClock;
  // A start that could not play, or a run ended by a fault, ends with 1.
  bool failed = false;
  services.failed = [&failed] { failed = true; };
  GameWiring game(audio);
  game.Fill(services, [&](Engine& engine, ScriptPlayer& script) {
    if (line.sceneName.empty()) return;
    std::string why;
    if (!script.StartScene(line.sceneName, line.sceneLabel, &why)) {
      std::fprintf(stderr, "velvin: --scene: %s\n", why.c_str());
      failed = true;
      engine.CloseWindow();
    }
  });
  const int32_t code = RunPlayer(*platform, services);
  audio.Close();
  // A screenshot asked for and not written is a failed run.
  if (!platform->Finish()) failed = true;
  return failed ? 1 : code;
}
