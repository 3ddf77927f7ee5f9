// The sound output device: one stereo 16-bit PCM stream fed with buffers that
// the client owns. Buffers are queued by index and played in order; when one
// has been played the device tells its client, which refills and queues it
// again. Backends: SDL2 audio (sdl/) and a headless device that plays against
// a virtual clock (headless/).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

class AudioDeviceClient {
 public:
  virtual ~AudioDeviceClient() = default;
  // A queued buffer has been played. Called on the device's own thread (or,
  // for a device driven by Pump, on the thread that pumps it), never while the
  // device holds a lock of its own.
  virtual void OnBufferDone(int index) = 0;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // Opens the output at the rate (stereo, 16 bits). False when the device
  // refuses it.
  virtual bool Open(int rate, AudioDeviceClient* client) = 0;
  // Queues a buffer; its bytes must stay valid until it is reported done, or
  // until Reset or Close.
  virtual void Queue(int index, const uint8_t* data, size_t bytes) = 0;
  // Drops every queued buffer without reporting it.
  virtual void Reset() = 0;
  // Closes the output. No callback runs after this returns.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Bytes played from queued buffers since Open.
  virtual uint64_t BytePosition() const = 0;
  // Device volume of both sides, 0..0xFFFF.
  virtual void SetVolume(uint32_t volume) = 0;
  // True when buffers are played without anyone pumping the device, so that a
  // caller may wait for a callback to come.
  virtual bool PlaysOnItsOwn() const = 0;
};

// Applies a device volume (0..0xFFFF) to 16-bit samples in place.
inline void ApplyDeviceVolume(int16_t* samples, size_t count, uint32_t volume) {
  if (volume >= 0xFFFF) return;
  for (size_t i = 0; i < count; ++i) {
    samples[i] = static_cast<int16_t>(static_cast<int32_t>(samples[i]) *
                                      static_cast<int32_t>(volume) / 0xFFFF);
  }
}
