// Engine and script hooks that answer every seam with nothing: for the tests
// of the engine's own frame step and of the parts under the game room, which
// look at what the engine asks rather than at what the game does with it.
#pragma once

#include "player/core/engine_hooks.h"
#include "player/script/script_state.h"

class InertHooks : public EngineHooks {
 public:
  bool MenuOpen(Engine&) override { return false; }
  bool OpenMenu(Engine&) override { return false; }
  void MenuFrame(Engine&) override {}
  void BuildMenu(Engine&) override {}
  void MarkSetting(Engine&, SettingKey, int32_t) override {}
  bool MoviePlaying(Engine&) override { return false; }
  void StopMovie(Engine&) override {}
  void MovieStep(Engine&) override {}
  void PauseSound(Engine&) override {}
  void ResumeSound(Engine&) override {}
  void CloseSound(Engine&) override {}
  void PumpSound(Engine&) override {}
  void ResetPriorityBuckets(Engine&) override {}
  void LayerPass(Engine&) override {}
  bool BackgroundSlotFilled(Engine&) override { return false; }
  void Compose(Engine&) override {}
  void OnCommand(Engine&, int32_t) override {}
  bool QuickSave(Engine&) override { return false; }
  bool QuickLoad(Engine&) override { return false; }
  void ShowStatus(Engine&, const char*) override {}
  bool InitialiseSubsystems(Engine&) override { return true; }
};

// Scripts read from the graphics pack, nothing else done at their starts.
class InertScriptHooks : public ScriptHooks {
 public:
  void StopSceneEffect(Engine&) override {}
  void ResetForNewGame(Engine&) override {}
  void ReleaseScene(Engine&) override {}
  void EndOfStep(Engine&) override {}
};
