// The message window's sound services with voice requests filled in: the
// text log replays a page's voice forced, and an unforced request (the
// script's voice command through the window) makes the name the window's
// current voice, which the page advance files into the log and clears.
#pragma once

#include "player/text/message_window_sound.h"

class PackReader;
class SoundManager;

class VoiceWindowServices : public SoundMessageWindowServices {
 public:
  // The sound manager and the voice pack's reader must outlive the services.
  VoiceWindowServices(SoundManager& sound, PackReader& voicePack)
      : SoundMessageWindowServices(sound), sound_(sound), voicePack_(voicePack) {}
  void RequestVoice(Engine& engine, const char* name, bool forced) override;

 private:
  SoundManager& sound_;
  PackReader& voicePack_;
};
