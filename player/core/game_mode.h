// The game's modes: what the frame loop runs this frame. Each mode's number
// is the one the frame dispatch and the screens' hand-overs use.
#pragma once

#include <cstdint>

enum GameMode : int32_t {
  kModeTitle = 0,
  kModeMap = 10,          // a day's end: the map
  kModeAlarm = 15,        // a day's end: the alarm
  kModeMiniGame = 20,     // the mini-game, from the script
  kModeQuickOptions = 30, // the quick-option panel, over the page and the game's screens
  kModeYesNo = 35,        // the title's yes/no dialog
  kModeSystemConfig = 50,
  kModeVoicePicker = 51,
  kModeVoiceConfig = 52,
  kModeSaveLoad = 60,
  kModeIconPanel = 61,       // the save screen's icon choice
  kModeLoading = 62,         // the save screen's load, after its yes
  kModeLeavingToTitle = 63,  // the save screen's return to the title, after its yes
  kModeGallery = 70,         // the title's gallery of event pictures
  kModeStoryEnd = 81,        // after the last scene, back to the title next frame
  kModeScript = 99,
  kModeClosing = 999,
};
