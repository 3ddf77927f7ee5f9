#include "player/core/player_hooks.h"

bool PlayerHooks::InitialiseSubsystems(Engine&) {
  // Until the configuration pass chooses the quality, output opens at the
  // higher rate (falling back to 22050 Hz when the device refuses it).
  audio_.Open(44100);
  return true;
}
