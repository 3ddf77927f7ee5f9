// The whole game as the program wires it, started by a harness's own code.
#pragma once

#include <functional>
#include <utility>

#include "player/game/game_wiring.h"

// The whole game as the program wires it; once ready, it calls ready with
// the running engine and its script player (a harness's own start).
class StartedGame final : public GameWiring {
 public:
  StartedGame(PlayerAudio& audio, std::function<void(Engine&, ScriptPlayer&)> ready)
      : GameWiring(audio, nullptr), ready_(std::move(ready)) {}

 protected:
  void Ready(Engine& engine, ScriptPlayer& script) override { ready_(engine, script); }

 private:
  std::function<void(Engine&, ScriptPlayer&)> ready_;
};
