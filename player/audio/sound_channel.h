// One playing sound: its reader, its device-format PCM buffer, volume, fade
// and position state. Owned by its slot in the SoundManager; every field is
// touched only under the manager's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/audio/audio_stream.h"

enum ChannelState { kChannelIdle = 0, kChannelPlaying = 1, kChannelReleasing = 3 };
enum class StreamKind { kMp3, kOgg };

struct SoundChannel {
  StreamKind kind = StreamKind::kMp3;
  // Declared before the stream, which reads from it, so that it outlives it.
  std::unique_ptr<uint8_t[]> compressed;
  std::unique_ptr<AudioStream> stream;
  char name[64] = {};
  StreamFormat format;
  std::unique_ptr<int16_t[]> pcm;  // one device buffer
  size_t readPosition = 0;

  int state = kChannelIdle;
  bool continueFlag = false;
  bool loop = false;

  int baseVolume = 0;
  int fade = 100;
  int effectiveVolume = 0;
  int gain = 100;

  bool fadingIn = false;
  bool fadingOut = false;
  uint32_t fadeMs = 0;
  uint32_t fadeStart = 0;

  // Counts mixed buffers from -2; when it passes 0 the device position is
  // taken as the point where the channel became audible.
  int latency = -2;
  bool positionCaptured = false;
  uint64_t lastDevicePosition = 0;
  uint64_t bytesPlayed = 0;

  void RecomputeVolume() {
    const int v = baseVolume * fade / 100;
    effectiveVolume = v < 100 ? v : 100;
  }
};
