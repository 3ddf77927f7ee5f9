#include "converter/pipeline/ring_lz77.h"

#include <cstring>

namespace ferrule {

RingLz77Reader::RingLz77Reader(const uint8_t* src, size_t size)
    : src_(src), size_(size), ring_(new uint8_t[65536]()) {}

RingLz77Reader::~RingLz77Reader() {
  delete[] ring_;
}

bool RingLz77Reader::ReadByte(uint8_t* b) {
  if (pos_ >= size_) return false;
  *b = src_[pos_++];
  return true;
}

bool RingLz77Reader::ReadWord(uint16_t* w) {
  if (size_ - pos_ < 2) return false;
  *w = static_cast<uint16_t>(src_[pos_] | (src_[pos_ + 1] << 8));
  pos_ += 2;
  return true;
}

// Reads one flag and its literal or copy token. Returns false at the end of
// the input.
bool RingLz77Reader::StartToken() {
  if (flags_ <= 1) {
    uint8_t f;
    if (!ReadByte(&f)) return false;
    flags_ = 0x100u | f;  // the sentinel marks when eight flags are used
  }
  const bool literal = flags_ & 1;
  flags_ >>= 1;
  if (literal) {
    uint8_t b;
    if (!ReadByte(&b)) return false;
    literal_ = b;
    hasLiteral_ = true;
    return true;
  }
  uint8_t t;
  if (!ReadByte(&t)) return false;
  uint32_t length;
  uint32_t distance;
  if (t >= 0xC0) {
    uint8_t low;
    if (!ReadByte(&low)) return false;
    length = ((t >> 2) & 0x0F) + 4;
    distance = ((t & 0x03u) << 8) | low;
  } else if (t >= 0x80) {
    length = ((t >> 5) & 0x03) + 2;
    distance = t & 0x1F;
    if (distance == 0) {
      uint8_t d;
      if (!ReadByte(&d)) return false;
      distance = d;
    }
  } else if (t == 0x7F) {
    uint16_t n, d;
    if (!ReadWord(&n) || !ReadWord(&d)) return false;
    length = n + 2u;
    distance = d;
  } else {
    uint16_t d;
    if (!ReadWord(&d)) return false;
    length = t + 4u;
    distance = d;
  }
  copyFrom_ = static_cast<uint16_t>(at_ - distance);
  copyLeft_ = length;
  return true;
}

size_t RingLz77Reader::Next(uint8_t* dst, size_t count) {
  size_t done = 0;
  while (done < count) {
    if (copyLeft_ == 0 && !hasLiteral_ && !StartToken()) break;
    if (hasLiteral_) {
      ring_[at_++] = literal_;
      dst[done++] = literal_;
      hasLiteral_ = false;
      continue;
    }
    // Byte by byte: a copy may overlap the bytes it produces.
    while (copyLeft_ > 0 && done < count) {
      const uint8_t b = ring_[copyFrom_++];
      ring_[at_++] = b;
      dst[done++] = b;
      --copyLeft_;
    }
  }
  return done;
}

size_t RingLz77Decode(uint8_t* dst, size_t dstSize, const uint8_t* src, size_t srcSize) {
  // The whole output is at hand, so it serves as the ring: a copy from
  // distance d (65 536 for 0) reads the output d bytes back, and before the
  // start of the output the ring still holds its initial zeros.
  size_t pos = 0;
  size_t done = 0;
  uint32_t flags = 0;
  while (done < dstSize) {
    if (flags <= 1) {
      if (pos >= srcSize) break;
      flags = 0x100u | src[pos++];
    }
    const bool literal = flags & 1;
    flags >>= 1;
    if (literal) {
      if (pos >= srcSize) break;
      dst[done++] = src[pos++];
      continue;
    }
    if (pos >= srcSize) break;
    const uint8_t t = src[pos++];
    size_t length;
    size_t distance;
    if (t >= 0xC0) {
      if (pos >= srcSize) break;
      length = ((t >> 2) & 0x0F) + 4;
      distance = ((t & 0x03u) << 8) | src[pos++];
    } else if (t >= 0x80) {
      length = ((t >> 5) & 0x03) + 2;
      distance = t & 0x1F;
      if (distance == 0) {
        if (pos >= srcSize) break;
        distance = src[pos++];
      }
    } else if (t == 0x7F) {
      if (srcSize - pos < 4) break;
      length = (src[pos] | (src[pos + 1] << 8)) + 2u;
      distance = src[pos + 2] | (src[pos + 3] << 8);
      pos += 4;
    } else {
      if (srcSize - pos < 2) break;
      length = t + 4u;
      distance = src[pos] | (src[pos + 1] << 8);
      pos += 2;
    }
    if (distance == 0) distance = 65536;
    size_t n = length < dstSize - done ? length : dstSize - done;
    // Bytes from before the start: the ring's zeros.
    while (n > 0 && done < distance) {
      dst[done] = 0;
      ++done;
      --n;
    }
    if (n == 0) continue;
    uint8_t* to = dst + done;
    const uint8_t* from = to - distance;
    done += n;
    if (distance >= n) {
      std::memcpy(to, from, n);
    } else if (n <= 16) {
      // Byte by byte: the copy overlaps the bytes it produces.
      for (size_t i = 0; i < n; ++i) to[i] = from[i];
    } else {
      // The copy repeats its last distance bytes over and over (a run of
      // pixels, mostly). Once a whole number of repeats is written, the rest
      // continues from the copy's own start, so it goes on in pieces that
      // double, none of which overlaps what it reads.
      std::memcpy(to, from, distance);
      size_t written = distance;
      while (written < n) {
        const size_t piece = written < n - written ? written : n - written;
        std::memcpy(to + written, to, piece);
        written += piece;
      }
    }
  }
  return done;
}

}  // namespace ferrule
