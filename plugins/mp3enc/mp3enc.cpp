// The MP3 encoder library over LAME.
#include <lame/lame.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "plugins/mp3enc/mpge_api.h"

namespace {

// Each MPGE_processFrame reads and encodes this many sample frames per channel; for stereo 16-bit
// input that is 1152 * 4 = 4608 bytes per read.
constexpr int kFrameSamples = 1152;

// The per-thread coder state: the settings from MPGE_setConfigure, the LAME context that
// MPGE_detectConfigure makes, and the buffers that it sizes.
struct Coder {
  // Only MPGE_initializeWork sets this, and MPGE_setConfigure refuses every item until then.
  bool initialised = false;
  MpgeInputRecord input{};
  MpgeWriteFunction write = nullptr;
  // These defaults are what MPGE_getConfigure reports before any item is set.
  uint32_t stereo = 1;
  uint32_t bitRate = 128;
  uint32_t outputRate = 44100;
  uint32_t crc = 0;
  uint32_t original = 1;
  uint32_t highQuality = 0;
  // Owned by the coder and freed only through Release.
  lame_global_flags* lame = nullptr;
  // Set once the input is used up and LAME is flushed; after that MPGE_processFrame returns
  // kMpgeEnd without reading again.
  bool finished = false;
  std::vector<uint8_t> pcm;
  std::vector<short> left, right;
  std::vector<unsigned char> mp3;
};

// One coder per thread: encodes on different threads do not meet.
thread_local Coder g_coder;

// Frees only the LAME context and keeps the settings and buffers; with no context it does nothing,
// so any entry point can call it.
void Release() {
  if (g_coder.lame) lame_close(g_coder.lame);
  g_coder.lame = nullptr;
}

// A negative count is a LAME error. A count of zero means LAME is still holding samples, so
// nothing is written. A nonzero return from the caller's write function fails the frame.
int32_t Emit(int bytes) {
  if (bytes < 0) return kMpgeFailed;
  if (bytes > 0 && g_coder.write(g_coder.mp3.data(), static_cast<uint32_t>(bytes)) != 0) {
    return kMpgeFailed;
  }
  return kMpgeOk;
}

// One frame of interleaved PCM into LAME's two channel buffers, one loop per
// format so that each is a straight run the compiler can widen.
template <int kBits>
short SampleAt(const uint8_t* p) {
  // Unsigned 8-bit is centred on 128 and scaled to 16 bits: 255 gives 127 << 8 = 32512, and 0
  // gives -32768.
  if constexpr (kBits == 8) {
    return static_cast<short>((p[0] - 128) << 8);
  } else {
    // Little-endian bytes 0x34, 0x12 give 0x1234; a high byte of 0x80 or more turns negative
    // through the short cast.
    return static_cast<short>(p[0] | (p[1] << 8));
  }
}

// Mono fills only the left buffer. Stereo separates interleaved pairs: with 16 bits, sample 1 is
// read from byte 4 for the left channel and from byte 6 for the right.
template <int kBits>
void Split(const uint8_t* p, uint32_t channels, short* left, short* right) {
  constexpr int kBytes = kBits / 8;
  if (channels == 1) {
    for (int i = 0; i < kFrameSamples; ++i) left[i] = SampleAt<kBits>(p + i * kBytes);
  } else {
    for (int i = 0; i < kFrameSamples; ++i) {
      left[i] = SampleAt<kBits>(p + 2 * i * kBytes);
      right[i] = SampleAt<kBits>(p + (2 * i + 1) * kBytes);
    }
  }
}

}  // namespace

extern "C" {

// A context left open by an earlier encode is freed before the settings return to their defaults.
__attribute__((visibility("default"))) int32_t MPGE_initializeWork(void) {
  Release();
  g_coder = Coder{};
  g_coder.initialised = true;
  return kMpgeOk;
}

// Only the two user-function items are checked here; the others are stored as given, and
// MPGE_detectConfigure checks the bit rate and the input record.
__attribute__((visibility("default"))) int32_t MPGE_setConfigure(uint32_t item, uint32_t value,
                                                                 uintptr_t extra) {
  if (!g_coder.initialised) return kMpgeNotReady;
  switch (item) {
    case kMpgeInput:
      if (value != kMpgeUserFunction || extra == 0) return kMpgeBadItem;
      // The record is copied, so the caller's record only has to last for this call.
      g_coder.input = *reinterpret_cast<const MpgeInputRecord*>(extra);
      return kMpgeOk;
    case kMpgeOutput:
      if (value != kMpgeUserFunction || extra == 0) return kMpgeBadItem;
      g_coder.write = reinterpret_cast<MpgeWriteFunction>(extra);
      return kMpgeOk;
    case kMpgeChannelMode:
      g_coder.stereo = value;
      return kMpgeOk;
    case kMpgeBitRate:
      g_coder.bitRate = value;
      return kMpgeOk;
    case kMpgeOutputRate:
      g_coder.outputRate = value;
      return kMpgeOk;
    case kMpgeCrc:
      g_coder.crc = value;
      return kMpgeOk;
    case kMpgeOriginal:
      g_coder.original = value;
      return kMpgeOk;
    case kMpgeHighQuality:
      g_coder.highQuality = value;
      return kMpgeOk;
  }
  return kMpgeBadItem;
}

// This works even before MPGE_initializeWork. The input and output items cannot be read back and
// give kMpgeBadItem.
__attribute__((visibility("default"))) int32_t MPGE_getConfigure(uint32_t item, uint32_t* value) {
  if (!value) return kMpgeBadItem;
  switch (item) {
    case kMpgeChannelMode:
      *value = g_coder.stereo;
      return kMpgeOk;
    case kMpgeBitRate:
      *value = g_coder.bitRate;
      return kMpgeOk;
    case kMpgeOutputRate:
      *value = g_coder.outputRate;
      return kMpgeOk;
    case kMpgeCrc:
      *value = g_coder.crc;
      return kMpgeOk;
    case kMpgeOriginal:
      *value = g_coder.original;
      return kMpgeOk;
    case kMpgeHighQuality:
      *value = g_coder.highQuality;
      return kMpgeOk;
  }
  return kMpgeBadItem;
}

__attribute__((visibility("default"))) int32_t MPGE_detectConfigure(void) {
  const MpgeInputRecord& in = g_coder.input;
  if (!g_coder.initialised || !in.read || !g_coder.write) return kMpgeNotReady;
  // Accepted: 8- or 16-bit input, 1 or 2 channels, 8000 to 48000 Hz, and 8 to 320 kbit/s.
  if ((in.bitsPerSample != 8 && in.bitsPerSample != 16) || in.channels < 1 || in.channels > 2 ||
      in.sampleRate < 8000 || in.sampleRate > 48000 || g_coder.bitRate < 8 ||
      g_coder.bitRate > 320) {
    return kMpgeBadConfig;
  }
  // Calling this again builds a new context from the current settings.
  Release();
  // Setting up a coder fills tables shared by all coders; one set-up at a time.
  static std::mutex setUpLock;
  // The lock is held until return, so it covers lame_init and lame_init_params.
  std::lock_guard<std::mutex> guard(setUpLock);
  g_coder.lame = lame_init();
  if (!g_coder.lame) return kMpgeFailed;
  lame_global_flags* l = g_coder.lame;
  lame_set_in_samplerate(l, static_cast<int>(in.sampleRate));
  lame_set_num_channels(l, static_cast<int>(in.channels));
  lame_set_out_samplerate(l, static_cast<int>(g_coder.outputRate));
  // The output mode follows the channel-mode setting, not the input's channel count.
  lame_set_mode(l, g_coder.stereo ? JOINT_STEREO : MONO);
  lame_set_brate(l, static_cast<int>(g_coder.bitRate));
  lame_set_VBR(l, vbr_off);
  lame_set_quality(l, g_coder.highQuality ? 2 : 7);
  lame_set_error_protection(l, g_coder.crc ? 1 : 0);
  lame_set_original(l, g_coder.original ? 1 : 0);
  lame_set_bWriteVbrTag(l, 0);  // the output is streamed; no header to rewrite
  if (lame_init_params(l) < 0) {
    Release();
    return kMpgeBadConfig;
  }
  // A 16-bit stereo input gives 4 bytes per sample frame, so pcm holds 4608 bytes.
  const size_t bytesPerFrame = in.channels * (in.bitsPerSample / 8u);
  g_coder.pcm.resize(kFrameSamples * bytesPerFrame);
  g_coder.left.resize(kFrameSamples);
  g_coder.right.resize(kFrameSamples);
  // 1152 * 5 / 4 + 7200 = 8640 bytes, LAME's worst-case output size for one call of this many
  // samples.
  g_coder.mp3.resize(kFrameSamples * 5 / 4 + 7200);
  g_coder.finished = false;
  return kMpgeOk;
}

__attribute__((visibility("default"))) int32_t MPGE_processFrame(void) {
  // The coder is reached once: in a library loaded at run time every use of
  // a thread-local variable is a call, and the loop below is per sample.
  Coder& coder = g_coder;
  if (!coder.lame) return kMpgeNotReady;
  if (coder.finished) return kMpgeEnd;
  const MpgeInputRecord& in = coder.input;
  // A nonzero read means nothing remained; a short final chunk still returns 0 padded with zeros,
  // so it is encoded before this branch runs.
  if (coder.input.read(coder.pcm.data(), static_cast<uint32_t>(coder.pcm.size())) != 0) {
    coder.finished = true;
    const int n =
        lame_encode_flush(coder.lame, coder.mp3.data(), static_cast<int>(coder.mp3.size()));
    const int32_t r = Emit(n);
    // A successful flush reports kMpgeEnd; a LAME error or a failed write reports kMpgeFailed.
    return r == kMpgeOk ? kMpgeEnd : r;
  }
  const uint8_t* p = coder.pcm.data();
  short* left = coder.left.data();
  short* right = coder.right.data();
  if (in.bitsPerSample == 8) {
    Split<8>(p, in.channels, left, right);
  } else {
    Split<16>(p, in.channels, left, right);
  }
  // For mono input the left buffer is passed for both channels.
  const int n = lame_encode_buffer(coder.lame, left, in.channels > 1 ? right : left, kFrameSamples,
                                   coder.mp3.data(), static_cast<int>(coder.mp3.size()));
  // Many calls emit zero bytes while LAME fills a frame; that still counts as success.
  return Emit(n);
}

// The settings survive, and initialised stays true, so MPGE_detectConfigure can build a new coder.
__attribute__((visibility("default"))) int32_t MPGE_closeCoder(void) {
  Release();
  return kMpgeOk;
}

// This resets initialised, so MPGE_setConfigure refuses items until MPGE_initializeWork is called
// again.
__attribute__((visibility("default"))) int32_t MPGE_endCoder(void) {
  Release();
  g_coder = Coder{};
  return kMpgeOk;
}

// Text, when given, must have room for 256 bytes.
__attribute__((visibility("default"))) int32_t MPGE_getVersion(uint32_t* code, char* text) {
  if (code) *code = 100;
  if (text) std::snprintf(text, 256, "MP3 encoder 1.00 (LAME %s)", get_lame_version());
  return kMpgeOk;
}

__attribute__((visibility("default"))) int32_t MPGE_getUnitStates(uint32_t* units) {
  if (units) *units = 1;
  return kMpgeOk;
}

}  // extern "C"
