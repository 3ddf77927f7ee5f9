// Message window services without a voice and with nothing read: for the
// fuzz targets and benchmarks that lay out pages with no game around the
// window; each gives the window's sheet itself.
#pragma once

#include "player/text/message_window_services.h"

class SilentWindowServices : public MessageWindowServices {
 public:
  bool VoicePlaying(Engine&) override { return false; }
  void StopVoice(Engine&) override {}
  void FadeOutVoice(Engine&, int32_t) override {}
  void RequestVoice(Engine&, const char*, bool) override {}
  bool IsRead(Engine&) override { return false; }
  void MarkRead(Engine&) override {}
};
