// The scene's seams of the engine real (layers and composition), every other
// answered with nothing: pages, effects and screens drawn without a menu, a
// movie or sound.
#pragma once

#include "player/scene/scene_hooks.h"

class SceneOnlyHooks : public SceneEngineHooks {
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
  void OnCommand(Engine&, int32_t) override {}
  bool QuickSave(Engine&) override { return false; }
  bool QuickLoad(Engine&) override { return false; }
  void ShowStatus(Engine&, const char*) override {}
  bool InitialiseSubsystems(Engine&) override { return true; }
};
