// A stream reader: compressed bytes in, 16-bit PCM in the stream's own format
// out, N bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>

struct StreamFormat {
  uint16_t formatTag = 1;  // PCM
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t bytesPerSecond = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 16;
};

// A read's destination must have room for the request plus this much: decoded
// data beyond the request is written there first, then kept by the reader.
constexpr size_t kStreamReadSlack = 16384;

class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // Delivers up to n bytes into dst (room: n + kStreamReadSlack); fewer only at
  // the end of a stream that does not loop.
  virtual size_t Read(uint8_t* dst, size_t n, bool loop) = 0;
  virtual bool AtEnd() const = 0;
  virtual const StreamFormat& Format() const = 0;
  virtual uint32_t DecodedSizeEstimate() = 0;
  // Let go of the input file while the program is inactive, and take it back.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
};
