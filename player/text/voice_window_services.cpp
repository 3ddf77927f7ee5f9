/*
 * Routes the window's voice services to the sound manager's voice slot and sends requests through
 * the voice pack.
 */
#include "player/text/voice_window_services.h"

#include "player/audio/sound_manager.h"
#include "player/audio/voice.h"
#include "player/core/engine.h"
#include "player/text/message_window.h"

bool VoiceWindowServices::VoicePlaying(Engine&) {
  return sound_.GetPlayingPosition(kVoiceSlot) >= 0;
}

void VoiceWindowServices::StopVoice(Engine&) {
  sound_.StopChannel(kVoiceSlot);
}

void VoiceWindowServices::FadeOutVoice(Engine&, int32_t ms) {
  sound_.FadeOutChannel(kVoiceSlot, ms);
}

void VoiceWindowServices::RequestVoice(Engine& engine, const char* name, bool forced) {
  // A forced replay or a missing window passes no current-voice string, so only an unforced
  // request with a window records its name in voiceName.
  std::string* current =
      forced || !engine.messageWindow ? nullptr : &engine.messageWindow->voiceName;
  ::RequestVoice(VoiceSourcesFor(engine, sound_, voicePack_), VoiceConditionsFor(engine), current,
                 name, forced);
}
