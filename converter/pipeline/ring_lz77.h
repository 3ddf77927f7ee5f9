// The byte-oriented LZ77 scheme of the PC game: used by the first picture
// variant and by the wrapped sound effects. Copies reach back through a
// 65 536-byte ring whose 16-bit positions wrap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ferrule {

// Pulls decoded bytes out of a ring-LZ77 stream, as many as the caller asks for
// at a time. The ring starts zeroed at position 0. Never reads past the input:
// once the stream is exhausted Next reports fewer bytes than asked.
class RingLz77Reader {
 public:
  RingLz77Reader(const uint8_t* src, size_t size);
  ~RingLz77Reader();
  RingLz77Reader(const RingLz77Reader&) = delete;
  RingLz77Reader& operator=(const RingLz77Reader&) = delete;

  // Writes up to count decoded bytes to dst; returns how many were written.
  size_t Next(uint8_t* dst, size_t count);

 private:
  bool ReadByte(uint8_t* b);
  bool ReadWord(uint16_t* w);
  bool StartToken();

  const uint8_t* src_;
  size_t size_;
  size_t pos_ = 0;
  uint8_t* ring_;       // 65 536 bytes
  uint16_t at_ = 0;     // next ring position to write
  uint32_t flags_ = 0;  // remaining flag bits, a sentinel bit above them
  uint32_t copyLeft_ = 0;
  uint16_t copyFrom_ = 0;
  uint8_t literal_ = 0;
  bool hasLiteral_ = false;
};

// Decodes a whole stream into dst, stopping when dstSize bytes are written or
// the input ends. Returns the bytes written.
size_t RingLz77Decode(uint8_t* dst, size_t dstSize, const uint8_t* src, size_t srcSize);

}  // namespace ferrule
