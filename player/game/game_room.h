// The game room's answer to what the screens and the popup menu ask (saves
// and loads through the running game's saves, new games and the message
// window through the script player, the screens opened over one another, and
// the script's sound records, scene and weather) and to what a save and a
// load reach in the running game. It installs the game's screens itself,
// over the script player, and keeps them.
#pragma once

#include <string>

#include "common/pack_reader.h"
#include "player/game/game_screens.h"
#include "player/persist/save_game.h"
#include "player/ui/game_actions.h"

class Engine;
class PopupMenu;
class ScriptPlayer;
class SoundManager;
struct Scene;

class GameRoom : public GameActions, public SaveConnections {
 public:
  GameRoom() = default;
  GameRoom(const GameRoom&) = delete;
  GameRoom& operator=(const GameRoom&) = delete;

  // Installs the screens over the installed script player and the engine's
  // sound, and connects the running game's saves here; menuOf finds the
  // engine's popup menu (null when it has none). The room answers nothing
  // before this: the engine's hooks are made first, and hold the room.
  void Install(Engine& engine, Scene& scene, ScriptPlayer& player, PopupMenu* (*menuOf)(Engine&));
  const GameScreens& screens() const { return screens_; }

  bool SaveGame(Engine& engine, int32_t slot, std::string* why) override;
  bool LoadGame(Engine& engine, int32_t slot) override;
  void ConfirmSave(Engine& engine) override;
  void ConfirmLoad(Engine& engine) override;
  void StartGame(Engine& engine, const char* script) override;

  void OpenSaveScreen(Engine& engine) override;
  void OpenLoadScreen(Engine& engine) override;
  void OpenSystemConfig(Engine& engine) override;
  void OpenQuickOptions(Engine& engine) override;
  void OpenGallery(Engine& engine) override;
  void AskYesNo(Engine& engine, int32_t question) override;
  void EnableSaveMenus(Engine& engine, bool on) override;

  void BuildMessageWindow(Engine& engine) override;
  void ReleaseMessageWindow(Engine& engine) override;

  void SystemVoice(Engine& engine, int32_t character, int32_t number) override;
  void StopSound(Engine& engine) override;
  void FadeOutMusic(Engine& engine, int32_t ms) override;
  void RequestMusic(Engine& engine, int32_t track) override;
  void StopMusic(Engine& engine) override;
  bool MusicCurrent(Engine& engine) override;
  bool EffectCurrent(Engine& engine) override;
  SoundRequests* Sound(Engine& engine) override;

  void ClearScene(Engine& engine) override;
  void ReleaseOverlay(Engine& engine) override;
  void HideMessageWindow(Engine& engine) override;
  void StepWeather(Engine& engine) override;
  void WeatherSwitched(Engine& engine, bool on) override;

  // What a save and a load reach (Sound above serves both).
  SceneCommands* ScriptScene(Engine& engine) override;
  std::string VoiceName(Engine& engine) override;
  std::string SpeakerName(Engine& engine) override;
  void Weather(Engine& engine, int32_t* kind, int32_t* strength) override;
  void ReleaseScene(Engine& engine) override;
  void EndRestore(Engine& engine) override;
  void RestoreMessageWindow(Engine& engine, bool shown, const char* speaker) override;
  void RestoreWeather(Engine& engine, int32_t kind, int32_t strength) override;
  void RestoreVoice(Engine& engine, const char* name) override;
  void RefreshMenus(Engine& engine) override;

 private:
  ScriptPlayer* player_ = nullptr;
  Scene* scene_ = nullptr;
  SoundManager* sound_ = nullptr;
  PopupMenu* (*menuOf_)(Engine&) = nullptr;
  GameScreens screens_;
  // The voice pack the title's and the configuration's system voices read.
  PackReader voicePack_;
};
