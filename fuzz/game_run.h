// The whole player, headless, over the converted sample game, for the fuzz
// targets that load what they are given into a running game. The game is
// converted once per build tree (under a lock, shared with the tests that play
// it whole) or taken from VELVIN_FUZZ_GAME, a converted home folder; each
// process plays in a home of its own whose data folder links to it.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "player/core/engine.h"
#include "player/game/entry.h"
#include "player/game/player_audio.h"
#include "fuzz/started_game.h"
#include "player/platform/headless/headless_platform.h"
#include "player/game/script_player.h"
#include "tests/converted_sample_game.h"

namespace game_run {

namespace fs = std::filesystem;

using converted_sample_game::ReadText;

// The converted home folder (its data folder holds the packs); stops the
// process with a message when there is none.
inline const std::string& ConvertedHome() {
  static const std::string home = [] {
    if (const char* given = std::getenv("VELVIN_FUZZ_GAME")) return std::string(given);
    std::string why;
    std::string made = converted_sample_game::ConvertOnce(VELVIN_BIN_DIR, VELVIN_BINARY_DIR, &why);
    if (made.empty()) {
      std::fprintf(stderr, "%s; build samplegame and ferrule or set VELVIN_FUZZ_GAME\n",
                   why.c_str());
      std::abort();
    }
    return made;
  }();
  return home;
}

// What one run left behind.
struct Outcome {
  std::vector<std::string> messageBoxes;
  std::vector<std::string> notices;
  bool failed = false;  // the player ended on a fault
};

// One home for the process: the converted data linked in, saves of its own.
class GameRun {
 public:
  GameRun() : home_(fs::temp_directory_path() / ("velvin-fuzz-" + std::to_string(::getpid()))) {
    // The decoder plug-ins stay loaded for the whole process: each run loads
    // and releases them, and the fuzzer keeps reading the coverage counters
    // of a library it once saw, so they must not be unmapped.
    for (const char* plugin : {"/Corvine.ovl", "/Sablefin.ovl"}) {
      ::dlopen((std::string(VELVIN_BIN_DIR) + plugin).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    fs::remove_all(home_);
    fs::create_directories(home_ / "data");
    for (const fs::directory_entry& e :
         fs::directory_iterator(fs::path(ConvertedHome()) / "data")) {
      // The saves are this home's own.
      if (e.path().filename() == "save") continue;
      fs::create_symlink(e.path(), home_ / "data" / e.path().filename());
    }
    fs::create_directories(saveFolder());
  }
  ~GameRun() {
    std::error_code ec;
    fs::remove_all(home_, ec);
  }

  fs::path saveFolder() const { return home_ / "data" / "save"; }
  fs::path home() const { return home_; }

  // Back to a first start: no saves, no system data, no settings.
  void Reset() {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(saveFolder(), ec)) {
      fs::remove_all(e.path(), ec);
    }
    fs::remove(home_ / "velvin.cfg", ec);
  }

  // Runs the player for the frames with the input script. start runs once the
  // game is wired, before the first frame; frame before every frame step in
  // script mode, with the count of script frames so far.
  Outcome Play(int64_t frames, const std::string& input,
               const std::function<void(Engine&, ScriptPlayer&)>& start,
               const std::function<void(Engine&, int64_t)>& frame = nullptr) {
    PlatformOptions options;
    options.home = home_.string() + "/";
    options.headless = true;
    options.frameLimit = frames;
    options.inputScriptText = input;
    options.fixedLocalTime = 1700000000;
    HeadlessPlatform platform(options);
    std::string error;
    if (!platform.LoadInputScript(&error)) {
      std::fprintf(stderr, "input script: %s\n", error.c_str());
      std::abort();
    }
    PlayerAudio audio(platform, nullptr, "");
    Outcome outcome;
    int64_t scriptFrames = 0;
    StartedGame game(audio, [&](Engine& engine, ScriptPlayer& player) {
      if (frame) {
        const ModeHandler step = engine.ModeHandlerOf(kModeScript);
        engine.SetModeHandler(kModeScript, [&, step](Engine& e) {
          frame(e, scriptFrames++);
          // The frame may have loaded a game or left script mode.
          if (e.mode == kModeScript && step) step(e);
        });
      }
      if (start) start(engine, player);
    });
    RunPlayer(platform, game);
    outcome.failed = game.failed();
    audio.Close();
    platform.Finish();
    outcome.messageBoxes = platform.MessageBoxes();
    outcome.notices = platform.Notices();
    return outcome;
  }

 private:
  fs::path home_;
};

// Confirms every few frames and now and then moves the choice cursor down
// first, so that messages advance and choices are taken.
inline std::string AdvancingInput(int64_t frames) {
  std::string text;
  for (int64_t f = 8; f + 2 < frames; f += 8) {
    if (f % 24 == 0) {
      text += std::to_string(f) + " press DOWN\n" + std::to_string(f + 1) + " release DOWN\n";
      ++f;
      ++f;
    }
    text += std::to_string(f) + " press C\n" + std::to_string(f + 1) + " release C\n";
  }
  return text;
}

}  // namespace game_run
