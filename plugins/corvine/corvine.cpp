// The MP3 decoder plug-in: one instance per stream, fed whole frames by the
// player and decoding each through libmpg123's feed interface.
#include <mpg123.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include "player/audio/decoder_plugin_abi.h"
#include "plugins/corvine/mp3_header.h"

#define CORVINE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The first words are read by the player at fixed offsets; the rest is ours.
struct Instance {
  uint32_t magic;            // 0
  uint32_t version;          // 4
  uint32_t layer;            // 8
  uint32_t channels;         // 12
  uint32_t bitRate;          // 16
  uint32_t samplesPerFrame;  // 20
  uint32_t reserved1[6];     // 24
  uint32_t frameLength;      // 48
  uint32_t reserved2[3];     // 52
  uint32_t sampleRate;       // 64

  mpg123_handle* handle;
  // Decoded samples not handed out yet. libmpg123 gives one frame's samples per
  // frame fed, so this holds at most a frame beyond the one being returned.
  int16_t pending[kMp3DecodeOutputBytes];
  size_t pendingCount;
};

static_assert(offsetof(Instance, channels) == kMp3ChannelsOffset);
static_assert(offsetof(Instance, bitRate) == kMp3BitRateOffset);
static_assert(offsetof(Instance, frameLength) == kMp3FrameLengthOffset);
static_assert(offsetof(Instance, sampleRate) == kMp3SampleRateOffset);

constexpr uint32_t kMagic = 0x33504D43;  // "CMP3"

std::once_flag g_libraryInit;

Instance* Checked(void* inst) {
  auto* in = static_cast<Instance*>(inst);
  return in != nullptr && in->magic == kMagic ? in : nullptr;
}

void Append(Instance* in, const int16_t* samples, size_t count) {
  const size_t room = sizeof in->pending / sizeof in->pending[0] - in->pendingCount;
  count = std::min(count, room);  // a decoder running ahead loses its surplus
  std::memcpy(in->pending + in->pendingCount, samples, count * sizeof(int16_t));
  in->pendingCount += count;
}

}  // namespace

CORVINE_EXPORT const char* __mp3_getdecver() {
  return "Corvine MP3 decoder 1.0";
}

CORVINE_EXPORT void* __mp3_create(const uint8_t* firstHeader) {
  Mp3FrameHeader f;
  if (firstHeader == nullptr || !ParseMp3FrameHeader(firstHeader, &f)) return nullptr;
  std::call_once(g_libraryInit, [] { mpg123_init(); });
  int err = MPG123_OK;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (h == nullptr) return nullptr;
  // Whole frames arrive one at a time: no read-ahead, no gapless trimming, and
  // an encoder's info frame decodes as the silent frame it is, so that every
  // frame fed gives one frame of samples.
  mpg123_param(h, MPG123_FLAGS,
               MPG123_QUIET | MPG123_NO_READAHEAD | MPG123_IGNORE_INFOFRAME | MPG123_FORCE_ENDIAN,
               0);
  mpg123_format_none(h);
  if (mpg123_format(h, f.sampleRate, f.channels == 1 ? MPG123_MONO : MPG123_STEREO,
                    MPG123_ENC_SIGNED_16) != MPG123_OK ||
      mpg123_open_feed(h) != MPG123_OK) {
    mpg123_delete(h);
    return nullptr;
  }
  auto* in = new (std::nothrow) Instance{};
  if (in == nullptr) {
    mpg123_delete(h);
    return nullptr;
  }
  in->magic = kMagic;
  in->version = f.version;
  in->layer = f.layer;
  in->channels = f.channels;
  in->bitRate = f.bitRate;
  in->samplesPerFrame = f.samplesPerFrame;
  in->frameLength = f.frameLength;
  in->sampleRate = f.sampleRate;
  in->handle = h;
  return in;
}

CORVINE_EXPORT int __mp3_predecode(void* inst, const uint8_t* header) {
  Instance* in = Checked(inst);
  Mp3FrameHeader f;
  if (in == nullptr || header == nullptr || !ParseMp3FrameHeader(header, &f)) return -1;
  // The output format is fixed when the instance is made; a frame of another
  // layout is not part of this stream.
  if (static_cast<uint32_t>(f.version) != in->version ||
      static_cast<uint32_t>(f.layer) != in->layer ||
      static_cast<uint32_t>(f.sampleRate) != in->sampleRate ||
      static_cast<uint32_t>(f.channels) != in->channels) {
    return -1;
  }
  in->frameLength = f.frameLength;
  in->samplesPerFrame = f.samplesPerFrame;
  return 0;
}

CORVINE_EXPORT int __mp3_decode(void* inst, int16_t* out, const uint8_t* frame, int length) {
  Instance* in = Checked(inst);
  if (in == nullptr || out == nullptr || frame == nullptr || length < 4) return 0;
  if (mpg123_feed(in->handle, frame, static_cast<size_t>(length)) != MPG123_OK) return 0;
  for (int guard = 0; guard < 8; ++guard) {
    off_t num = 0;
    unsigned char* audio = nullptr;
    size_t bytes = 0;
    const int r = mpg123_decode_frame(in->handle, &num, &audio, &bytes);
    if (r == MPG123_OK || r == MPG123_NEW_FORMAT) {
      if (audio != nullptr && bytes > 0) {
        Append(in, reinterpret_cast<const int16_t*>(audio), bytes / sizeof(int16_t));
      }
      continue;
    }
    break;  // MPG123_NEED_MORE, or a damaged frame that is skipped
  }
  // One frame out for every frame in: what the decoder could not produce (a
  // damaged frame, the encoder's info frame) is silence of the same length.
  const size_t want = static_cast<size_t>(in->samplesPerFrame) * in->channels;
  const size_t take = std::min(want, in->pendingCount);
  std::memcpy(out, in->pending, take * sizeof(int16_t));
  std::memset(out + take, 0, (want - take) * sizeof(int16_t));
  in->pendingCount -= take;
  std::memmove(in->pending, in->pending + take, in->pendingCount * sizeof(int16_t));
  return static_cast<int>(in->samplesPerFrame);
}

CORVINE_EXPORT void __mp3_destroy(void* inst) {
  Instance* in = Checked(inst);
  if (in == nullptr) return;
  mpg123_delete(in->handle);
  in->magic = 0;
  delete in;
}
