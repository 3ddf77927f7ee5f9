// Feeds arbitrary bytes to both stream readers over the real decoder plug-ins
// (found next to the fuzz program). The first byte picks the request size and
// the loop flag; every read must return, within bounds, on any input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/audio/mp3_stream.h"
#include "player/audio/ogg_stream.h"
#include "player/audio/plugin_loader.h"
#include "player/platform/headless/headless_platform.h"

namespace {

const DecoderPlugins& Plugins() {
  static DecoderPlugins* plugins = [] {
    auto* p = new DecoderPlugins;
    HeadlessPlatform platform{PlatformOptions{}};
    p->Load(platform);
    return p;
  }();
  return *plugins;
}

void Drain(AudioStream& s, size_t request, bool loop) {
  std::vector<uint8_t> buffer(request + kStreamReadSlack);
  // A looping stream never ends by itself: a bounded number of reads.
  for (int i = 0; i < 64 && !s.AtEnd(); ++i) {
    if (s.Read(buffer.data(), request, loop) > request) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t request = 4 + (data[0] & 0x7F) * 160;
  const bool loop = (data[0] & 0x80) != 0;
  // A copy of exactly the input's size, so that a read past its end is seen.
  const std::vector<uint8_t> input(data + 1, data + size);
  {
    Mp3Stream mp3(Plugins().mp3());
    mp3.OpenMemory(input.data(), input.size());
    mp3.DecodedSizeEstimate();
    Drain(mp3, request, loop);
  }
  {
    OggStream ogg(Plugins().ogg());
    ogg.OpenMemory(input.data(), input.size());
    ogg.DecodedSizeEstimate();
    Drain(ogg, request, loop);
  }
  return 0;
}
