// The player's parts wired into one running game: the frame loop's hooks over
// the sound, the script player with its command set, the game's screens and
// the movie player. The program and the harnesses that run the whole game
// (the fuzz targets) start it here, so that they run the same game; each
// says what happens once the game is ready (the program starts the scene it
// was asked for).
#pragma once

#include <cstdio>
#include <memory>

#include "player/game/entry.h"
#include "player/game/game_room.h"
#include "player/game/page_text.h"

class Engine;
class PlayerAudio;
class PlayerHooks;
class RunningGame;
class ScriptPlayer;

class GameWiring : public PlayerEntry {
 public:
  // textOut: where each page's line goes as it starts (--text-out); null
  // for none.
  GameWiring(PlayerAudio& audio, std::FILE* textOut) : audio_(audio), pageText_(textOut) {}
  GameWiring(const GameWiring&) = delete;
  GameWiring& operator=(const GameWiring&) = delete;
  ~GameWiring() override;

  // Whether the start failed or a fault ended the run.
  bool failed() const { return failed_; }

  std::unique_ptr<EngineHooks> MakeHooks() override;
  std::unique_ptr<PersistenceHooks> MakePersistence() override;
  // The plug-ins come from the program's folder; they are unloaded after the
  // sound is closed.
  void LoadPlugins(Platform& platform, const std::string& programFolder) override;
  void UnloadPlugins() override;
  bool FindData(Engine& engine, std::string* where, std::string* fault) override;
  // Wires the game, then calls Ready.
  void Prepare(Engine& engine, RunningGame& game) override;
  void Failed() override { failed_ = true; }

 protected:
  // The game is wired and the engine runs its first frame next.
  virtual void Ready(Engine& engine, ScriptPlayer& script) = 0;

 private:
  PlayerAudio& audio_;
  PageText pageText_;
  GameRoom room_;
  PlayerHooks* hooks_ = nullptr;  // owned by the engine
  std::unique_ptr<ScriptPlayer> script_;
  bool failed_ = false;
};
