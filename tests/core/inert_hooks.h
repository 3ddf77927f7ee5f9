// Engine and script hooks that answer seams with nothing, by group, for the
// tests of the parts under the game room, which look at what the engine asks
// rather than at what the game does with it. Each group wraps a base whose
// other seams are real or answered by another group:
//   InertHooks                                     every seam answered by nothing
//   NoMovieOrSound<NoMenu<SceneEngineHooks>>       the scene real (SceneOnlyHooks)
//   NoMovieOrSound<MenuEngineHooks>                the menu and the scene real
#pragma once

#include "player/core/engine_hooks.h"
#include "player/script/script_state.h"

// Layers and composition: nothing drawn.
template <class Base>
class NoScene : public Base {
 public:
  using Base::Base;
  void ResetPriorityBuckets(Engine&) override {}
  void LayerPass(Engine&) override {}
  bool BackgroundSlotFilled(Engine&) override { return false; }
  void Compose(Engine&) override {}
};

// The popup menu and its commands and status line: never open.
template <class Base>
class NoMenu : public Base {
 public:
  using Base::Base;
  bool MenuOpen(Engine&) override { return false; }
  bool OpenMenu(Engine&) override { return false; }
  void MenuFrame(Engine&) override {}
  void BuildMenu(Engine&) override {}
  void MarkSetting(Engine&, SettingKey, int32_t) override {}
  void OnCommand(Engine&, int32_t) override {}
  void ShowStatus(Engine&, const char*) override {}
};

// Movies, sound output, quick saves and the start-up of the subsystems: no
// movie plays, nothing sounds, nothing is saved, start-up goes on.
template <class Base>
class NoMovieOrSound : public Base {
 public:
  using Base::Base;
  bool PlayMovie(Engine&, const std::string&, int32_t, int32_t) override { return false; }
  bool MoviePlaying(Engine&) override { return false; }
  void StopMovie(Engine&) override {}
  void MovieStep(Engine&) override {}
  void PauseSound(Engine&) override {}
  void ResumeSound(Engine&) override {}
  void CloseSound(Engine&) override {}
  void PumpSound(Engine&) override {}
  bool QuickSave(Engine&) override { return false; }
  bool QuickLoad(Engine&) override { return false; }
  bool TurnPage(Engine&, int32_t) override { return true; }
  bool InitialiseSubsystems(Engine&) override { return true; }
};

class InertHooks : public NoMovieOrSound<NoMenu<NoScene<EngineHooks>>> {};

// Scripts read from the graphics pack, nothing else done at their starts.
class InertScriptHooks : public ScriptHooks {
 public:
  void StopSceneEffect(Engine&) override {}
  void ResetForNewGame(Engine&) override {}
  void ReleaseScene(Engine&) override {}
  void EndOfStep(Engine&) override {}
};
