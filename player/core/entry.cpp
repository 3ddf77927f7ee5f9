/*
 * Starts the player on a platform and runs it to the end. It builds the engine from the entry
 * services and opens the window, display and input. It then finds the data folder, starts the
 * subsystems, reads the settings and system data, installs the script engine and runs the message
 * loop. Every exit after the timer period begins leaves through finish, which ends the period,
 * destroys the engine and unloads the plugins, in that order.
 */
#include "player/core/entry.h"

#include <cstdio>

#include "common/file_io.h"
#include "common/profile.h"
#include "player/imaging/screen_units.h"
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

bool DefaultFindData(Engine& engine, std::string* where) {
  // The folder is resolved from the configuration file and the graphics pack name for the target
  // width; it counts as found only when the image pack exists there.
  ResolveDataFolder(engine.paths, engine.paths.configFile, GraphicsPackName(kTargetWidth));
  *where = engine.paths.dataFolder;
  return FileExists(engine.paths.imagePack) != 0;
}

}  // namespace

int32_t RunPlayer(Platform& platform, const EntryServices& services) {
  auto engine =
      std::make_unique<Engine>(platform, services.makeHooks ? services.makeHooks() : nullptr,
                               services.makePersistence ? services.makePersistence() : nullptr);

  // Returns before the timer period or the plugins are touched, so finish is not needed; the
  // unique_ptr frees the engine.
  if (platform.BringRunningInstanceToFront()) return 0;

  if (!services.tickClock) platform.BeginTimerPeriod();
  if (services.plugins.load) services.plugins.load(platform, engine->moduleDirectory);

  // Everything from here on is undone in the same order however the run ends.
  auto finish = [&](int32_t code) {
    if (!services.tickClock) platform.EndTimerPeriod();
    engine.reset();
    if (services.plugins.unload) services.plugins.unload();
    return code;
  };

  if (!platform.CreateMainWindow(kInitialCaption)) {
    platform.MessageBox(kWindowCreateFailed, "Error");
    return finish(0);
  }
  platform.SetCaption(kCaption);

  FrameBufferInfo panel;
  if (!platform.OpenDisplay() || !platform.QueryFrameBuffer(&panel) ||
      !ReadDisplayProperties(panel, &engine->presenter->display)) {
    platform.MessageBox(kDisplayOpenFailed, "Error");
    platform.CloseDisplay();
    platform.DestroyMainWindow();
    return finish(0);
  }
  platform.OpenInput();
  ProfileDiscard();
  platform.BringToFront();
  platform.ShowWindow();

  // Engine initialisation.
  engine->frameTimer.Start(platform.Milliseconds(), 16);
  std::string dataFolder;
  // Services may replace the lookup; the folder it names appears in the message even when nothing
  // was found.
  const bool found = services.findData ? services.findData(*engine, &dataFolder)
                                       : DefaultFindData(*engine, &dataFolder);
  bool started = true;
  if (!found) {
    platform.MessageBox((std::string(kDataFolderMissing) + dataFolder).c_str(), "Error");
    started = false;
  } else if (!engine->hooks().InitialiseSubsystems(*engine)) {
    started = false;
  }
  int32_t code = 0;
  if (started) {
    engine->persistence().ReadConfiguration(*engine);
    engine->persistence().ReadSystemData(*engine);
    engine->mode = kModeTitle;
    engine->subState = 0;
    InstallScriptEngine(*engine);
    if (services.prepare) services.prepare(*engine);
    code = engine->RunMessageLoop();
  } else {
    // Only the platform window is destroyed, so the engine's destroy path, which writes the
    // configuration and system data, does not run.
    platform.DestroyMainWindow();
  }

  platform.CloseInput();
  platform.CloseDisplay();
  // Runs whether or not the game started, once the display was opened.
  if (!ProfileFlush()) {
    std::fprintf(stderr, "velvin: cannot write %s\n", engine->paths.configFile.c_str());
  }
  return finish(code);
}
