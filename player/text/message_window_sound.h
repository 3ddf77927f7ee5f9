// The message window's voice-channel services over the sound manager: the
// page wait asks whether the voice plays and stops or fades it at the
// advance. Read marks, voice requests and the save screens stay with the
// defaults.
#pragma once

#include "player/text/message_window_services.h"

class SoundManager;

class SoundMessageWindowServices : public MessageWindowServices {
 public:
  // The manager must outlive the services.
  explicit SoundMessageWindowServices(SoundManager& sound) : sound_(sound) {}
  bool VoicePlaying(Engine&) override;
  void StopVoice(Engine&) override;
  void FadeOutVoice(Engine&, int32_t ms) override;

 private:
  SoundManager& sound_;
};
