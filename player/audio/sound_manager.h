// The sound system: one stereo 16-bit output stream fed through three buffers,
// and 64 channel slots. Whenever the device has played a buffer, MixCycle
// refills it: every playing channel decodes one buffer's worth, converts it to
// the device format, applies its volume and fade and is added in with
// saturation. One lock serialises the mixer against every channel change; only
// the mixer destroys channels while a device plays on its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "player/audio/plugin_loader.h"
#include "player/audio/sound_channel.h"
#include "player/platform/audio_device.h"

class PackReader;

constexpr int kSoundSlots = 64;
constexpr int kMusicSlot = 0;
constexpr int kEffectSlot = 10;
constexpr int kVoiceSlot = 20;
constexpr int kOutputBuffers = 3;
constexpr size_t kSharedDecodeBytes = 49152;
// 116 ms of 16-bit stereo: 2560 frames at 22050 Hz, 5120 at 44100 Hz.
constexpr size_t kBufferBytes22050 = 10240;
constexpr size_t kBufferBytes44100 = 20480;

class SoundManager final : public AudioDeviceClient {
 public:
  // Milliseconds of the engine clock; called from the mixer's thread too.
  using Clock = std::function<uint32_t()>;

  // The plug-ins and the device (which may be null: no output) must outlive
  // the manager.
  SoundManager(const DecoderPlugins& plugins, AudioDevice* device, Clock clock);
  ~SoundManager() override;
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  // Opens the device at 44100 or 22050 Hz, falling back to 22050; returns the
  // rate in use (also when the fallback failed too) and queues three buffers
  // of silence.
  int OpenOutput(int rate);
  void CloseOutput();
  void SuspendOutput();
  void ResumeOutput();

  // location: a host folder ending in '/' (or '\'), the host path of a pack
  // archive (read through pack), or empty (the name is then the path). The
  // name is a data name; its extension is replaced by the preferred one, then
  // by the other. 1 when a file was found, else 0.
  int PlaySound(int slot, const char* name, const std::string& location, PackReader* pack,
                int volume, int fadeInMs, bool loop, bool startNow, bool wholeFile);
  // Returns when the slot is empty.
  void StopChannel(int slot);
  void StopAllChannels();
  void FadeInChannel(int slot, int ms);
  void FadeOutChannel(int slot, int ms);
  void SetChannelVolume(int slot, int volume);
  // Milliseconds played, or -1 for an empty slot or a channel not playing.
  int GetPlayingPosition(int slot);
  void SetPreferOgg(int value);
  void SetDeviceVolume(uint32_t value);

  // Refills and requeues one finished buffer.
  void MixCycle(int bufferIndex);
  void OnBufferDone(int index) override { MixCycle(index); }

  int outputRate() const;
  // The decoder plug-ins in use (their version texts are shown in the menu).
  const DecoderPlugins& plugins() const { return plugins_; }
  bool outputOpen() const;
  size_t bufferBytes() const;
  uint32_t buffersQueued() const;

  // For the screens and the tests: what a slot holds.
  bool HasChannel(int slot) const;
  int ChannelState(int slot) const;                    // -1 for an empty slot
  int ChannelVolume(int slot) const;                   // effective volume, -1 for an empty slot
  bool ChannelKind(int slot, StreamKind* kind) const;  // false for an empty slot

 private:
  bool MixerPlaysLocked() const;
  void DestroyLocked(int slot);
  void ReleaseSlot(int slot);
  void StopDevice();
  void FadeStep(SoundChannel& ch, uint32_t now);
  void MixChannel(SoundChannel& ch, int16_t* out);
  std::unique_ptr<SoundChannel> MakeChannel(const char* name, const std::string& location,
                                            PackReader* pack, bool wholeFile);
  // Says once on standard error why a sound stays silent: its file or the
  // voice pack is missing, or its decoder plug-in is. The game plays on.
  void ReportSilent(const char* name, const std::string& location, PackReader* pack);

  const DecoderPlugins& plugins_;
  AudioDevice* device_;
  Clock clock_;

  mutable std::mutex lock_;
  bool deviceOpen_ = false;
  bool silenceSaid_ = false;  // the reader was told once that no output opened
  bool suspended_ = false;
  bool closing_ = false;
  int rate_ = 22050;
  size_t bufferBytes_ = kBufferBytes22050;
  int nextBuffer_ = 0;
  uint32_t queued_ = 0;
  std::array<std::unique_ptr<int16_t[]>, kOutputBuffers> buffers_;
  std::array<std::unique_ptr<SoundChannel>, kSoundSlots> channels_;
  std::unique_ptr<uint8_t[]> decode_;
  int preferOgg_ = 0;
  std::set<std::string> reported_;  // what ReportSilent has said, main thread only
};
