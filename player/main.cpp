// velvin: the player. Built twice from this file: `velvin` takes its clock
// from the fine monotonic timer, `velvin-tick` from the system tick count.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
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

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "velvin: %s\n%s", message.c_str(), CommandLineUsage());
  return 2;
}

// The program's game: once ready, it starts the scene --scene asked for.
class ProgramGame final : public GameWiring {
 public:
  ProgramGame(PlayerAudio& audio, std::FILE* textOut, std::string scene, std::string label)
      : GameWiring(audio, textOut), scene_(std::move(scene)), label_(std::move(label)) {}

  bool sceneRefused() const { return sceneRefused_; }

 protected:
  void Ready(Engine& engine, ScriptPlayer& script) override {
    if (scene_.empty()) return;
    std::string why;
    if (!script.StartScene(scene_, label_, &why)) {
      std::fprintf(stderr, "velvin: --scene: %s\n", why.c_str());
      sceneRefused_ = true;
      engine.CloseWindow();
    }
  }

 private:
  std::string scene_;
  std::string label_;
  bool sceneRefused_ = false;
};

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
  // The pages' lines are added to the end of the file, so that nothing a
  // reader keeps there is lost; a named pipe opens here once its reader has.
  std::FILE* textOut = nullptr;
  std::unique_ptr<std::FILE, CloseFile> textOutFile;
  if (line.textOutPath == "-") {
    textOut = stdout;
  } else if (!line.textOutPath.empty()) {
    textOutFile.reset(std::fopen(line.textOutPath.c_str(), "a"));
    if (!textOutFile) {
      return Fail("cannot open the text-out file " + line.textOutPath + " (" +
                  std::strerror(errno) + ")");
    }
    textOut = textOutFile.get();
  }
  // A reader that leaves the pipe ends the lines, not the game.
  if (textOut != nullptr) std::signal(SIGPIPE, SIG_IGN);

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

  // A start that could not play, or a run ended by a fault, ends with 1.
  ProgramGame game(audio, textOut, line.sceneName, line.sceneLabel);
  const int32_t code = RunPlayer(*platform, game, kTickClock);
  audio.Close();
  // A screenshot asked for and not written is a failed run.
  const bool shown = platform->Finish();
  return game.failed() || game.sceneRefused() || !shown ? 1 : code;
}
