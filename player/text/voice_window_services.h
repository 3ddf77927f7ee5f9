// The message window's voice services over the sound manager and the voice
// pack: the page wait asks whether the voice plays and stops or fades it at
// the advance; the text log replays a page's voice forced, and an unforced
// request (the script's voice command through the window) makes the name the
// window's current voice, which the page advance files into the log and
// clears.
#pragma once

#include "player/text/message_window_services.h"

class PackReader;
class SoundManager;

class VoiceWindowServices : public MessageWindowServices {
 public:
  // The sound manager and the voice pack's reader must outlive the services.
  VoiceWindowServices(SoundManager& sound, PackReader& voicePack)
      : sound_(sound), voicePack_(voicePack) {}
  bool VoicePlaying(Engine&) override;
  void StopVoice(Engine&) override;
  void FadeOutVoice(Engine&, int32_t ms) override;
  void RequestVoice(Engine& engine, const char* name, bool forced) override;

 private:
  SoundManager& sound_;
  PackReader& voicePack_;
};
