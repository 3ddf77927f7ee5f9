/*
 * Answers the screens', the menu's and the save system's requests by forwarding them to the script
 * player, the installed screens, the engine's saves or the sound manager. Install must run first:
 * it stores the script player, scene, sound manager and menu lookup that every other method uses.
 * It builds the screens, keeps them in screens_ and registers the alarm, mini-game and map as mode
 * handlers. Sound requests do nothing when there is no sound manager or the player has no sound
 * records.
 */
#include "player/game/game_room.h"

#include <string>

#include "player/audio/sound_manager.h"
#include "player/audio/sound_requests.h"
#include "player/audio/voice.h"
#include "player/core/engine.h"
#include "player/game/script_player.h"
#include "player/imaging/image_slots.h"
#include "player/persist/configuration.h"
#include "player/persist/save_game.h"
#include "player/scene/layer.h"
#include "player/scene/scene.h"
#include "player/script/script_state.h"
#include "player/text/message_window.h"
#include "player/ui/alarm_screen.h"
#include "player/ui/config_screen.h"
#include "player/ui/gallery_screen.h"
#include "player/ui/map_screen.h"
#include "player/ui/menu_commands.h"
#include "player/ui/mini_game_screen.h"
#include "player/ui/quick_option_panel.h"
#include "player/ui/save_load_screen.h"
#include "player/ui/save_screen_yes_no.h"
#include "player/ui/title_screen.h"

void GameRoom::Install(Engine& engine, Scene& scene, ScriptPlayer& player,
                       PopupMenu* (*menuOf)(Engine&)) {
  // The pointers are stored before any screen is built, because each screen is handed *this.
  player_ = &player;
  scene_ = &scene;
  sound_ = engine.sound;
  menuOf_ = menuOf;
  // The player opens on the title, which starts new games through the
  // script player.
  screens_.title = InstallTitleScreen(engine, scene, *this);
  screens_.config = InstallConfigScreen(engine, scene, engine.sound, *this);
  screens_.dialog = InstallYesNoDialog(engine, scene, engine.sound, *this);
  screens_.saveLoad = InstallSaveLoadScreen(engine, scene, *this);
  // The quick-option panel: the message window's button, the choice
  // screen's cancel key and the game's own screens open it.
  screens_.quick = InstallQuickOptionPanel(engine, scene, *this);
  // The title's gallery of the event pictures the reader has seen.
  screens_.gallery = InstallGalleryScreen(engine, scene, *this);
  // The screens the script hands over to at a day's end (the map or the
  // alarm) and for the mini-game; their cancel key opens the quick-option
  // panel.
  auto alarm = screens_.alarm = std::make_shared<AlarmScreen>(scene, *this);
  // The handler captures the shared pointer, so the engine and screens_ share ownership and the
  // screen lives as long as either holds it.
  engine.SetModeHandler(kModeAlarm, [alarm](Engine& e) { alarm->Step(e); });
  auto miniGame = screens_.miniGame = std::make_shared<MiniGameScreen>(scene, *this);
  engine.SetModeHandler(kModeMiniGame, [miniGame](Engine& e) { miniGame->Step(e); });
  auto map = screens_.map = std::make_shared<MapScreen>(scene, *this);
  engine.SetModeHandler(kModeMap, [map](Engine& e) { map->Step(e); });
  // The saves are connected last, once every screen the room forwards to exists.
  engine.saves->Connect(*this);
}

// Saving is refused unless a script scene is running and the saves agree. For example, on the
// title it returns false with *why set.
bool GameRoom::SaveGame(Engine& engine, int32_t slot, std::string* why) {
  // The menu saves only the scene that runs now.
  if (engine.mode != kModeScript || !engine.saves->CanSave(engine)) {
    *why = "there is no game to save";
    return false;
  }
  return engine.saves->SaveGame(engine, slot, why);
}

// Unlike SaveGame, loading checks no mode, so it also works from the title.
bool GameRoom::LoadGame(Engine& engine, int32_t slot) { return engine.saves->LoadGame(engine, slot); }

void GameRoom::ConfirmSave(Engine& engine) { screens_.saveLoad->SaveChosen(engine); }

void GameRoom::ConfirmLoad(Engine& engine) { screens_.saveLoad->LoadChosen(engine); }

void GameRoom::StartGame(Engine&, const char* script) {
  // A scene that cannot be loaded is named by the script step, which stops
  // it and returns to the title.
  std::string why;
  // The failure text in why is dropped here.
  player_->StartScene(script, "", &why);
}

void GameRoom::OpenSaveScreen(Engine& engine) { screens_.saveLoad->Open(engine, kSaveScreen); }

void GameRoom::OpenLoadScreen(Engine& engine) { screens_.saveLoad->Open(engine, kLoadScreen); }

void GameRoom::OpenSystemConfig(Engine& engine) { screens_.config->Open(engine); }

void GameRoom::OpenQuickOptions(Engine& engine) { screens_.quick->Open(engine); }

void GameRoom::OpenGallery(Engine& engine) { screens_.gallery->Open(engine); }

void GameRoom::AskYesNo(Engine& engine, int32_t question) { screens_.dialog->Ask(engine, question); }

void GameRoom::EnableSaveMenus(Engine& engine, bool on) {
  // Nothing happens when the engine has no menu. On the title the save items stay disabled even
  // when on is true.
  if (PopupMenu* m = menuOf_(engine)) ::EnableSaveMenus(*m, on && engine.mode != kModeTitle);
}

void GameRoom::BuildMessageWindow(Engine&) { player_->BuildWindow(); }

void GameRoom::ReleaseMessageWindow(Engine&) { player_->ReleaseWindow(); }

void GameRoom::SystemVoice(Engine& engine, int32_t character, int32_t number) {
  if (sound_ == nullptr) return;
  // Nothing plays without a sound manager. The voice is looked up in this room's own voice pack
  // together with the script's game data.
  RequestSystemVoice(VoiceSourcesFor(engine, *sound_, voicePack_, engine.script->gameData),
                     VoiceConditionsFor(engine), character, number);
}

void GameRoom::StopSound(Engine&) {
  if (sound_ == nullptr) return;
  // After the music slot and all other channels stop, the recorded track becomes -1, so
  // MusicCurrent then reports false.
  sound_->StopChannel(kMusicSlot);
  sound_->StopAllChannels();
  if (SoundRequests* r = player_->sound()) r->musicTrack = -1;
}

void GameRoom::FadeOutMusic(Engine&, int32_t ms) {
  if (sound_ != nullptr) sound_->FadeOutChannel(kMusicSlot, ms);
}

void GameRoom::RequestMusic(Engine& engine, int32_t track) {
  // The request is built from the current settings, and nothing is requested when the player has
  // no sound records.
  if (SoundRequests* r = player_->sound()) r->RequestMusic(track, SoundSettingsOf(engine.settings));
}

void GameRoom::StopMusic(Engine& engine) { player_->StopMusic(engine); }

bool GameRoom::MusicCurrent(Engine&) {
  // True only when sound records exist and a track number of 0 or more is recorded.
  return player_->sound() != nullptr && player_->sound()->musicTrack >= 0;
}

bool GameRoom::EffectCurrent(Engine&) {
  // Same test as MusicCurrent, applied to the recorded effect.
  return player_->sound() != nullptr && player_->sound()->effect >= 0;
}

SoundRequests* GameRoom::Sound(Engine&) { return player_->sound(); }

void GameRoom::ClearScene(Engine& engine) { player_->ClearScene(engine); }

void GameRoom::ReleaseOverlay(Engine&) {
  // The layer one above the figures' overlay slot is freed first, then its image slot. Clearing
  // the first byte then leaves the overlay's source name empty.
  FreeLayer(*scene_, kSlotFigureOverlay + 1, true);
  FreeImageSlot(scene_->images, kSlotFigureOverlay + 1);
  player_->commands().overlay.source[0] = 0;
}

void GameRoom::HideMessageWindow(Engine& engine) { player_->HideScriptWindow(engine); }

void GameRoom::StepWeather(Engine& engine) { player_->weather().EndOfStep(engine); }

void GameRoom::WeatherSwitched(Engine& engine, bool on) { player_->weather().SetEnabled(engine, on); }

SceneCommands* GameRoom::ScriptScene(Engine&) { return &player_->commands(); }

std::string GameRoom::VoiceName(Engine& engine) {
  // Returns an empty string when there is no message window, and likewise for SpeakerName.
  return engine.messageWindow ? engine.messageWindow->voiceName : std::string();
}

std::string GameRoom::SpeakerName(Engine& engine) {
  return engine.messageWindow ? engine.messageWindow->speakerName : std::string();
}

// kind and strength must point to writable storage; both are read from the player's current
// weather.
void GameRoom::Weather(Engine&, int32_t* kind, int32_t* strength) {
  *kind = player_->weather().weather.kind;
  *strength = player_->weather().weather.strength;
}

void GameRoom::ReleaseScene(Engine& engine) {
  // The movie stops first. KeepFreedPictures runs before the script's hook releases the scene, and
  // EndRestore's DropKeptPictures is its counterpart.
  engine.hooks().StopMovie(engine);
  KeepFreedPictures(scene_->images);
  engine.script->hooks->ReleaseScene(engine);
}

void GameRoom::EndRestore(Engine&) {
  DropKeptPictures(scene_->images);
}

void GameRoom::RestoreMessageWindow(Engine&, bool shown, const char* speaker) {
  // The window is built, or fetched, before it is shown or named. An empty speaker leaves the name
  // as it was, but speaker must not be null.
  MessageWindow& w = player_->BuildWindow();
  if (shown) ShowMessageWindow(w);
  if (speaker[0] != '\0') DrawSpeakerName(w, speaker);
}

void GameRoom::RestoreWeather(Engine& engine, int32_t kind, int32_t strength) {
  player_->weather().Restore(engine, kind, strength);
}

void GameRoom::RestoreVoice(Engine& engine, const char* name) {
  // An empty name clears the window's voice name, so VoiceName then returns empty. With no window,
  // nothing happens.
  if (name[0] != '\0') {
    player_->RequestVoice(engine, name);
  } else if (engine.messageWindow) {
    engine.messageWindow->voiceName.clear();
  }
}

void GameRoom::RefreshMenus(Engine& engine) {
  // The menu's save items are reread from the save folder, and nothing happens when there is no
  // menu.
  if (PopupMenu* m = menuOf_(engine)) RefreshSaveItems(*m, engine.paths.saveFolder);
}
