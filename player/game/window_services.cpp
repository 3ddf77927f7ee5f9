/*
 * Gives the message window voice playback on the voice slot and read marks in the script's system
 * data. Every voice call does nothing without a SoundManager, and VoicePlaying is then false. A
 * message is checked or marked as read only when the script has numbered it, keyed by the script's
 * name and message number.
 */
#include "player/game/window_services.h"

#include "player/audio/sound_manager.h"
#include "player/audio/voice.h"
#include "player/core/engine.h"
#include "player/script/script_state.h"
#include "player/text/message_window.h"

bool GameWindowServices::VoicePlaying(Engine&) {
  return sound_ != nullptr && sound_->GetPlayingPosition(kVoiceSlot) >= 0;
}

void GameWindowServices::StopVoice(Engine&) {
  if (sound_ != nullptr) sound_->StopChannel(kVoiceSlot);
}

void GameWindowServices::FadeOutVoice(Engine&, int32_t ms) {
  if (sound_ != nullptr) sound_->FadeOutChannel(kVoiceSlot, ms);
}

void GameWindowServices::RequestVoice(Engine& engine, const char* name, bool forced) {
  if (sound_ == nullptr) return;
  // A forced request passes no current name, and without a message window there is no name to
  // update.
  std::string* current =
      forced || !engine.messageWindow ? nullptr : &engine.messageWindow->voiceName;
  ::RequestVoice(VoiceSourcesFor(engine, *sound_, voicePack_, engine.script->gameData),
                 VoiceConditionsFor(engine), current, name, forced);
}

bool GameWindowServices::IsRead(Engine& engine) {
  const ScriptState& s = *engine.script;
  return s.messageNumbered && s.systemData.IsRead(s.name, s.messageNumber);
}

void GameWindowServices::MarkRead(Engine& engine) {
  ScriptState& s = *engine.script;
  if (s.messageNumbered) s.systemData.MarkRead(s.name, s.messageNumber);
}
