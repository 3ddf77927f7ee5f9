#include "player/core/player_hooks.h"

#include "player/core/engine.h"
#include "player/persist/save_game.h"

bool PlayerHooks::InitialiseSubsystems(Engine& engine) {
  // The configuration pass opens the output at the rate it asks for.
  if (audio_.ok()) engine.sound = &audio_.sound();
  return true;
}

bool PlayerHooks::QuickSave(Engine& engine) {
  return engine.saves->CanSave(engine) && engine.saves->QuickSave(engine);
}

bool PlayerHooks::QuickLoad(Engine& engine) {
  return engine.saves->QuickLoad(engine);
}
