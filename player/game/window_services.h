// The message window's services as the running game answers them: the voice
// channel over the sound manager (nothing plays without sound output), a
// logged page's voice replayed from the voice pack, and the read marks of the
// running script, kept in its system data.
#pragma once

#include "player/text/message_window_services.h"

class PackReader;
class SoundManager;

class GameWindowServices : public MessageWindowServices {
 public:
  // sound may be null (no sound output); it and the voice pack's reader must
  // outlive the services.
  GameWindowServices(SoundManager* sound, PackReader& voicePack)
      : sound_(sound), voicePack_(voicePack) {}
  bool VoicePlaying(Engine&) override;
  void StopVoice(Engine&) override;
  void FadeOutVoice(Engine&, int32_t ms) override;
  // Forced: the text log's replay, which leaves the window's current voice.
  // Unforced: the name becomes the window's current voice, which the page
  // advance files into the log and clears.
  void RequestVoice(Engine& engine, const char* name, bool forced) override;
  bool IsRead(Engine& engine) override;
  void MarkRead(Engine& engine) override;

 private:
  SoundManager* sound_;
  PackReader& voicePack_;
};
