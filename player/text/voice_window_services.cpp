#include "player/text/voice_window_services.h"

#include "player/audio/voice.h"
#include "player/core/engine.h"
#include "player/text/message_window.h"

void VoiceWindowServices::RequestVoice(Engine& engine, const char* name, bool forced) {
  std::string* current =
      forced || !engine.messageWindow ? nullptr : &engine.messageWindow->voiceName;
  ::RequestVoice(VoiceSourcesFor(engine, sound_, voicePack_), VoiceConditionsFor(engine), current,
                 name, forced);
}
