// A device the test plays by hand: each PlayOne finishes the oldest queued
// buffer, lets the manager mix it again, and hands back what was mixed.
#pragma once

#include <cstring>
#include <deque>
#include <set>
#include <vector>

#include "player/platform/audio_device.h"

class ManualDevice : public AudioDevice {
 public:
  std::set<int> refusedRates;
  bool playsOnItsOwn = false;  // claims so, but never calls back by itself
  int openCount = 0;
  uint32_t volume = 0xFFFF;
  uint64_t position = 0;

  bool Open(int rate, AudioDeviceClient* client) override {
    if (refusedRates.count(rate) != 0) return false;
    open_ = true;
    client_ = client;
    rate_ = rate;
    position = 0;
    queue_.clear();
    ++openCount;
    return true;
  }
  void Queue(int index, const uint8_t* data, size_t bytes) override {
    queue_.push_back({index, data, bytes});
  }
  void Reset() override { queue_.clear(); }
  void Close() override {
    open_ = false;
    queue_.clear();
  }
  bool IsOpen() const override { return open_; }
  uint64_t BytePosition() const override { return position; }
  void SetVolume(uint32_t v) override { volume = v; }
  bool PlaysOnItsOwn() const override { return playsOnItsOwn; }

  size_t queued() const { return queue_.size(); }
  int rate() const { return rate_; }

  std::vector<int16_t> PlayOne() {
    if (queue_.empty()) return {};
    const Entry e = queue_.front();
    queue_.pop_front();
    position += e.bytes;
    client_->OnBufferDone(e.index);
    if (queue_.empty() || queue_.back().index != e.index) return {};
    const Entry& again = queue_.back();
    std::vector<int16_t> mix(again.bytes / 2);
    std::memcpy(mix.data(), again.data, again.bytes);
    return mix;
  }

 private:
  struct Entry {
    int index;
    const uint8_t* data;
    size_t bytes;
  };
  bool open_ = false;
  int rate_ = 0;
  AudioDeviceClient* client_ = nullptr;
  std::deque<Entry> queue_;
};
