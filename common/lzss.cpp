#include "common/lzss.h"

#include <cstring>
#include <memory>

namespace {

constexpr unsigned kRingSize = 2048;
constexpr unsigned kRingMask = kRingSize - 1;
constexpr unsigned kMaxMatch = 17;
constexpr unsigned kFirstWrite = kRingSize - kMaxMatch;  // 2031

// Copies a match of len bytes that starts dist bytes back from dst + out.
// The decoder keeps no ring of its own: output byte k sits at ring position
// (2031 + k) & 0x7FF, so a ring position is a distance back into the output.
// Positions not yet written (before the first output byte) read as zero.
inline void CopyMatch(uint8_t* dst, size_t out, size_t dist, size_t len) {
  uint8_t* to = dst + out;
  if (dist <= out) {
    const uint8_t* from = to - dist;
    if (dist >= len) {
      std::memcpy(to, from, len);
    } else {
      for (size_t k = 0; k < len; ++k) to[k] = from[k];  // overlapping: repeats a pattern
    }
    return;
  }
  for (size_t k = 0; k < len; ++k) {
    size_t at = out + k;
    to[k] = at < dist ? 0 : dst[at - dist];
  }
}

}  // namespace

LzssDecodeResult LzssDecodeChecked(uint8_t* dst, size_t dstSize, const uint8_t* src,
                                   size_t srcSize) {
  LzssDecodeResult result;
  const uint8_t* in = src;
  const uint8_t* const end = src + srcSize;
  size_t out = 0;
  unsigned flags = 0;
  for (;;) {
    // Fast path: a whole group with its worst-case input (1 + 16 bytes) and
    // output (8 x 17 bytes) available needs no bounds checks.
    if (!(flags & 0xFE00) && end - in >= 17 && dstSize - out >= 8 * kMaxMatch) {
      unsigned group = *in++;
      for (int item = 0; item < 8; ++item, group >>= 1) {
        if (group & 1) {
          dst[out++] = *in++;
        } else {
          unsigned p = in[0] | ((in[1] & 0xF0u) << 4);
          size_t len = (in[1] & 0x0Fu) + 2;
          in += 2;
          size_t dist = ((kFirstWrite + out) - p) & kRingMask;
          if (dist == 0) dist = kRingSize;
          CopyMatch(dst, out, dist, len);
          out += len;
        }
      }
      flags = 0;
      continue;
    }
    flags >>= 1;
    if (!(flags & 0x100)) {
      if (in == end) break;
      flags = *in++ | 0xFF00u;
    }
    if (flags & 1) {
      if (in == end) break;
      if (out == dstSize) {
        result.overrun = true;
        break;
      }
      dst[out++] = *in++;
    } else {
      if (end - in < 2) {
        result.truncated = in != end;
        break;
      }
      unsigned p = in[0] | ((in[1] & 0xF0u) << 4);
      size_t len = (in[1] & 0x0Fu) + 2;
      in += 2;
      size_t dist = ((kFirstWrite + out) - p) & kRingMask;
      if (dist == 0) dist = kRingSize;  // the position about to be overwritten
      if (len > dstSize - out) {
        len = dstSize - out;
        result.overrun = true;
      }
      CopyMatch(dst, out, dist, len);
      out += len;
      if (result.overrun) break;
    }
  }
  result.written = out;
  return result;
}

size_t LzssDecode(uint8_t* dst, size_t dstSize, const uint8_t* src, size_t srcSize) {
  return LzssDecodeChecked(dst, dstSize, src, srcSize).written;
}

namespace {

// The binary-tree match finder: one tree of ring positions per first byte,
// each string ordered by its next 17 bytes. Node kNil is "none"; the roots
// are kRingSize + 1 + first byte.
class LzssTreeCoder {
 public:
  LzssTreeCoder() {
    // Every byte starts as zero, the mirror past the ring included, so the
    // output depends on the input alone.
    std::memset(text_, 0, sizeof text_);
    for (unsigned i = kRingSize + 1; i <= kRingSize + 256; ++i) right_[i] = kNil;
    for (unsigned i = 0; i < kRingSize; ++i) parent_[i] = kNil;
  }

  size_t Encode(uint8_t* dst, const uint8_t* src, size_t srcSize);

 private:
  static constexpr unsigned kNil = kRingSize;

  void Insert(unsigned r);
  void Delete(unsigned p);

  // The ring, then a copy of its first kMaxMatch - 1 bytes so that a string
  // near the end compares without masking.
  uint8_t text_[kRingSize + kMaxMatch - 1];
  unsigned left_[kRingSize + 1];
  unsigned right_[kRingSize + 257];
  unsigned parent_[kRingSize + 1];
  unsigned matchPosition_ = 0;
  unsigned matchLength_ = 0;
};

void LzssTreeCoder::Insert(unsigned r) {
  const uint8_t* key = &text_[r];
  unsigned p = kRingSize + 1 + key[0];
  int cmp = 1;
  right_[r] = left_[r] = kNil;
  matchLength_ = 0;
  for (;;) {
    if (cmp >= 0) {
      if (right_[p] == kNil) {
        right_[p] = r;
        parent_[r] = p;
        return;
      }
      p = right_[p];
    } else {
      if (left_[p] == kNil) {
        left_[p] = r;
        parent_[r] = p;
        return;
      }
      p = left_[p];
    }
    unsigned i = 1;
    for (; i < kMaxMatch; ++i) {
      cmp = key[i] - text_[p + i];
      if (cmp != 0) break;
    }
    if (i > matchLength_) {
      matchPosition_ = p;
      matchLength_ = i;
      if (i >= kMaxMatch) break;
    }
  }
  // A full-length equal string: r takes p's place in the tree.
  parent_[r] = parent_[p];
  left_[r] = left_[p];
  right_[r] = right_[p];
  parent_[left_[p]] = r;
  parent_[right_[p]] = r;
  if (right_[parent_[p]] == p) {
    right_[parent_[p]] = r;
  } else {
    left_[parent_[p]] = r;
  }
  parent_[p] = kNil;
}

void LzssTreeCoder::Delete(unsigned p) {
  if (parent_[p] == kNil) return;
  unsigned q;
  if (right_[p] == kNil) {
    q = left_[p];
  } else if (left_[p] == kNil) {
    q = right_[p];
  } else {
    // Replace p by its in-order predecessor.
    q = left_[p];
    if (right_[q] != kNil) {
      do q = right_[q];
      while (right_[q] != kNil);
      right_[parent_[q]] = left_[q];
      parent_[left_[q]] = parent_[q];
      left_[q] = left_[p];
      parent_[left_[p]] = q;
    }
    right_[q] = right_[p];
    parent_[right_[p]] = q;
  }
  parent_[q] = parent_[p];
  if (right_[parent_[p]] == p) {
    right_[parent_[p]] = q;
  } else {
    left_[parent_[p]] = q;
  }
  parent_[p] = kNil;
}

size_t LzssTreeCoder::Encode(uint8_t* dst, const uint8_t* src, size_t srcSize) {
  const uint8_t* in = src;
  const uint8_t* const end = src + srcSize;
  unsigned r = kFirstWrite;
  unsigned s = 0;
  unsigned len = 0;
  while (len < kMaxMatch && in != end) text_[r + len++] = *in++;
  if (len == 0) return 0;

  for (unsigned i = 1; i <= kMaxMatch; ++i) Insert(r - i);
  Insert(r);

  uint8_t* out = dst;
  uint8_t group[1 + 8 * 2];
  unsigned groupLength = 1;
  unsigned mask = 1;
  group[0] = 0;
  do {
    if (matchLength_ > len) matchLength_ = len;
    if (matchLength_ < 2) {
      matchLength_ = 1;
      group[0] |= mask;
      group[groupLength++] = text_[r];
    } else {
      group[groupLength++] = static_cast<uint8_t>(matchPosition_);
      group[groupLength++] =
          static_cast<uint8_t>(((matchPosition_ >> 4) & 0xF0) | (matchLength_ - 2));
    }
    mask <<= 1;
    if (mask == 0x100) {
      std::memcpy(out, group, groupLength);
      out += groupLength;
      group[0] = 0;
      groupLength = 1;
      mask = 1;
    }
    const unsigned emitted = matchLength_;
    unsigned i = 0;
    for (; i < emitted && in != end; ++i) {
      Delete(s);
      const uint8_t c = *in++;
      text_[s] = c;
      if (s < kMaxMatch - 1) text_[s + kRingSize] = c;
      s = (s + 1) & kRingMask;
      r = (r + 1) & kRingMask;
      Insert(r);
    }
    // Past the end of the input the look-ahead shrinks.
    for (; i < emitted; ++i) {
      Delete(s);
      s = (s + 1) & kRingMask;
      r = (r + 1) & kRingMask;
      if (--len) Insert(r);
    }
  } while (len > 0);

  if (groupLength > 1) {
    std::memcpy(out, group, groupLength);
    out += groupLength;
  }
  return static_cast<size_t>(out - dst);
}

}  // namespace

size_t LzssEncode(uint8_t* dst, const uint8_t* src, size_t srcSize) {
  if (srcSize == 0) return 0;
  auto coder = std::make_unique<LzssTreeCoder>();
  return coder->Encode(dst, src, srcSize);
}
