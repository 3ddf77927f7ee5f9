// The player's parts wired into one running game: the frame loop's hooks over
// the sound, the script player with its command set, the game's screens and
// the movie player. The program and the harnesses that run the whole game
// (the fuzz targets) wire it here, so that they run the same game.
#pragma once

#include <functional>
#include <memory>

#include "player/game/entry.h"
#include "player/game/game_room.h"

class Engine;
class PlayerAudio;
class PlayerHooks;
class RunningGame;
class ScriptPlayer;

class GameWiring {
 public:
  explicit GameWiring(PlayerAudio& audio) : audio_(audio) {}
  GameWiring(const GameWiring&) = delete;
  GameWiring& operator=(const GameWiring&) = delete;
  ~GameWiring();

  // Fills the services that build and wire the game: the hooks and the
  // persistence, the decoder plug-ins (loaded from the program's folder, and
  // unloaded after the sound is closed) and the preparation, which wires the
  // game and then calls ready with the running engine and its script player.
  void Fill(EntryServices& services,
            std::function<void(Engine&, ScriptPlayer&)> ready = nullptr);

 private:
  void Wire(Engine& engine, RunningGame& game);

  PlayerAudio& audio_;
  GameRoom room_;
  PlayerHooks* hooks_ = nullptr;  // owned by the engine
  std::unique_ptr<ScriptPlayer> script_;
};
