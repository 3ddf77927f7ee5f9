/*
 * Passes the window's voice queries and stops to the sound manager's voice slot; a playing
 * position of zero or more counts as playing.
 */
#include "player/text/message_window_sound.h"

#include "player/audio/sound_manager.h"

bool SoundMessageWindowServices::VoicePlaying(Engine&) {
  return sound_.GetPlayingPosition(kVoiceSlot) >= 0;
}

void SoundMessageWindowServices::StopVoice(Engine&) {
  sound_.StopChannel(kVoiceSlot);
}

void SoundMessageWindowServices::FadeOutVoice(Engine&, int32_t ms) {
  sound_.FadeOutChannel(kVoiceSlot, ms);
}
