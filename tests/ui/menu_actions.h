// The game's actions as the popup menu's tests give them: a save, a load, the
// sound records and the weather switch are set by each test that looks at
// them (a save that is not set fails, as with no game; the rest do nothing),
// and the screens' own actions, which no menu command reaches, do nothing.
#pragma once

#include <functional>
#include <string>

#include "player/ui/game_actions.h"

class MenuActions : public GameActions {
 public:
  std::function<bool(Engine&, int32_t slot, std::string* why)> saveGame;
  std::function<bool(Engine&, int32_t slot)> loadGame;
  std::function<SoundRequests*(Engine&)> sound;
  std::function<void(Engine&, bool on)> weatherSwitched;

  bool SaveGame(Engine& e, int32_t slot, std::string* why) override {
    if (saveGame) return saveGame(e, slot, why);
    *why = "there is no game to save";
    return false;
  }
  bool LoadGame(Engine& e, int32_t slot) override { return loadGame && loadGame(e, slot); }
  SoundRequests* Sound(Engine& e) override { return sound ? sound(e) : nullptr; }
  void WeatherSwitched(Engine& e, bool on) override {
    if (weatherSwitched) weatherSwitched(e, on);
  }

  void ConfirmSave(Engine&) override {}
  void ConfirmLoad(Engine&) override {}
  void StartGame(Engine&, const char*) override {}
  void OpenSaveScreen(Engine&) override {}
  void OpenLoadScreen(Engine&) override {}
  void OpenGallery(Engine&) override {}
  void OpenSystemConfig(Engine&) override {}
  void OpenQuickOptions(Engine&) override {}
  void AskYesNo(Engine&, int32_t) override {}
  void EnableSaveMenus(Engine&, bool) override {}
  void BuildMessageWindow(Engine&) override {}
  void ReleaseMessageWindow(Engine&) override {}
  void SystemVoice(Engine&, int32_t, int32_t) override {}
  void StopSound(Engine&) override {}
  void FadeOutMusic(Engine&, int32_t) override {}
  void RequestMusic(Engine&, int32_t) override {}
  void StopMusic(Engine&) override {}
  bool MusicCurrent(Engine&) override { return false; }
  bool EffectCurrent(Engine&) override { return false; }
  void ClearScene(Engine&) override {}
  void ReleaseOverlay(Engine&) override {}
  void HideMessageWindow(Engine&) override {}
  void StepWeather(Engine&) override {}
};
