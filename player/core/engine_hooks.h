// The seams between the engine's frame step and the subsystems it drives
// (popup menu, movie, sound, layers and composition, menu commands, start-up).
// Every method is the implementer's to define: the game room answers each
// one, so a seam left out fails to build instead of quietly doing nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Engine;
enum SettingKey : int32_t;  // player/core/settings.h

class EngineHooks {
 public:
  virtual ~EngineHooks() = default;

  // Popup menu.
  virtual bool MenuOpen(Engine&) = 0;
  // Opens the menu; true when it opened now (false when already open).
  virtual bool OpenMenu(Engine&) = 0;
  virtual void MenuFrame(Engine&) = 0;
  // Builds the menu tree at start-up, once the font list is known.
  virtual void BuildMenu(Engine&) = 0;
  // Shows a setting's value in the menu (a tick, or one item of a radio run);
  // called by the configuration pass for every setting it reads.
  virtual void MarkSetting(Engine&, SettingKey, int32_t) = 0;

  // Movie: the one movie at a time, started by the script (false when it
  // did not start: a missing movie, or a damaged one, which is reported),
  // stepped by the frame loop and stopped by the reader or the game.
  virtual bool PlayMovie(Engine&, const std::string& file, int32_t volume, int32_t quality) = 0;
  virtual bool MoviePlaying(Engine&) = 0;
  virtual void StopMovie(Engine&) = 0;
  virtual void MovieStep(Engine&) = 0;

  // Sound output.
  virtual void PauseSound(Engine&) = 0;
  virtual void ResumeSound(Engine&) = 0;
  virtual void CloseSound(Engine&) = 0;
  // Once per frame step whatever the mode shows (menu, movie or scene): a
  // device without a thread of its own plays what is due by now.
  virtual void PumpSound(Engine&) = 0;

  // Layers and composition. Compose draws every dirty rectangle (and the
  // message window) into the back buffer; the engine presents them after.
  virtual void ResetPriorityBuckets(Engine&) = 0;
  virtual void LayerPass(Engine&) = 0;
  virtual bool BackgroundSlotFilled(Engine&) = 0;  // image slot 28 holds an image
  virtual void Compose(Engine&) = 0;

  // Menu commands arriving as window messages.
  virtual void OnCommand(Engine&, int32_t) = 0;
  // The centre key set to quick save or quick load; true when it was done
  // (a screen that cannot save now says no and the press stays counted).
  virtual bool QuickSave(Engine&) = 0;
  virtual bool QuickLoad(Engine&) = 0;
  // Page Up (step -1) and Page Down (step 1): the page before the one shown,
  // or the next of the pages rolled back over. False when Page Down finds no
  // such page while a scene is read: the press then does what a tap does.
  virtual bool TurnPage(Engine&, int32_t step) = 0;
  // A message for the reader (a save that failed); the popup menu's status
  // line shows it once that exists. It is always printed to standard error.
  virtual void ShowStatus(Engine&, const char* text) = 0;

  // Start-up once the data folder is known, before the configuration pass
  // (PersistenceHooks::ReadConfiguration) applies the settings to the
  // subsystems: the sound system and whatever else must exist by then.
  // False ends the program.
  virtual bool InitialiseSubsystems(Engine&) = 0;
};

// Settings and system data: the configuration file and "system.dat" are
// read into the settings and the script's records at start, and written back
// on the way out (the destroy message), whatever ended the program.
class PersistenceHooks {
 public:
  virtual ~PersistenceHooks() = default;
  virtual void ReadConfiguration(Engine&) = 0;
  virtual void ReadSystemData(Engine&) = 0;
  // False when the file did not reach the disk (reported to the reader).
  virtual bool WriteSystemData(Engine&) = 0;
  virtual void WriteConfiguration(Engine&) = 0;
};
