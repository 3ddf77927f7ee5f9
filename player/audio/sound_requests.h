// The engine-level sound requests of the script commands, menus and screens:
// numbered music and effects, and re-applying a changed volume setting to
// what plays. The current track and effect are kept here so that a saved game
// can remember them.
#pragma once

#include <string>

class SoundManager;
struct Settings;

// The settings these requests read, copied from the engine's settings.
struct SoundSettings {
  int pcm = 2;        // music on (nonzero)
  int sePlay = 2;     // effects on (nonzero)
  int memStream = 0;  // music files loaded whole
  int masterVol = 100;
  int musicVol = 100;
  int voiceVol = 100;
  int seVol = 100;
  int movieVol = 100;
};

// The sound settings of the engine's settings record.
SoundSettings SoundSettingsOf(const Settings& settings);

enum VolumeKind {
  kVolumeMaster = 0,
  kVolumeMusic = 1,
  kVolumeVoice = 2,
  kVolumeEffects = 3,
  kVolumeMovie = 4
};

class SoundRequests {
 public:
  explicit SoundRequests(SoundManager& sound) : sound_(sound) {}

  // dataFolder: the host data folder; music is read from its "bgm" folder and
  // effects from its "se" folder.
  void SetDataFolder(const std::string& dataFolder);

  // Low byte: track number, 0xFF stops; next byte: mode, 2 plays once.
  void RequestMusic(int code, const SoundSettings& settings);
  // 255 stops.
  void RequestEffect(int number, int loop, const SoundSettings& settings);
  void ApplyVolumeChange(int kind, int value, const SoundSettings& settings);

  int musicTrack = -1;
  int musicLoop = 0;
  int effect = -1;
  int effectLoop = 0;
  bool moviePlaying = false;  // set by the movie player while its sound is on slot 0

 private:
  SoundManager& sound_;
  std::string musicFolder_;
  std::string effectFolder_;
};
