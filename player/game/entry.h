// The player's entry sequence: engine, single instance, timer, decoder
// plug-ins, window, display and keys, start-up of the subsystems, the message
// loop and the orderly shutdown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "player/core/engine.h"
#include "player/platform/platform.h"

class RunningGame;

// Where the decoder plug-ins ("Corvine.ovl" for MP3, "Sablefin.ovl" for OGG
// Vorbis) are loaded at start, before the window exists, and released at the
// very end. A missing plug-in is not an error. The default loads none.
struct DecoderPluginSeam {
  std::function<void(Platform&, const std::string& programFolder)> load;
  std::function<void()> unload;
};

// The configured data folder (falling back to "data/" under the program's
// folder), checked: *fault tells the reader what is wrong with it and what to
// do.
bool FindConfiguredData(Engine& engine, std::string* where, std::string* fault);

struct EntryServices {
  // The build whose clock is the system tick count requests no timer period.
  bool tickClock = false;
  // Build the engine's hooks and its persistence (both required: the game
  // room's, or a test's own).
  std::function<std::unique_ptr<EngineHooks>()> makeHooks;
  std::function<std::unique_ptr<PersistenceHooks>()> makePersistence;
  DecoderPluginSeam plugins;
  // Called once the engine is initialised, before the loop: mode handlers
  // and anything else that needs the running engine and its game.
  std::function<void(Engine&, RunningGame&)> prepare;
  // Finds the data folder and sets the engine's paths; true when it holds the
  // graphics pack. *where names the folder taken, and *fault what is wrong
  // with it when it cannot be used. The player's own reads the configured
  // folders; a test may point the engine at its own data instead.
  std::function<bool(Engine&, std::string* where, std::string* fault)> findData =
      FindConfiguredData;
  // Called when the player could not start, or a fault (a picture that
  // cannot be read) ended it; the program's exit code says so.
  std::function<void()> failed;
};

// Start-up failure texts, shown in a box captioned "Error".
extern const char* const kWindowCreateFailed;
extern const char* const kDisplayOpenFailed;
extern const char* const kDataFolderMissing;

// Runs the player on the platform; returns the quit message's code, or 0 on
// any start-up failure (after its message box).
int32_t RunPlayer(Platform& platform, const EntryServices& services);
