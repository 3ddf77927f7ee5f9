// What the game's screens and the popup menu ask of the running game: to save
// and load, to start a game or go back to the title, to open one another and
// ask yes or no, and the sound, scene and weather of the script they stand
// over. The game room answers every one (player/game/game_room.h).
#pragma once

#include <cstdint>
#include <string>

class Engine;
class SoundRequests;

class GameActions {
 public:
  virtual ~GameActions() = default;

  // Saves and loads from the popup menu. Save into slot 0-14: false with *why
  // when the file was not written. Load slot 0-14 or a quick save (500-502).
  virtual bool SaveGame(Engine&, int32_t slot, std::string* why) = 0;
  virtual bool LoadGame(Engine&, int32_t slot) = 0;
  // The yes/no dialog's yes to question 120 (save into the save screen's
  // chosen slot) and to question 125 (load the chosen save, once the dialog
  // has left).
  virtual void ConfirmSave(Engine&) = 0;
  virtual void ConfirmLoad(Engine&) = 0;
  // A new game in the script (mode 99).
  virtual void StartGame(Engine&, const char* script) = 0;

  // The screens over one another.
  virtual void OpenSaveScreen(Engine&) = 0;
  virtual void OpenLoadScreen(Engine&) = 0;
  virtual void OpenSystemConfig(Engine&) = 0;
  virtual void OpenQuickOptions(Engine&) = 0;
  // The title's gallery of event pictures.
  virtual void OpenGallery(Engine&) = 0;
  virtual void AskYesNo(Engine&, int32_t question) = 0;
  // The popup menu's save item on or off (never on at the title).
  virtual void EnableSaveMenus(Engine&, bool on) = 0;

  // The message window of a new game, and its release when the title leaves
  // for one.
  virtual void BuildMessageWindow(Engine&) = 0;
  virtual void ReleaseMessageWindow(Engine&) = 0;

  // Sound. A character's system voice (0-15); every channel stopped with the
  // current music forgotten; the music faded out; numbered music, looping;
  // the music stopped with no track recorded for a save.
  virtual void SystemVoice(Engine&, int32_t character, int32_t number) = 0;
  virtual void StopSound(Engine&) = 0;
  virtual void FadeOutMusic(Engine&, int32_t ms) = 0;
  virtual void RequestMusic(Engine&, int32_t track) = 0;
  virtual void StopMusic(Engine&) = 0;
  // Whether music (or an effect) is current, so that a volume reaches it.
  virtual bool MusicCurrent(Engine&) = 0;
  virtual bool EffectCurrent(Engine&) = 0;
  // The numbered sound requests (their music and effect numbers tell what
  // plays); null without sound.
  virtual SoundRequests* Sound(Engine&) = 0;

  // The script's scene behind the screens: its ClearScene (figures and
  // background); the picture it left over the figures' overlay slot released
  // with the overlay source's name; its message window hidden.
  virtual void ClearScene(Engine&) = 0;
  virtual void ReleaseOverlay(Engine&) = 0;
  virtual void HideMessageWindow(Engine&) = 0;
  // A running weather keeps moving behind a dialog or panel; SACRA_MODE
  // switched restarts or stops it.
  virtual void StepWeather(Engine&) = 0;
  virtual void WeatherSwitched(Engine&, bool on) = 0;
};
