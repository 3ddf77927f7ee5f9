#include "common/lzss.h"

#include <bit>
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
    // Fast path: at a group boundary, with the group's worst-case input
    // (1 + 16 bytes) and output (8 x 17 bytes) available, no item needs a
    // bounds check. A match copies 16 or 17 bytes whatever its length; the
    // bytes past its end are overwritten later and stay within 8 x 17.
    if (!(flags & 0xFE00) && end - in >= 17 && dstSize - out >= 8 * kMaxMatch) {
      unsigned group = *in++;
      if (group == 0xFF) {
        std::memcpy(dst + out, in, 8);
        in += 8;
        out += 8;
        continue;
      }
      for (int item = 0; item < 8; ++item, group >>= 1) {
        if (group & 1) {
          dst[out++] = *in++;
          continue;
        }
        const unsigned p = in[0] | ((in[1] & 0xF0u) << 4);
        const size_t len = (in[1] & 0x0Fu) + 2;
        in += 2;
        size_t dist = ((kFirstWrite + out) - p) & kRingMask;
        if (dist == 0) dist = kRingSize;
        uint8_t* to = dst + out;
        if (dist >= 8 && dist <= out) {
          // Each word reads only bytes already final, even when the match
          // overlaps its own output.
          const uint8_t* from = to - dist;
          std::memcpy(to, from, 8);
          std::memcpy(to + 8, from + 8, 8);
          if (len > 16) to[16] = from[16];
        } else {
          CopyMatch(dst, out, dist, len);
        }
        out += len;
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
// each string ordered by its next 16 bytes. Node kNil is "none"; the roots
// are kRingSize + 1 + first byte and use only their right child.
class LzssTreeCoder {
 public:
  LzssTreeCoder() {
    // Every byte starts as zero, the mirror past the ring included, so the
    // output depends on the input alone.
    std::memset(text_, 0, sizeof text_);
    for (unsigned i = kRingSize + 1; i <= kRingSize + 256; ++i) child_[i][kRight] = kNil;
    for (unsigned i = 0; i < kRingSize; ++i) parent_[i] = kNil;
  }

  size_t Encode(uint8_t* dst, const uint8_t* src, size_t srcSize);

 private:
  static constexpr unsigned kNil = kRingSize;
  static constexpr unsigned kLeft = 0;
  static constexpr unsigned kRight = 1;

  [[gnu::always_inline]] inline void Insert(unsigned r);
  void Replace(unsigned p, unsigned r);
  [[gnu::always_inline]] inline void Delete(unsigned p);
  // Which child of its parent p is.
  unsigned Side(unsigned p) const { return child_[parent_[p]][kRight] == p ? kRight : kLeft; }

  // The ring, then a copy of its first kMaxMatch - 1 bytes so that a string
  // near the end compares without masking.
  uint8_t text_[kRingSize + kMaxMatch - 1];
  uint16_t child_[kRingSize + 257][2];
  uint16_t parent_[kRingSize + 1];
  unsigned matchPosition_ = 0;
  unsigned matchLength_ = 0;
};

__extension__ typedef unsigned __int128 Word128;

// Bytes 1 to 16 of a string as two words that compare like the bytes, most
// significant first.
struct Tail {
  uint64_t high, low;
};

inline Tail LoadTail(const uint8_t* s) {
  Tail t;
  std::memcpy(&t.high, s + 1, 8);
  std::memcpy(&t.low, s + 9, 8);
  if constexpr (std::endian::native == std::endian::little) {
    t.high = __builtin_bswap64(t.high);
    t.low = __builtin_bswap64(t.low);
  }
  return t;
}

void LzssTreeCoder::Insert(unsigned r) {
  const uint8_t* key = &text_[r];
  const Tail k = LoadTail(key);
  unsigned p = kRingSize + 1 + key[0];
  unsigned side = kRight;
  unsigned next = child_[p][kRight];
  child_[r][kLeft] = child_[r][kRight] = kNil;
  unsigned bestLength = 0, bestPosition = 0;
  while (next != kNil) {
    p = next;
    const unsigned left = child_[p][kLeft], right = child_[p][kRight];
    // The first byte is equal within a tree; bytes 1 to 16 decide. Which
    // side a string goes, and whether it matches longer than the best so far,
    // is as good as random, so the walk is written without branches: a
    // mispredicted branch per level costs more than the work.
    const Tail t = LoadTail(&text_[p]);
    const uint64_t d1 = k.high ^ t.high, d2 = k.low ^ t.low;
    const unsigned same1 = static_cast<unsigned>(std::countl_zero(d1)) / 8;  // 8: all equal
    const unsigned same2 = static_cast<unsigned>(std::countl_zero(d2)) / 8;
    const unsigned i = 1 + same1 + (same2 & (0u - (same1 == 8)));
    // "Greater or equal" goes right; an equal string ends the walk below.
    // One 128-bit comparison is the shortest path to the next node.
    side =
        (static_cast<Word128>(k.high) << 64 | k.low) > (static_cast<Word128>(t.high) << 64 | t.low);
    // Both children were loaded alongside the string, so choosing one does
    // not wait for another load.
    next = side ? right : left;
    const unsigned better = 0u - (i > bestLength);
    bestPosition ^= (bestPosition ^ p) & better;
    bestLength ^= (bestLength ^ i) & better;
    if (bestLength >= kMaxMatch) {
      matchPosition_ = bestPosition;
      matchLength_ = bestLength;
      Replace(p, r);
      return;
    }
  }
  matchPosition_ = bestPosition;
  matchLength_ = bestLength;
  child_[p][side] = static_cast<uint16_t>(r);
  parent_[r] = static_cast<uint16_t>(p);
}

// A full-length equal string: the newer position r takes p's place.
void LzssTreeCoder::Replace(unsigned p, unsigned r) {
  parent_[r] = parent_[p];
  child_[r][kLeft] = child_[p][kLeft];
  child_[r][kRight] = child_[p][kRight];
  parent_[child_[p][kLeft]] = static_cast<uint16_t>(r);
  parent_[child_[p][kRight]] = static_cast<uint16_t>(r);
  child_[parent_[p]][Side(p)] = static_cast<uint16_t>(r);
  parent_[p] = kNil;
}

void LzssTreeCoder::Delete(unsigned p) {
  if (parent_[p] == kNil) return;
  unsigned q;
  if (child_[p][kRight] == kNil) {
    q = child_[p][kLeft];
  } else if (child_[p][kLeft] == kNil) {
    q = child_[p][kRight];
  } else {
    // Replace p by its in-order predecessor.
    q = child_[p][kLeft];
    if (child_[q][kRight] != kNil) {
      do q = child_[q][kRight];
      while (child_[q][kRight] != kNil);
      child_[parent_[q]][kRight] = child_[q][kLeft];
      parent_[child_[q][kLeft]] = parent_[q];
      child_[q][kLeft] = child_[p][kLeft];
      parent_[child_[p][kLeft]] = static_cast<uint16_t>(q);
    }
    child_[q][kRight] = child_[p][kRight];
    parent_[child_[p][kRight]] = static_cast<uint16_t>(q);
  }
  parent_[q] = parent_[p];
  child_[parent_[p]][Side(p)] = static_cast<uint16_t>(q);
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
