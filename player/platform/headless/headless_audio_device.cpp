/*
 * Plays queued PCM buffers against an injected millisecond clock. Open resets the clock mark and
 * the queue, and Queue appends buffers by pointer. Pump turns the elapsed time into whole
 * four-byte frames and consumes buffers front to back, passing played bytes (or silence) to the
 * WAV writer while recording. It reports each finished buffer through OnBufferDone with the mutex
 * released, and Close waits until no such callback is running.
 */
#include "player/platform/headless/headless_audio_device.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

HeadlessAudioDevice::HeadlessAudioDevice(Clock clock) : clock_(std::move(clock)) {}

// The pump thread is stopped and joined first, so no pump runs during Close and FinishRecording or
// after the members are gone.
HeadlessAudioDevice::~HeadlessAudioDevice() {
  stopPumping_ = true;
  if (pumpThread_.joinable()) pumpThread_.join();
  Close();
  FinishRecording();
}

bool HeadlessAudioDevice::RecordTo(const std::string& wavPath) {
  std::lock_guard<std::mutex> guard(mutex_);
  wavRateSet_ = false;
  // Created now so that a path that cannot be written is known at once; the
  // header gets its rate when the recording finishes.
  return wav_.Start(wavPath, rate_);
}

bool HeadlessAudioDevice::FinishRecording() {
  std::lock_guard<std::mutex> guard(mutex_);
  return wav_.Finish();
}

bool HeadlessAudioDevice::Open(int rate, AudioDeviceClient* client) {
  std::lock_guard<std::mutex> guard(mutex_);
  open_ = true;
  client_ = client;
  // The recording takes the rate of the first open.
  if (wav_.recording() && !wavRateSet_) {
    wav_.SetRate(rate);
    wavRateSet_ = true;
  }
  rate_ = rate;
  queue_.clear();
  lastClock_ = clock_();
  framesRemainder_ = 0;
  position_ = 0;
  return true;
}

void HeadlessAudioDevice::Queue(int index, const uint8_t* data, size_t bytes) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!open_ || data == nullptr || bytes == 0) return;
  queue_.push_back(Pending{index, data, bytes, 0});
}

void HeadlessAudioDevice::Reset() {
  std::lock_guard<std::mutex> guard(mutex_);
  queue_.clear();
}

void HeadlessAudioDevice::Close() {
  std::unique_lock<std::mutex> lock(mutex_);
  open_ = false;
  queue_.clear();
  // Callbacks run unlocked, so waiting here keeps client_ from being cleared while OnBufferDone
  // still uses it.
  idle_.wait(lock, [this] { return callbacksInFlight_ == 0; });
  client_ = nullptr;
}

bool HeadlessAudioDevice::IsOpen() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return open_;
}

uint64_t HeadlessAudioDevice::BytePosition() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return position_;
}

void HeadlessAudioDevice::SetVolume(uint32_t volume) {
  std::lock_guard<std::mutex> guard(mutex_);
  volume_ = std::min<uint32_t>(volume, 0xFFFF);
}

void HeadlessAudioDevice::Record(const uint8_t* data, size_t bytes) {
  if (!wav_.recording()) return;
  // Below full volume the bytes are copied into 16-bit samples (an odd trailing byte is dropped)
  // and scaled before being appended.
  if (volume_ >= 0xFFFF) {
    wav_.Append(data, bytes);
    return;
  }
  std::vector<int16_t> scaled(bytes / 2);
  std::memcpy(scaled.data(), data, scaled.size() * 2);
  ApplyDeviceVolume(scaled.data(), scaled.size(), volume_);
  wav_.Append(scaled.data(), scaled.size() * 2);
}

void HeadlessAudioDevice::StartPumpThread() {
  if (pumpThread_.joinable()) return;
  pumpThread_ = std::thread([this] {
    while (!stopPumping_) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
}

void HeadlessAudioDevice::Pump() {
  const uint32_t now = clock_();
  std::unique_lock<std::mutex> lock(mutex_);
  if (!open_) return;
  // The unsigned 32-bit difference survives clock wraparound: lastClock_ 0xFFFFFFF0 and now 0x10
  // give 32 ms.
  const uint64_t elapsed = static_cast<uint32_t>(now - lastClock_);
  lastClock_ = now;
  // At 22050 Hz, 1 ms gives 22050 thousandths: 22 frames (88 bytes) play now and 50 carry over to
  // the next pump.
  const uint64_t scaled = elapsed * static_cast<uint64_t>(rate_) + framesRemainder_;
  framesRemainder_ = scaled % 1000;
  uint64_t bytesDue = scaled / 1000 * 4;
  while (bytesDue > 0 && open_) {
    if (queue_.empty()) {
      // Silence goes only to the recording and does not advance position_.
      if (wav_.recording()) wav_.AppendSilence(static_cast<size_t>(bytesDue));
      break;
    }
    Pending& p = queue_.front();
    const size_t take = static_cast<size_t>(std::min<uint64_t>(bytesDue, p.bytes - p.played));
    Record(p.data + p.played, take);
    p.played += take;
    position_ += take;
    bytesDue -= take;
    if (p.played == p.bytes) {
      const int index = p.index;
      queue_.pop_front();
      // A Close during the callback sets open_ false, which ends the loop after relocking.
      AudioDeviceClient* client = client_;
      ++callbacksInFlight_;
      lock.unlock();
      client->OnBufferDone(index);
      lock.lock();
      if (--callbacksInFlight_ == 0) idle_.notify_all();
    }
  }
}

std::unique_ptr<HeadlessAudioDevice> MakeHeadlessAudioDevice(HeadlessAudioDevice::Clock clock,
                                                             const std::string& wavPath) {
  auto device = std::make_unique<HeadlessAudioDevice>(std::move(clock));
  if (!wavPath.empty() && !device->RecordTo(wavPath)) return nullptr;
  return device;
}
