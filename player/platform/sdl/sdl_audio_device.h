// SDL2 audio output. SDL's audio thread pulls from the queued buffers; each
// buffer played to its end is reported to the client from that thread, after
// the device's own lock is released. Time with nothing queued plays silence.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "player/platform/audio_device.h"

class SdlAudioDevice final : public AudioDevice {
 public:
  SdlAudioDevice() = default;
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  bool Open(int rate, AudioDeviceClient* client) override;
  void Queue(int index, const uint8_t* data, size_t bytes) override;
  void Reset() override;
  void Close() override;
  bool IsOpen() const override;
  uint64_t BytePosition() const override;
  void SetVolume(uint32_t volume) override;
  bool PlaysOnItsOwn() const override { return true; }

 private:
  static void Callback(void* self, uint8_t* stream, int length);
  void Fill(uint8_t* stream, int length);

  struct Pending {
    int index;
    const uint8_t* data;
    size_t bytes;
    size_t played;
  };

  uint32_t device_ = 0;  // an SDL_AudioDeviceID
  bool initialised_ = false;
  AudioDeviceClient* client_ = nullptr;
  mutable std::mutex mutex_;
  std::deque<Pending> queue_;
  uint64_t position_ = 0;
  uint32_t volume_ = 0xFFFF;
};
