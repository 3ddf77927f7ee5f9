#include "player/platform/sdl/sdl_audio_device.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

static_assert(std::is_same_v<SDL_AudioDeviceID, uint32_t> && std::is_same_v<Uint8, uint8_t>,
              "the header holds SDL's audio types as plain integers");

namespace {

// While it lives, standard error goes nowhere: the sound servers' and ALSA's
// libraries print their own diagnostics there while SDL tries each driver,
// and a machine without sound would greet the reader with a screenful of
// them. The player says once itself that the game plays silently.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

SdlAudioDevice::~SdlAudioDevice() {
  Close();
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioDevice::Open(int rate, AudioDeviceClient* client) {
  Close();
  QuietStandardError quiet;
  if (!initialised_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    initialised_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  // A tenth of a 116 ms buffer: the three-buffer rhythm stays even.
  want.samples = rate >= 44100 ? 512 : 256;
  want.callback = &SdlAudioDevice::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  {
    std::lock_guard<std::mutex> guard(mutex_);
    client_ = client;
    queue_.clear();
    position_ = 0;
  }
  // No changes allowed: SDL converts to whatever the hardware takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) return false;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioDevice::Queue(int index, const uint8_t* data, size_t bytes) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (data == nullptr || bytes == 0) return;
  queue_.push_back(Pending{index, data, bytes, 0});
}

void SdlAudioDevice::Reset() {
  std::lock_guard<std::mutex> guard(mutex_);
  queue_.clear();
}

void SdlAudioDevice::Close() {
  if (device_ != 0) {
    // Waits for a callback in progress; the client's lock must not be held.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  std::lock_guard<std::mutex> guard(mutex_);
  queue_.clear();
  client_ = nullptr;
}

bool SdlAudioDevice::IsOpen() const {
  return device_ != 0;
}

uint64_t SdlAudioDevice::BytePosition() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return position_;
}

void SdlAudioDevice::SetVolume(uint32_t volume) {
  std::lock_guard<std::mutex> guard(mutex_);
  volume_ = std::min<uint32_t>(volume, 0xFFFF);
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int length) {
  static_cast<SdlAudioDevice*>(self)->Fill(stream, length);
}

void SdlAudioDevice::Fill(uint8_t* stream, int length) {
  int done[8];
  int doneCount = 0;
  AudioDeviceClient* client;
  uint32_t volume;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    size_t filled = 0;
    const size_t want = static_cast<size_t>(length);
    while (filled < want && !queue_.empty() && doneCount < 8) {
      Pending& p = queue_.front();
      const size_t take = std::min(want - filled, p.bytes - p.played);
      std::memcpy(stream + filled, p.data + p.played, take);
      p.played += take;
      filled += take;
      position_ += take;
      if (p.played == p.bytes) {
        done[doneCount++] = p.index;
        queue_.pop_front();
      }
    }
    std::memset(stream + filled, 0, want - filled);
    client = client_;
    volume = volume_;
  }
  ApplyDeviceVolume(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 2, volume);
  for (int i = 0; i < doneCount; ++i) {
    if (client != nullptr) client->OnBufferDone(done[i]);
  }
}
