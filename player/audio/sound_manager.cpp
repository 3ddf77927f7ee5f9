/*
 * Mixes up to 64 decoded sound channels into one 16-bit stereo output stream and manages the audio
 * device's open, suspend, resume and close cycle. The device calls OnBufferDone for each played
 * buffer; MixCycle then advances fades, decodes each playing channel into its own pcm buffer
 * through one shared decode buffer, adds it into the output with saturation and requeues that
 * buffer. Game-thread calls build channels outside the lock and install them under it. Every
 * shared field is read and written only while lock_ is held. When the device plays on its own, a
 * stopped channel is marked releasing and only the mixer destroys it; otherwise the caller
 * destroys it.
 */
#include "player/audio/sound_manager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "common/file_io.h"
#include "common/host_path.h"
#include "common/pack_reader.h"
#include "common/sjis_string.h"
#include "player/audio/format_conversion.h"
#include "player/audio/mp3_stream.h"
#include "player/audio/ogg_stream.h"
#include "player/resources/data_folder_check.h"

namespace {

// A release waits this long for the mixer before doing the work itself, so a
// device that stopped calling back cannot hang the game.
constexpr auto kReleaseWaitLimit = std::chrono::milliseconds(1000);

// A non-empty location that does not end in a separator is taken as a pack archive path, so
// "voice.pak" reads through the pack and "bgm/" reads from a host folder.
bool IsPackPath(const std::string& location) {
  return !location.empty() && location.back() != '\\' && location.back() != '/';
}

// A folder given with the data's separator at its end gets the host's.
std::string HostFolder(const std::string& location) {
  // Only the final character is swapped, so "data\\bgm\\" becomes "data\\bgm/" and inner
  // backslashes stay.
  std::string folder = location;
  if (!folder.empty() && folder.back() == '\\') folder.back() = '/';
  return folder;
}

// The name without its extension: the last '.' after the last '\'.
std::string StripExtension(const char* name) {
  const char* slash = FindLastChar(name, '\\');
  // The dot is searched only after the last backslash, so in "v1.0\\a" the dot of the folder is
  // ignored and the name stays whole.
  const char* dot = FindLastChar(slash != nullptr ? slash : name, '.');
  return std::string(name, dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name));
}

}  // namespace

SoundManager::SoundManager(const DecoderPlugins& plugins, AudioDevice* device, Clock clock)
    : plugins_(plugins),
      device_(device),
      clock_(std::move(clock)),
      decode_(new uint8_t[kSharedDecodeBytes]) {}

SoundManager::~SoundManager() {
  // Closing first stops every channel while a mixer may still run, so ReleaseSlot can wait for it;
  // whatever remains is then freed under the lock.
  CloseOutput();
  std::lock_guard<std::mutex> guard(lock_);
  for (int slot = 0; slot < kSoundSlots; ++slot) DestroyLocked(slot);
}

int SoundManager::OpenOutput(int rate) {
  // Any rate other than 44100, including 0 or 48000, is treated as 22050.
  rate = rate == 44100 ? 44100 : 22050;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Once closing has begun, the device is not reopened and the current rate is reported.
    if (closing_) return rate_;
  }
  // An open device is closed first, so reopening at a new rate starts from no queued buffers.
  StopDevice();
  bool ok = device_ != nullptr && device_->Open(rate, this);
  if (!ok && rate != 22050) {
    rate = 22050;
    ok = device_ != nullptr && device_->Open(rate, this);
  }
  // The warning is printed at most once per manager, and never when there is no device at all.
  if (!ok && device_ != nullptr && !silenceSaid_) {
    std::fprintf(stderr, "velvin: no sound output could be opened: the game plays silently\n");
    silenceSaid_ = true;
  }
  std::lock_guard<std::mutex> guard(lock_);
  rate_ = rate;
  // The buffer size follows the rate actually in use, after any fallback.
  bufferBytes_ = rate == 22050 ? kBufferBytes22050 : kBufferBytes44100;
  nextBuffer_ = 0;
  queued_ = 0;
  deviceOpen_ = ok;
  if (ok) {
    // Playback starts with three buffers of silence; from then on the device
    // calls back once per buffer played.
    for (int i = 0; i < kOutputBuffers; ++i) {
      buffers_[i].reset(new int16_t[bufferBytes_ / 2]());
      // The zeroed buffers prime the device; each one that finishes comes back through
      // OnBufferDone and is refilled by MixCycle.
      device_->Queue(i, reinterpret_cast<const uint8_t*>(buffers_[i].get()), bufferBytes_);
      ++queued_;
    }
  }
  return rate;
}

void SoundManager::StopDevice() {
  bool wasOpen;
  {
    std::lock_guard<std::mutex> guard(lock_);
    wasOpen = deviceOpen_;
    // Clearing the flag first makes any MixCycle that arrives during the close return without
    // touching the buffers.
    deviceOpen_ = false;
  }
  // Outside the lock: closing waits for a callback in progress, which may be
  // waiting for the lock.
  if (wasOpen) {
    device_->Reset();
    device_->Close();
  }
  std::lock_guard<std::mutex> guard(lock_);
  // The buffers are freed only after the device has been closed, so none is still queued when it
  // is released.
  for (auto& b : buffers_) b.reset();
}

void SoundManager::CloseOutput() {
  // Channels are stopped before closing_ is set, because afterwards MixCycle returns early and
  // ReleaseSlot would have to stop waiting on the mixer.
  StopAllChannels();
  {
    std::lock_guard<std::mutex> guard(lock_);
    closing_ = true;
  }
  StopDevice();
}

void SoundManager::SuspendOutput() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (suspended_ || closing_) return;
    suspended_ = true;
  }
  StopDevice();
  std::lock_guard<std::mutex> guard(lock_);
  for (auto& ch : channels_) {
    // Streams are suspended only after the device has stopped, so no mix cycle reads from a
    // suspended stream.
    if (ch) ch->stream->Suspend();
  }
}

void SoundManager::ResumeOutput() {
  int rate;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!suspended_ || closing_) return;
    suspended_ = false;
    for (auto& ch : channels_) {
      if (ch) ch->stream->Resume();
    }
    rate = rate_;
  }
  // The device reopens at the rate last in use; OpenOutput may still fall back to 22050.
  OpenOutput(rate);
}

bool SoundManager::MixerPlaysLocked() const {
  // Only when this holds will a mix cycle come and destroy a channel marked releasing.
  return deviceOpen_ && !suspended_ && !closing_ && device_->PlaysOnItsOwn();
}

void SoundManager::DestroyLocked(int slot) {
  channels_[slot].reset();
}

void SoundManager::ReleaseSlot(int slot) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!channels_[slot]) return;
    // The mixer destroys a channel in this state at the end of its next pass over the slots.
    channels_[slot]->state = kChannelReleasing;
    // With no mixer running nobody else would release it.
    if (!MixerPlaysLocked()) {
      DestroyLocked(slot);
      return;
    }
  }
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    // The lock is dropped between polls so the mixer's callback can take it and free the channel.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard<std::mutex> guard(lock_);
    if (!channels_[slot]) return;
    // The wait ends when the mixer stops or after 1000 ms; the caller then frees the channel
    // itself, so the slot is always empty on return.
    if (!MixerPlaysLocked() || std::chrono::steady_clock::now() - start > kReleaseWaitLimit) {
      DestroyLocked(slot);
      return;
    }
  }
}

void SoundManager::StopChannel(int slot) {
  if (slot >= 0 && slot < kSoundSlots) ReleaseSlot(slot);
}

void SoundManager::StopAllChannels() {
  for (int slot = 0; slot < kSoundSlots; ++slot) ReleaseSlot(slot);
}

std::unique_ptr<SoundChannel> SoundManager::MakeChannel(const char* name,
                                                        const std::string& location,
                                                        PackReader* pack, bool wholeFile) {
  const std::string base = StripExtension(name);
  // Only a value of 1 puts OGG first; for example, "BGM\\001.wav" tries "BGM\\001.ogg" and then
  // "BGM\\001.mp3".
  const StreamKind order[2] = {preferOgg_ == 1 ? StreamKind::kOgg : StreamKind::kMp3,
                               preferOgg_ == 1 ? StreamKind::kMp3 : StreamKind::kOgg};
  for (const StreamKind kind : order) {
    // The plug-in of a kind that is not loaded is never called: the other
    // extension is tried instead.
    if (kind == StreamKind::kMp3 ? !plugins_.mp3().loaded() : !plugins_.ogg().loaded()) continue;
    const std::string member = base + (kind == StreamKind::kMp3 ? ".mp3" : ".ogg");
    auto ch = std::make_unique<SoundChannel>();
    ch->kind = kind;
    size_t size = 0;
    std::string path;
    if (IsPackPath(location)) {
      // A pack location with no reader fails at once without trying the other kind.
      if (pack == nullptr) return nullptr;
      // Pack members are always read whole into memory, whatever wholeFile says.
      ch->compressed = PackRead(*pack, location, member.c_str(), &size);
      if (!ch->compressed) continue;
    } else {
      path = ResolveHostPath(location.empty() ? DataPathToHost(member)
                                              : JoinDataPath(HostFolder(location), member));
      if (!FileExists(path)) continue;
      // Without wholeFile, a host file is streamed from its path and compressed stays empty, which
      // selects OpenFile below.
      if (wholeFile) {
        ch->compressed = LoadFile(path, &size);
        if (!ch->compressed) continue;
      }
    }
    if (kind == StreamKind::kMp3) {
      auto s = std::make_unique<Mp3Stream>(plugins_.mp3());
      if (ch->compressed) {
        s->OpenMemory(ch->compressed.get(), size);
      } else {
        s->OpenFile(path);
      }
      ch->stream = std::move(s);
    } else {
      auto s = std::make_unique<OggStream>(plugins_.ogg());
      if (ch->compressed) {
        s->OpenMemory(ch->compressed.get(), size);
      } else {
        s->OpenFile(path);
      }
      ch->stream = std::move(s);
    }
    // A stream that could not be opened reads as ended: the channel is silent
    // and ends at its first cycle.
    return ch;
  }
  return nullptr;
}

void SoundManager::ReportSilent(const char* name, const std::string& location, PackReader* pack) {
  const std::string base = StripExtension(name);
  const bool inPack = IsPackPath(location);
  // An unreadable pack is reported once per pack path, and nothing else is said about its members.
  if (inPack && pack != nullptr && !pack->Open(location)) {
    if (!reported_.insert(location).second) return;
    std::fprintf(stderr,
                 "velvin: the voice pack %s cannot be read (%s): the voices stay silent and the "
                 "game plays on; convert the game again with ferrule to get them back\n",
                 location.c_str(), pack->error().c_str());
    return;
  }
  // Which of the two files is there decides between a missing file and a
  // missing plug-in.
  bool present[2] = {false, false};
  const char* extensions[2] = {".mp3", ".ogg"};
  for (int i = 0; i < 2; ++i) {
    const std::string member = base + extensions[i];
    if (inPack) {
      present[i] = pack != nullptr && pack->Find(member.c_str()) != nullptr;
    } else {
      present[i] = FileExists(ResolveHostPath(location.empty() ? DataPathToHost(member)
                                                               : JoinDataPath(HostFolder(location), member))) != 0;
    }
  }
  for (int i = 0; i < 2; ++i) {
    const bool loaded = i == 0 ? plugins_.mp3().loaded() : plugins_.ogg().loaded();
    // A plug-in is blamed only when its kind of file is present and the plug-in did not load; each
    // extension is reported once.
    if (!present[i] || loaded) continue;
    if (!reported_.insert(extensions[i]).second) return;
    std::fprintf(stderr,
                 "velvin: %s%s needs the %s decoder plug-in %s, which was not found in the home "
                 "folder, beside velvin or on the library path: %s music, effects and voices stay "
                 "silent and the game plays on; put %s beside velvin (it is built with it)\n",
                 inPack ? "" : HostFolder(location).c_str(), SjisToUtf8(base + extensions[i]).c_str(),
                 i == 0 ? "MP3" : "OGG Vorbis", i == 0 ? kMp3PluginName : kOggPluginName,
                 i == 0 ? "MP3" : "OGG Vorbis", i == 0 ? kMp3PluginName : kOggPluginName);
    return;
  }
  if (present[0] || present[1]) return;  // found but not opened: the channel code says why
  const std::string where = inPack ? "the voice pack " + location : HostFolder(location);
  // A missing sound is reported once for each place and base-name pair.
  if (!reported_.insert(where + "|" + base).second) return;
  std::fprintf(stderr,
               "velvin: the sound %s (.mp3 or .ogg) is missing from %s: it stays silent and the "
               "game plays on; %s to get it back\n",
               SjisToUtf8(base).c_str(), where.c_str(), kConvertAgainAdvice);
}

int SoundManager::PlaySound(int slot, const char* name, const std::string& location,
                            PackReader* pack, int volume, int fadeInMs, bool loop, bool startNow,
                            bool wholeFile) {
  if (slot < 0 || slot >= kSoundSlots || name == nullptr) return 0;
  // The slot is emptied before the name is checked, so an over-long name also stops what the slot
  // played.
  ReleaseSlot(slot);
  // The name and its terminator must fit in the channel's fixed name array.
  if (std::strlen(name) >= sizeof SoundChannel::name) return 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (closing_) return 0;
  }
  // The channel is built without the lock, so opening and reading files does not hold up the
  // mixer.
  std::unique_ptr<SoundChannel> ch = MakeChannel(name, location, pack, wholeFile);
  if (!ch) {
    ReportSilent(name, location, pack);
    return 0;
  }
  std::strcpy(ch->name, name);
  // The pcm buffer is sized for the 44100 Hz buffer, so it holds a cycle at either rate.
  ch->pcm.reset(new int16_t[kBufferBytes44100 / 2 + 4]());
  ch->stream->DecodedSizeEstimate();
  ch->format = ch->stream->Format();
  ch->fade = 100;
  ch->loop = loop;
  // A volume outside 0..100 leaves the channel's own base volume in place.
  if (volume >= 0 && volume <= 100) ch->baseVolume = volume;
  ch->RecomputeVolume();
  if (fadeInMs > 0) {
    ch->fade = 0;
    ch->fadingIn = true;
    ch->fadeMs = static_cast<uint32_t>(fadeInMs);
    ch->fadeStart = clock_();
    ch->RecomputeVolume();
  }
  std::lock_guard<std::mutex> guard(lock_);
  if (startNow) {
    ch->state = kChannelPlaying;
    ch->continueFlag = true;
    // MixChannel raises latency once per mixed buffer: -2 becomes -1, then 0, then 1, so the
    // device position is captured on the third buffer after the start.
    ch->latency = -2;
    ch->positionCaptured = false;
    ch->bytesPlayed = 0;
  }
  // Assigning the slot destroys nothing, because ReleaseSlot already emptied it.
  channels_[slot] = std::move(ch);
  return 1;
}

void SoundManager::FadeInChannel(int slot, int ms) {
  if (slot < 0 || slot >= kSoundSlots) return;
  std::lock_guard<std::mutex> guard(lock_);
  SoundChannel* ch = channels_[slot].get();
  if (ch == nullptr) return;
  ch->fade = 0;
  ch->fadingIn = true;
  ch->fadingOut = false;
  ch->fadeStart = clock_();
  // A negative duration becomes 0, so the next mix cycle jumps the fade straight to 100.
  ch->fadeMs = static_cast<uint32_t>(std::max(ms, 0));
  ch->RecomputeVolume();
}

void SoundManager::FadeOutChannel(int slot, int ms) {
  if (slot < 0 || slot >= kSoundSlots) return;
  std::lock_guard<std::mutex> guard(lock_);
  SoundChannel* ch = channels_[slot].get();
  if (ch == nullptr) return;
  // The volume is not recomputed here; the first FadeStep lowers it and, once the time has passed,
  // marks the channel releasing.
  ch->fade = 100;
  ch->fadingOut = true;
  ch->fadingIn = false;
  ch->fadeStart = clock_();
  ch->fadeMs = static_cast<uint32_t>(std::max(ms, 0));
}

void SoundManager::SetChannelVolume(int slot, int volume) {
  if (slot < 0 || slot >= kSoundSlots || volume < 0 || volume > 100) return;
  std::lock_guard<std::mutex> guard(lock_);
  SoundChannel* ch = channels_[slot].get();
  if (ch == nullptr) return;
  ch->baseVolume = volume;
  ch->RecomputeVolume();
}

int SoundManager::GetPlayingPosition(int slot) {
  if (slot < 0 || slot >= kSoundSlots) return -1;
  // Under the lock: the mixer may free a channel whose fade-out has ended.
  std::lock_guard<std::mutex> guard(lock_);
  SoundChannel* ch = channels_[slot].get();
  if (ch == nullptr || ch->state != kChannelPlaying) return -1;
  if (!ch->positionCaptured || device_ == nullptr) return 0;
  const uint64_t now = device_->BytePosition();
  // A reopened device counts from 0 again: the new reading is the new base.
  if (now >= ch->lastDevicePosition) ch->bytesPlayed += now - ch->lastDevicePosition;
  ch->lastDevicePosition = now;
  if (ch->bytesPlayed == 0) return 0;
  return static_cast<int>(ch->bytesPlayed * 1000 / (static_cast<uint64_t>(rate_) * 4));
}

void SoundManager::SetPreferOgg(int value) {
  std::lock_guard<std::mutex> guard(lock_);
  // Any value other than 1 restores the MP3-first order.
  preferOgg_ = value == 1 ? 1 : 0;
}

void SoundManager::SetDeviceVolume(uint32_t value) {
  // Larger values are capped, so 70000 is sent as 65535.
  if (device_ != nullptr) device_->SetVolume(std::min<uint32_t>(value, 0xFFFF));
}

void SoundManager::FadeStep(SoundChannel& ch, uint32_t now) {
  // Unsigned subtraction keeps the elapsed time correct when the clock wraps.
  const uint32_t t = now - ch.fadeStart;
  if (ch.fadingOut) {
    // With fadeMs 0 this branch is always taken, so no division by zero happens.
    if (t >= ch.fadeMs) {
      ch.state = kChannelReleasing;
      ch.fade = 0;
      ch.fadingOut = false;
    } else {
      // For example, t = 125 and fadeMs = 500 give fade 100 - 25 = 75.
      ch.fade = static_cast<int>(100 - static_cast<uint64_t>(t) * 100 / ch.fadeMs);
    }
  } else if (ch.fadingIn) {
    if (t < ch.fadeMs) {
      ch.fade = static_cast<int>(static_cast<uint64_t>(t) * 100 / ch.fadeMs);
    } else {
      ch.fade = 100;
      ch.fadingIn = false;
    }
  }
  ch.RecomputeVolume();
}

void SoundManager::MixChannel(SoundChannel& ch, int16_t* out) {
  if (ch.latency <= 0 && ++ch.latency > 0) {
    ch.positionCaptured = true;
    ch.lastDevicePosition = device_->BytePosition();
    ch.bytesPlayed = 0;
  }
  // The channel's gain is scaled by its effective volume; at 100 or above, samples pass through
  // unchanged.
  const int gain = ch.gain * ch.effectiveVolume / 100;
  const size_t samples = bufferBytes_ / 2;
  const int16_t* in = ch.pcm.get();
  for (size_t i = 0; i < samples; ++i) {
    const int s = gain < 100 ? in[i] * gain / 100 : in[i];
    // The sum saturates, so 30000 plus 5000 gives 32767 and does not wrap.
    out[i] = static_cast<int16_t>(std::clamp(out[i] + s, -32768, 32767));
  }
  ch.readPosition = 0;  // the continue flag is set: the whole buffer is consumed
}

void SoundManager::MixCycle(int bufferIndex) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!deviceOpen_ || closing_ || bufferIndex < 0 || bufferIndex >= kOutputBuffers ||
      !buffers_[bufferIndex]) {
    return;
  }
  int16_t* out = buffers_[bufferIndex].get();
  // The output buffer starts silent so that each playing channel can be added into it.
  std::memset(out, 0, bufferBytes_);
  const uint32_t now = clock_();
  for (int slot = 0; slot < kSoundSlots; ++slot) {
    SoundChannel* ch = channels_[slot].get();
    if (ch == nullptr) continue;
    // Fades advance for every channel, not only playing ones, so a fade-out can still end and
    // release a channel.
    FadeStep(*ch, now);
    if (ch->state == kChannelPlaying) {
      std::memset(ch->pcm.get(), 0, bufferBytes_);
      const StreamFormat& f = ch->format;
      // A stream that has ended, or one with an unusable channel count or a rate of 0, becomes
      // idle; it keeps its slot but is no longer mixed.
      if (ch->stream->AtEnd() || (f.channels != 1 && f.channels != 2) || f.sampleRate == 0) {
        ch->state = kChannelIdle;
      } else {
        const size_t want = StreamBytesPerDeviceBuffer(bufferBytes_, rate_, f);
        // decode_ can be shared because each channel's bytes are converted into its own pcm buffer
        // before the next channel reads.
        const size_t got = ch->stream->Read(decode_.get(), want, ch->loop);
        ConvertToDeviceFormat(reinterpret_cast<const int16_t*>(decode_.get()), got, f, rate_,
                              ch->pcm.get(), bufferBytes_);
        MixChannel(*ch, out);
      }
    }
    // Releasing channels, whether from a fade-out or from ReleaseSlot, are freed here under the
    // lock, and ReleaseSlot sees the empty slot.
    if (ch->state == kChannelReleasing) DestroyLocked(slot);
  }
  // The refilled buffer goes back to the device, which calls back again when it has played it.
  device_->Queue(bufferIndex, reinterpret_cast<const uint8_t*>(out), bufferBytes_);
  ++queued_;
  nextBuffer_ = (bufferIndex + 1) % kOutputBuffers;
}

int SoundManager::outputRate() const {
  // These getters take the lock because the mixer thread writes the same fields.
  std::lock_guard<std::mutex> guard(lock_);
  return rate_;
}

bool SoundManager::outputOpen() const {
  std::lock_guard<std::mutex> guard(lock_);
  return deviceOpen_;
}

size_t SoundManager::bufferBytes() const {
  std::lock_guard<std::mutex> guard(lock_);
  return bufferBytes_;
}

uint32_t SoundManager::buffersQueued() const {
  std::lock_guard<std::mutex> guard(lock_);
  return queued_;
}

bool SoundManager::HasChannel(int slot) const {
  if (slot < 0 || slot >= kSoundSlots) return false;
  std::lock_guard<std::mutex> guard(lock_);
  return channels_[slot] != nullptr;
}

int SoundManager::ChannelState(int slot) const {
  if (slot < 0 || slot >= kSoundSlots) return -1;
  std::lock_guard<std::mutex> guard(lock_);
  return channels_[slot] ? channels_[slot]->state : -1;
}

int SoundManager::ChannelVolume(int slot) const {
  if (slot < 0 || slot >= kSoundSlots) return -1;
  std::lock_guard<std::mutex> guard(lock_);
  return channels_[slot] ? channels_[slot]->effectiveVolume : -1;
}

bool SoundManager::ChannelKind(int slot, StreamKind* kind) const {
  if (slot < 0 || slot >= kSoundSlots) return false;
  std::lock_guard<std::mutex> guard(lock_);
  if (!channels_[slot]) return false;
  *kind = channels_[slot]->kind;
  return true;
}
