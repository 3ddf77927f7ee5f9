// The engine's hooks as the player fills them: each group hands its work to
// the subsystem that owns it.
#pragma once

#include "player/core/engine_hooks.h"
#include "player/core/player_audio.h"
#include "player/ui/menu_hooks.h"

class PlayerHooks : public MenuEngineHooks {
 public:
  explicit PlayerHooks(PlayerAudio& audio) : audio_(audio) {}

  void PauseSound(Engine&) override { audio_.Pause(); }
  void ResumeSound(Engine&) override { audio_.Resume(); }
  void CloseSound(Engine&) override { audio_.Close(); }
  void PumpSound(Engine&) override { audio_.Pump(); }
  bool InitialiseSubsystems(Engine&) override;
  // The quick-save button and the centre key: a quick save only while a
  // scene runs and has taken its snapshot; a quick load whenever one exists.
  bool QuickSave(Engine& engine) override;
  bool QuickLoad(Engine& engine) override;

 private:
  PlayerAudio& audio_;
};
