// An audio device without sound hardware: queued buffers are played in step
// with a millisecond clock (the engine's virtual clock in headless runs), and
// everything played can be recorded to a WAV file. Nothing plays on its own:
// Pump, called after the clock moved, plays what the elapsed time covers and
// reports the finished buffers on the calling thread. Optionally a thread of
// the device's own pumps every millisecond of real time instead (the clock
// must then be safe to read from that thread).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "player/platform/audio_device.h"
#include "player/platform/headless/wav_writer.h"

class HeadlessAudioDevice final : public AudioDevice {
 public:
  using Clock = std::function<uint32_t()>;

  explicit HeadlessAudioDevice(Clock clock);
  ~HeadlessAudioDevice() override;

  // Records all output from the next Open on (at that rate) until
  // FinishRecording or destruction. False when the file cannot be created.
  bool RecordTo(const std::string& wavPath);
  bool FinishRecording();

  // Plays the time elapsed on the clock since the previous pump (or since
  // Open). Time with nothing queued plays as silence.
  void Pump();
  // Starts the device's own pumping thread; it runs until destruction.
  void StartPumpThread();

  bool Open(int rate, AudioDeviceClient* client) override;
  void Queue(int index, const uint8_t* data, size_t bytes) override;
  void Reset() override;
  void Close() override;
  bool IsOpen() const override;
  uint64_t BytePosition() const override;
  void SetVolume(uint32_t volume) override;
  bool PlaysOnItsOwn() const override { return pumpThread_.joinable(); }

 private:
  struct Pending {
    int index;
    const uint8_t* data;
    size_t bytes;
    size_t played;
  };
  void Record(const uint8_t* data, size_t bytes);

  Clock clock_;
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  int callbacksInFlight_ = 0;
  bool open_ = false;
  int rate_ = 22050;
  AudioDeviceClient* client_ = nullptr;
  std::deque<Pending> queue_;
  uint32_t lastClock_ = 0;
  uint64_t framesRemainder_ = 0;  // thousandths of a frame carried between pumps
  uint64_t position_ = 0;
  uint32_t volume_ = 0xFFFF;
  WavWriter wav_;
  bool wavRateSet_ = false;
  std::atomic<bool> stopPumping_{false};
  std::thread pumpThread_;
};

// A headless device on the clock, recording to wavPath unless it is empty.
// nullptr when the recording file cannot be created.
std::unique_ptr<HeadlessAudioDevice> MakeHeadlessAudioDevice(HeadlessAudioDevice::Clock clock,
                                                             const std::string& wavPath);
