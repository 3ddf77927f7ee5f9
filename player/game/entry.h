// The player's entry sequence: engine, single instance, timer, decoder
// plug-ins, window, display and keys, start-up of the subsystems, the message
// loop and the orderly shutdown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "player/core/engine.h"
#include "player/platform/platform.h"

class RunningGame;

// The configured data folder (falling back to "data/" under the program's
// folder), checked: *fault tells the reader what is wrong with it and what to
// do.
bool FindConfiguredData(Engine& engine, std::string* where, std::string* fault);

// What the entry sequence asks of the game it starts. The game room answers
// for the program and the fuzz targets; a test answers with its own parts.
class PlayerEntry {
 public:
  virtual ~PlayerEntry() = default;

  // The engine's hooks and its persistence, built before the engine.
  virtual std::unique_ptr<EngineHooks> MakeHooks() = 0;
  virtual std::unique_ptr<PersistenceHooks> MakePersistence() = 0;
  // The decoder plug-ins ("Corvine.ovl" for MP3, "Sablefin.ovl" for OGG
  // Vorbis), loaded at start, before the window exists, and released at the
  // very end, after the engine. A missing plug-in is not an error.
  virtual void LoadPlugins(Platform& platform, const std::string& programFolder) = 0;
  virtual void UnloadPlugins() = 0;
  // Finds the data folder and sets the engine's paths; true when it holds
  // the graphics pack. *where names the folder taken, and *fault what is
  // wrong with it when it cannot be used.
  virtual bool FindData(Engine& engine, std::string* where, std::string* fault) = 0;
  // Once the engine is initialised, before the loop: mode handlers and
  // anything else that needs the running engine and its game.
  virtual void Prepare(Engine& engine, RunningGame& game) = 0;
  // The player could not start, or a fault (a picture that cannot be read)
  // ended it.
  virtual void Failed() = 0;
};

// Start-up failure texts, shown in a box captioned "Error".
extern const char* const kWindowCreateFailed;
extern const char* const kDisplayOpenFailed;
extern const char* const kDataFolderMissing;

// Runs the player on the platform; returns the quit message's code, or 0 on
// any start-up failure (after its message box). The build whose clock is the
// system tick count (tickClock) requests no timer period.
int32_t RunPlayer(Platform& platform, PlayerEntry& entry, bool tickClock = false);
