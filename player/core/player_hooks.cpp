#include "player/core/player_hooks.h"

#include "player/core/engine.h"

bool PlayerHooks::InitialiseSubsystems(Engine& engine) {
  // The configuration pass opens the output at the rate it asks for.
  if (audio_.ok()) engine.sound = &audio_.sound();
  return true;
}
