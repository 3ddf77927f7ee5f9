// Plays the converted sample game in the whole player, headless, with the
// input bytes as a reader's hands: key presses and releases, taps and drags of
// the pen, wheel turns, focus changes and a close, for a bounded number of
// frames. The first byte picks the start: the title, a save made once per
// process, or a scene as --scene starts it. Every input plays a fresh player
// on a fresh home. After each one: no frame step ran away in the script, and
// every save file the run wrote passes the loader's checks and loads.
//
// The sample game is built and converted by this build's own tools once, into
// the build folder (redone when they change), under a lock so that the
// processes of a fork run, and the story tests, share it.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "player/core/engine.h"
#include "player/game/entry.h"
#include "player/game/player_audio.h"
#include "fuzz/started_game.h"
#include "player/persist/save_file.h"
#include "player/persist/save_game.h"
#include "player/persist/system_data_file.h"
#include "player/platform/headless/headless_platform.h"
#include "player/game/script_player.h"
#include "player/script/script_state.h"
#include "tests/converted_sample_game.h"

namespace fs = std::filesystem;

namespace {

// Frame ticks one input may play; the night's scripts need about 3000 from
// the alarm to the title.
constexpr int64_t kFrameLimit = 3200;
// Frames played after the last event: a short input is a short run.
constexpr int64_t kSettleFrames = 300;
// A frame step of script mode in the sample game executes a few dozen
// instructions; one that runs this many is running away.
constexpr uint32_t kStepBound = 10000;
// Saves written by one input that are loaded again to check them.
constexpr int kLoadChecks = 3;

using converted_sample_game::ReadText;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_play: %s\n", what.c_str());
  std::abort();
}

// The converted sample game with its movies; its data folder.
fs::path ConvertedData() {
  std::string why;
  const std::string home =
      converted_sample_game::ConvertOnce(VELVIN_BIN_DIR, VELVIN_BINARY_DIR, &why);
  if (home.empty()) Fail(why);
  return fs::path(home) / "data";
}

// A home whose data folder links the converted game's files one by one, so
// that the save folder the player makes is the home's own.
void MakeHome(const fs::path& data, const fs::path& home) {
  fs::remove_all(home);
  fs::create_directories(home / "data");
  for (const fs::directory_entry& e : fs::directory_iterator(data)) {
    if (e.path().filename() == "save") continue;
    fs::create_symlink(e.path(), home / "data" / e.path().filename());
  }
}

// One run of the player as velvin wires it, headless on the home, playing
// the input script. `start` runs once the game is wired (a load, a scene);
// false from it ends the run at once.
struct Run {
  fs::path home;
  std::string input;
  int64_t frames = kFrameLimit;
  std::function<bool(Engine&, ScriptPlayer&)> start;
  // Filled by the run.
  uint32_t longestStep = 0;
  std::string stopped;  // why a scene stopped
  bool started = true;
};

void Play(Run& run) {
  PlatformOptions options;
  options.home = run.home.string() + "/";
  options.headless = true;
  options.frameLimit = run.frames;
  options.inputScriptText = run.input;
  options.fixedLocalTime = 1700000000;
  HeadlessPlatform platform(options);
  std::string error;
  if (!platform.LoadInputScript(&error)) Fail("the input script was refused: " + error);
  PlayerAudio audio(platform, nullptr, "");
  StartedGame game(audio, [&](Engine& engine, ScriptPlayer& player) {
    // Every frame step of script mode is measured; a scene that stops
    // comes back to the title.
    const ModeHandler step = engine.ModeHandlerOf(kModeScript);
    engine.SetModeHandler(kModeScript, [step, &run](Engine& e) {
      step(e);
      run.longestStep = std::max(run.longestStep, e.script->stepInstructions);
      if (run.stopped.empty()) run.stopped = e.script->lastFault;
    });
    const ModeHandler title = engine.ModeHandlerOf(kModeTitle);
    engine.SetModeHandler(kModeTitle, [title, &run](Engine& e) {
      title(e);
      if (run.stopped.empty()) run.stopped = e.script->lastFault;
    });
    if (run.start && !run.start(engine, player)) {
      run.started = false;
      engine.CloseWindow();
    }
  });
  RunPlayer(platform, game);
  audio.Close();
  platform.Finish();
}

// The sample game's scenes and labels a --scene start may name.
const char* const kScenes[] = {
    "s01_start",    "s01_start:after_choice", "s02_school", "s02_school:day_end",
    "s03_night",    "s03_night:morning",      "s04_shore",  "s21_second",
    "s31_third",    "mg0_0",                  "mg1_1",      "mg_close0",
    "end_aki",
};

// Inputs that make the saves a load may start from: the prologue saved from
// the popup menu into the first slot, and the night's alarm saved into the
// second.
const char* const kPrologueSave =
    "500 press C\n501 release C\n510 press DOWN\n511 release DOWN\n520 press C\n521 release C\n"
    "800 tap 320 200\n801 release 320 200\n880 tap 320 200\n881 release 320 200\n"
    "960 tap 320 200\n961 release 320 200\n1020 tap 320 195\n1021 release 320 195\n"
    "1040 tap 320 195\n1041 release 320 195\n"
    "1260 press B\n1261 release B\n1270 press DOWN\n1271 release DOWN\n1280 press DOWN\n"
    "1281 release DOWN\n1290 press C\n1291 release C\n1300 press DOWN\n1301 release DOWN\n"
    "1310 press C\n1311 release C\n";
const char* const kAlarmSave =
    "100 tap 60 440\n101 release 60 440\n150 tap 60 440\n151 release 60 440\n"
    "200 tap 60 440\n201 release 60 440\n"
    "280 press B\n281 release B\n290 press DOWN\n291 release DOWN\n300 press DOWN\n"
    "301 release DOWN\n310 press C\n311 release C\n320 press DOWN\n321 release DOWN\n"
    "330 press DOWN\n331 release DOWN\n340 press C\n341 release C\n";

struct Game {
  fs::path data;
  fs::path scratch;
  // The save folder with the saves made at start, and their slots.
  fs::path saves;
  std::vector<int32_t> slots;
};

std::map<std::string, std::string> FilesOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    if (e.is_regular_file()) files[e.path().filename().string()] = ReadText(e.path());
  }
  return files;
}

const Game& TheGame() {
  static const Game game = [] {
    Game g;
    g.data = ConvertedData();
    // The decoder plug-ins stay loaded for the whole process: each run loads
    // and releases them, and the fuzzer keeps reading the coverage counters
    // of a library it once saw, so they must not be unmapped.
    for (const char* plugin : {"/Corvine.ovl", "/Sablefin.ovl"}) {
      dlopen((std::string(VELVIN_BIN_DIR) + plugin).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    g.scratch = fs::temp_directory_path() / ("fuzz_play-" + std::to_string(getpid()));
    fs::remove_all(g.scratch);
    // Gone again when the process ends normally.
    static const struct Scratch {
      fs::path path;
      ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
      }
    } scratch{g.scratch};
    Run prologue;
    prologue.home = g.scratch / "saves";
    MakeHome(g.data, prologue.home);
    prologue.input = kPrologueSave;
    prologue.frames = 1330;
    Play(prologue);
    Run alarm;
    alarm.home = prologue.home;
    alarm.input = kAlarmSave;
    alarm.frames = 360;
    alarm.start = [](Engine&, ScriptPlayer& player) {
      std::string why;
      return player.StartScene("s03_night", "", &why);
    };
    Play(alarm);
    g.saves = prologue.home / "data" / "save";
    for (const auto& [name, bytes] : FilesOf(g.saves)) {
      int slot = 0;
      if (std::sscanf(name.c_str(), "save%d.dat", &slot) == 1 && name.size() == 11) {
        g.slots.push_back(slot - 1);
      }
    }
    if (g.slots.empty()) Fail("the start runs made no save in " + g.saves.string());
    return g;
  }();
  return game;
}

// Input bytes as an input script: each event is four bytes, the frames to
// wait before it, what it is and two operands.
const char* const kKeys[] = {"UP",     "DOWN",      "LEFT", "RIGHT",   "A",       "B",
                             "C",      "START",     "ENTER", "SPACE",  "ESCAPE", "BACKSPACE",
                             "TAB",    "RBUTTON",   "MBUTTON", "CTRL", "F11",     "F12",
                             "ALT+ENTER", "53",     "4D"};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

// *end is the frame by which the run has shown what the last event did.
std::string InputScript(const uint8_t* data, size_t size, int64_t* end) {
  std::string text;
  int64_t frame = 0;
  auto line = [&](int64_t at, const std::string& what) {
    text += std::to_string(at) + " " + what + "\n";
  };
  for (size_t i = 0; i + 4 <= size && frame < kFrameLimit; i += 4) {
    frame += data[i];
    const uint8_t op = data[i + 1] % 16, a = data[i + 2], b = data[i + 3];
    const std::string key = kKeys[a % kKeyCount];
    const std::string at = std::to_string(a * 640 / 256) + " " + std::to_string(b * 480 / 256);
    switch (op) {
      case 0:  // a stroke, held for a few frames
        line(frame, "press " + key);
        line(frame + 1 + b % 8, "release " + key);
        break;
      case 1:
        line(frame, "press " + key);
        break;
      case 2:
        line(frame, "release " + key);
        break;
      case 3:  // a tap, lifted on the next frame
        line(frame, "tap " + at);
        line(frame + 1, "release " + at);
        break;
      case 4:
        line(frame, "tap " + at);
        break;
      case 5:
        line(frame, "move " + at);
        break;
      case 6:
        line(frame, "release " + at);
        break;
      case 7:
        line(frame, std::string("wheel ") + (a & 1 ? "up" : "down"));
        break;
      case 8:
        line(frame, "deactivate");
        break;
      case 9:
        line(frame, "activate");
        break;
      case 10:
        if (a == 0xC1 && b == 0x05) line(frame, "close");
        break;
      default:  // only the wait
        break;
    }
  }
  *end = std::min(kFrameLimit, frame + kSettleFrames);
  return text;
}

// Every save file in the folder that is not one of `before` must pass the
// checks and load into a fresh player on the home.
void CheckWrittenSaves(const fs::path& home, const std::map<std::string, std::string>& before) {
  const fs::path folder = home / "data" / "save";
  int loaded = 0;
  for (const auto& [name, bytes] : FilesOf(folder)) {
    int slot = 0;
    if (name.size() != 11 || std::sscanf(name.c_str(), "save%d.dat", &slot) != 1) continue;
    const auto old = before.find(name);
    if (old != before.end() && old->second == bytes) continue;
    std::string why;
    if (!CheckSaveFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr,
                       &why)) {
      Fail("the run wrote " + name + ", which the loader refuses: " + why);
    }
    if (loaded++ == kLoadChecks) continue;
    Run load;
    load.home = home;
    load.frames = 30;
    load.start = [slot](Engine& engine, ScriptPlayer&) {
      return engine.saves->LoadGame(engine, slot - 1);
    };
    Play(load);
    if (!load.started) Fail("the run wrote " + name + ", which does not load");
    if (!load.stopped.empty()) Fail(name + " loads into a scene that stops: " + load.stopped);
  }
  const std::string system = ReadText(folder / "system.dat");
  if (!system.empty()) {
    ScriptVariables vars;
    SystemData records;
    const SystemDataReport report = DecodeSystemData(
        reinterpret_cast<const uint8_t*>(system.data()), system.size(), vars, records);
    if (report.damaged) Fail("the run wrote a system.dat that reads as damaged: " + report.why);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const Game& game = TheGame();
  const fs::path home = game.scratch / "home";
  MakeHome(game.data, home);
  Run run;
  run.home = home;
  run.input = InputScript(data + 2, size - 2, &run.frames);
  std::map<std::string, std::string> before;
  switch (data[0] % 4) {
    case 2: {  // from a save
      fs::copy(game.saves, home / "data" / "save");
      before = FilesOf(home / "data" / "save");
      const int32_t slot = game.slots[data[1] % game.slots.size()];
      run.start = [slot](Engine& engine, ScriptPlayer&) {
        return engine.saves->LoadGame(engine, slot);
      };
      break;
    }
    case 3: {  // from a scene
      const std::string scene = kScenes[data[1] % (sizeof kScenes / sizeof kScenes[0])];
      const size_t colon = scene.find(':');
      const std::string name = scene.substr(0, colon);
      const std::string label = colon == std::string::npos ? "" : scene.substr(colon + 1);
      run.start = [name, label](Engine&, ScriptPlayer& player) {
        std::string why;
        if (!player.StartScene(name, label, &why)) Fail("--scene " + name + ": " + why);
        return true;
      };
      break;
    }
    default:  // from the title
      break;
  }
  Play(run);
  if (!run.started) Fail("the start refused to load the save it was given");
  if (run.longestStep > kStepBound) {
    Fail("a frame step executed " + std::to_string(run.longestStep) + " instructions");
  }
  if (!run.stopped.empty()) Fail("a scene stopped: " + run.stopped);
  CheckWrittenSaves(home, before);
  return 0;
}
