/*
 * Runs the player from start to shutdown and finds its configured data folder. RunPlayer makes the
 * engine from the entry's hooks and persistence, then the running game, and stops early if another
 * instance is already running. It then sets the timer period, loads the decoder plug-ins, opens
 * the window, display and input, starts the subsystems and reads the configuration and system
 * data. Then it installs the script engine, lets the entry prepare, and runs the message loop.
 * Every exit goes through one lambda, so the teardown order is the same on success and on every
 * failure.
 */
#include "player/game/entry.h"

#include <cerrno>
#include <cstdio>

#include "common/file_io.h"
#include "common/profile.h"
#include "player/game/running_game.h"
#include "player/imaging/screen_units.h"
#include "player/resources/data_folder_check.h"
#include "player/resources/data_paths.h"
#include "player/script/interpreter.h"

const char* const kWindowCreateFailed = "ウィンドウの作成に失敗しました。";
const char* const kDisplayOpenFailed = "GAPIライブラリのロードに失敗しました";
const char* const kDataFolderMissing =
    "データフォルダが見つかりません。\nNo data folder was found: ";

namespace {

// The caption the window is created with; the real one replaces it at once.
constexpr const char* kInitialCaption = "Temblor汎用システム";
constexpr const char* kCaption = "Velvinia";

}  // namespace

// Returns true only when DataFolderFault gives empty text. *where is set even on failure, so the
// caller can name the folder that was tried.
bool FindConfiguredData(Engine& engine, std::string* where, std::string* fault) {
  ResolveDataFolder(engine.paths, engine.paths.configFile, GraphicsPackName(kTargetWidth));
  *where = engine.paths.dataFolder;
  *fault = DataFolderFault(engine.paths, kDataFolderMissing);
  return fault->empty();
}

int32_t RunPlayer(Platform& platform, PlayerEntry& entry, bool tickClock) {
  // The hooks and the persistence exist before the engine, and the engine takes them at
  // construction.
  auto engine = std::make_unique<Engine>(platform, entry.MakeHooks(), entry.MakePersistence());
  // The game goes before the engine, whose hooks hold the scene its message
  // window draws into.
  auto game = std::make_unique<RunningGame>(*engine);

  // This return comes before the timer period and the plug-ins are set up, so there is nothing to
  // undo. Locals are destroyed in reverse order, which still drops the game before the engine.
  if (platform.BringRunningInstanceToFront()) {
    std::fprintf(stderr,
                 "velvin: a player already runs on %s (it holds its velvin.lock): it was brought "
                 "to the front and this start ends; give another --home to run a second one\n",
                 engine->moduleDirectory.c_str());
    return 0;
  }

  // EndTimerPeriod in finish is gated on the same flag, so the begin and end calls pair up.
  if (!tickClock) platform.BeginTimerPeriod();
  entry.LoadPlugins(platform, engine->moduleDirectory);

  // Everything from here on is undone in the same order however the run ends.
  auto failed = [&] { entry.Failed(); };
  // Order of teardown: timer period, then game, then engine, then plug-ins. The plug-ins outlive
  // the engine.
  auto finish = [&](int32_t code) {
    if (!tickClock) platform.EndTimerPeriod();
    game.reset();
    engine.reset();
    entry.UnloadPlugins();
    return code;
  };

  if (!platform.CreateMainWindow(kInitialCaption)) {
    platform.MessageBox(kWindowCreateFailed, "Error");
    failed();
    // Start-up failures return 0, whatever code the loop would have given.
    return finish(0);
  }
  platform.SetCaption(kCaption);

  FrameBufferInfo panel;
  // Short-circuiting skips the query when opening fails, but CloseDisplay is still called on every
  // failure path.
  if (!platform.OpenDisplay() || !platform.QueryFrameBuffer(&panel) ||
      !ReadDisplayProperties(panel, &engine->presenter->display)) {
    platform.MessageBox(kDisplayOpenFailed, "Error");
    platform.CloseDisplay();
    platform.DestroyMainWindow();
    failed();
    return finish(0);
  }
  platform.OpenInput();
  ProfileDiscard();
  platform.BringToFront();
  platform.ShowWindow();

  // Engine initialisation.
  engine->frameTimer.Start(platform.Milliseconds(), 16);
  std::string dataFolder, fault;
  const bool found = entry.FindData(*engine, &dataFolder, &fault);
  bool started = true;
  if (!found) {
    // An entry that reports failure without text gets the generic message plus the folder it
    // tried.
    if (fault.empty()) fault = kDataFolderMissing + dataFolder;
    platform.MessageBox(fault.c_str(), "Error");
    started = false;
  } else if (!engine->hooks().InitialiseSubsystems(*engine)) {
    started = false;
  }
  int32_t code = 0;
  if (started) {
    engine->persistence().ReadConfiguration(*engine);
    // A faulty configuration file is only reported; the run goes on with the defaults.
    const std::string configFault = ProfileFault(engine->paths.configFile.c_str());
    if (!configFault.empty()) {
      std::fprintf(stderr,
                   "velvin: %s %s: settings that cannot be read from it take their defaults, "
                   "and the file is left as it is (this run's setting changes are not kept); "
                   "repair or remove it to keep settings again\n",
                   engine->paths.configFile.c_str(), configFault.c_str());
    }
    const std::string notice = UnwritableFolderNotice(engine->paths);
    if (!notice.empty()) std::fprintf(stderr, "velvin: %s\n", notice.c_str());
    engine->persistence().ReadSystemData(*engine);
    // The title mode and a zero sub-state are set before the script engine is installed and the
    // entry prepares, so the first loop step starts on the title.
    engine->mode = kModeTitle;
    engine->subState = 0;
    InstallScriptEngine(*engine);
    entry.Prepare(*engine, *game);
    code = engine->RunMessageLoop();
    // A picture that could not be read ended the run; its message has named it.
    if (engine->errorFlags != 0) failed();
  } else {
    // Only a failed start destroys the window here.
    platform.DestroyMainWindow();
    failed();
  }

  platform.CloseInput();
  platform.CloseDisplay();
  // A configuration that was faulty at start was already reported as not kept, so a failed flush
  // is not reported a second time.
  const bool configFaulted = !ProfileFault(engine->paths.configFile.c_str()).empty();
  if (!ProfileFlush() && !configFaulted) {
    // errno is copied at once, because the calls that build and print the message may change it.
    const int error = errno;
    std::fprintf(stderr, "velvin: %s, and this run's setting changes are not kept\n",
                 WriteFailure(engine->paths.configFile, error).c_str());
  }
  return finish(code);
}
