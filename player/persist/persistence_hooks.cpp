/*
 * The base hooks pass configuration reading and writing to LoadSettings and SaveSettings.
 */
#include "player/core/engine_hooks.h"
#include "player/persist/configuration.h"

void PersistenceHooks::ReadConfiguration(Engine& engine) {
  LoadSettings(engine);
}

void PersistenceHooks::WriteConfiguration(Engine& engine) {
  SaveSettings(engine);
}
