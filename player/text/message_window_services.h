// What the message window asks of the parts of the player around it that
// it does not own: the voice channel, the read marks of the running script,
// voice replay, the quick-option panel and the picture of the window itself.
// The voice channel and the read marks are the game's to answer (a game
// without sound answers too, with nothing playing); the quick-option panel,
// the quick save and the sheet have the window's own behaviour here.
#pragma once

#include <cstdint>

class Engine;
struct Scene;

class MessageWindowServices {
 public:
  virtual ~MessageWindowServices() = default;

  // The voice channel (sound slot 20).
  virtual bool VoicePlaying(Engine&) = 0;
  virtual void StopVoice(Engine&) = 0;
  virtual void FadeOutVoice(Engine&, int32_t ms) = 0;
  // Plays a voice by its name; forced plays it even with voices switched off
  // (the text log's replay of a page).
  virtual void RequestVoice(Engine&, const char* name, bool forced) = 0;

  // Read marks of the message on the page: the running script's record for
  // its current message number, kept in the system data.
  virtual bool IsRead(Engine&) = 0;
  virtual void MarkRead(Engine&) = 0;

  // Button 1 and the choice screen's cancel key: the quick-option panel
  // (which takes the save thumbnail) through the engine's opener of mode 30.
  virtual void OpenQuickOptions(Engine&);
  // Button 4: a quick save into the next of the rotating slots.
  virtual void QuickSave(Engine&);

  // Loads the window sheet into image slot 255; a picture that cannot be
  // loaded raises the engine's error flags (the program then ends).
  virtual void LoadSheet(Engine&, Scene&);
};
