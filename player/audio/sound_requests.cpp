/*
 * Turns engine sound requests into manager calls. Music always uses slot 0 and effects slot 10,
 * and each file is named from its number in the data folder's bgm or se subfolder. Volumes sent to
 * the manager are the setting multiplied by the master volume over 100. The current track and
 * effect are recorded even while music or effects are turned off. A volume change is re-applied
 * only to slots that are sounding.
 */
#include "player/audio/sound_requests.h"

#include "common/format_text.h"
#include "player/audio/sound_manager.h"
#include "player/core/settings.h"

void SoundRequests::SetDataFolder(const std::string& dataFolder) {
  std::string base = dataFolder;
  // An empty folder stays relative, giving "bgm/" and "se/".
  if (!base.empty() && base.back() != '/') base += '/';
  musicFolder_ = base + "bgm/";
  effectFolder_ = base + "se/";
}

void SoundRequests::RequestMusic(int code, const SoundSettings& s) {
  // For example, code 0x0203 gives track 3 and mode 2, which plays once.
  const int track = code & 0xFF;
  const int mode = (code >> 8) & 0xFF;
  if (track == musicTrack) return;  // whatever mode it was started with
  if (track == 0xFF) {
    sound_.StopChannel(kMusicSlot);
    musicTrack = -1;
    musicLoop = 0;
    return;
  }
  const int loop = mode == 2 ? 0 : 1;
  if (s.pcm != 0) {
    const std::string name = FormatString("%z3.mp3", track);
    sound_.PlaySound(kMusicSlot, name.c_str(), musicFolder_, nullptr,
                     s.musicVol * s.masterVol / 100, 0, loop != 0, true, s.memStream != 0);
  }
  // The track is recorded even when music is off, so the request is still remembered.
  musicTrack = track;
  musicLoop = loop;
}

void SoundRequests::RequestEffect(int number, int loop, const SoundSettings& s) {
  if (number == effect) return;
  if (number == 255) {
    sound_.StopChannel(kEffectSlot);
    effect = -1;
    effectLoop = 0;
    return;
  }
  if (s.sePlay != 0) {
    const std::string name = FormatString("%z3.mp3", number);
    sound_.PlaySound(kEffectSlot, name.c_str(), effectFolder_, nullptr, s.seVol * s.masterVol / 100,
                     0, loop != 0, true, true);
  }
  effect = number;
  effectLoop = loop;
}

void SoundRequests::ApplyVolumeChange(int kind, int value, const SoundSettings& s) {
  const bool music = musicTrack != -1 && !moviePlaying;
  switch (kind) {
    case kVolumeMaster:
      if (music) sound_.SetChannelVolume(kMusicSlot, s.musicVol * value / 100);
      // While a movie plays, slot 0 takes the movie volume, not the music volume.
      if (moviePlaying) sound_.SetChannelVolume(kMusicSlot, s.movieVol * value / 100);
      if (effect != -1) sound_.SetChannelVolume(kEffectSlot, s.seVol * value / 100);
      // The voice slot is set unconditionally; an empty slot ignores the call.
      sound_.SetChannelVolume(kVoiceSlot, s.voiceVol * value / 100);
      break;
    case kVolumeMusic:
      if (music) sound_.SetChannelVolume(kMusicSlot, value * s.masterVol / 100);
      break;
    case kVolumeVoice:
      sound_.SetChannelVolume(kVoiceSlot, value * s.masterVol / 100);
      break;
    case kVolumeEffects:
      if (effect != -1) sound_.SetChannelVolume(kEffectSlot, value * s.masterVol / 100);
      break;
    case kVolumeMovie:
      if (moviePlaying) sound_.SetChannelVolume(kMusicSlot, value * s.masterVol / 100);
      break;
    default:
      break;
  }
}

SoundSettings SoundSettingsOf(const Settings& s) {
  SoundSettings out;
  out.pcm = s.pcm;
  out.sePlay = s.sePlay;
  out.memStream = s.memStream;
  out.masterVol = s.masterVol;
  out.musicVol = s.musicVol;
  out.voiceVol = s.voiceVol;
  out.seVol = s.seVol;
  out.movieVol = s.movVol;
  return out;
}
