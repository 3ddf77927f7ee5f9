// The binary interface between the player and its two decoder plug-ins,
// "Corvine.ovl" (MP3) and "Sablefin.ovl" (OGG Vorbis). Both sides include this
// header; the plug-ins export these names with C linkage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" {
// MP3: the instance is an opaque block whose first words are public (below).
using Mp3GetDecVerFn = const char* (*)();
using Mp3CreateFn = void* (*)(const uint8_t* firstHeader);
// 0 when the four header bytes start a frame this instance can decode; the
// frame's length (header included) is then at kMp3FrameLengthOffset.
using Mp3PredecodeFn = int (*)(void* inst, const uint8_t* header);
// Decodes one whole frame (header included) into out, which holds
// kMp3DecodeOutputBytes. Returns sample frames written; 0 ends the stream.
using Mp3DecodeFn = int (*)(void* inst, int16_t* out, const uint8_t* frame, int length);
using Mp3DestroyFn = void (*)(void* inst);

using OggCreateFn = void* (*)(void* owner);
using OggFreeFn = void (*)(void* h);
// Input functions return 0 when the stream can be decoded.
using OggInputMemoryFn = int (*)(void* h, const void* data, uint32_t size, int flags);
// Paths are host paths (UTF-8, '/').
using OggInputFileFn = int (*)(void* h, const char* path, int flags, int reserved);
using OggPcmSizeFn = int (*)(void* h, uint32_t* size);
// A wave-format record: tag (u16) at 0, channels (u16) at 2, rate (u32) at 4,
// bytes per second (u32) at 8, block alignment (u16) at 12, bits (u16) at 14.
using OggPcmFormatFn = const uint8_t* (*)(void* h);
// Writes at least room bytes unless the stream ends, and never more than
// room + kOggOverrunBytes. Returns the bytes written.
using OggProcessFrameFn = int (*)(void* h, void* dst, int room, int loop);
using OggEofFn = int (*)(void* h);
using OggReplayFn = int (*)(void* h);
using OggSuspendFn = void (*)(void* h);
using OggVersionFn = void (*)(char* text128);
}

// Public words of an MP3 instance (32-bit, host order).
constexpr size_t kMp3ChannelsOffset = 12;
constexpr size_t kMp3BitRateOffset = 16;  // bits per second of the first frame
constexpr size_t kMp3FrameLengthOffset = 48;
constexpr size_t kMp3SampleRateOffset = 64;
constexpr size_t kMp3DecodeOutputBytes = 4608;  // 1152 stereo sample frames
// Longest MPEG audio frame with a table bit rate: layer II, 160 kbit/s at
// 8 kHz, 144 * 160000 / 8000 + 1 padding byte = 2881; rounded up.
constexpr size_t kMp3MaxFrameBytes = 4096;

constexpr size_t kOggOverrunBytes = 16384;
constexpr size_t kOggFormatRecordBytes = 18;
constexpr size_t kOggVersionBytes = 128;

inline uint32_t Mp3InstanceWord(const void* inst, size_t offset) {
  uint32_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(inst) + offset, sizeof v);
  return v;
}
