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
    // Every byte starts as zero, so the output depends on the input alone.
    std::memset(text_, 0, sizeof text_);
    for (unsigned i = kRingSize + 1; i <= kRingSize + 256; ++i) child_[i][kRight] = kNil;
    for (unsigned i = 0; i < kRingSize; ++i) parent_[i] = kNil;
  }

  size_t Encode(uint8_t* dst, const uint8_t* src, size_t srcSize);

  // Bytes 1 to 16 of a string as two words that compare like the bytes, most
  // significant first.
  struct Tail {
    uint64_t high, low;
  };

 private:
  static constexpr unsigned kNil = kRingSize;
  static constexpr unsigned kLeft = 0;
  static constexpr unsigned kRight = 1;

  struct Match {
    unsigned position, length;
  };

  static Tail LoadTail(const uint8_t* s) {
    Tail t;
    std::memcpy(&t.high, s + 1, 8);
    std::memcpy(&t.low, s + 9, 8);
    if constexpr (std::endian::native == std::endian::little) {
      t.high = __builtin_bswap64(t.high);
      t.low = __builtin_bswap64(t.low);
    }
    return t;
  }

  // Adds position r, whose bytes 1 to 16 are k, and with kFindMatch returns
  // the longest string met on the way down (the first of equal lengths).
  template <bool kFindMatch>
  [[gnu::always_inline]] inline Match Insert(unsigned r, Tail k);
  void Replace(unsigned p, unsigned r);
  [[gnu::always_inline]] inline void Delete(unsigned p);
  // Whether the 17 bytes at in all equal c.
  static bool RunGoesOn(const uint8_t* in, uint8_t c) {
    uint64_t a, b;
    std::memcpy(&a, in, 8);
    std::memcpy(&b, in + 8, 8);
    const uint64_t all = 0x0101010101010101u * c;
    return ((a ^ all) | (b ^ all)) == 0 && in[16] == c;
  }
  // Which child of its parent p is.
  unsigned Side(unsigned p) const { return child_[parent_[p]][kRight] == p ? kRight : kLeft; }

  // The ring. The walk compares the keys below, never these bytes, so no
  // copy of the ring's start follows its end.
  uint8_t text_[kRingSize];
  uint16_t child_[kRingSize + 257][2];
  uint16_t parent_[kRingSize + 1];
  // Bytes 1 to 16 of each string in the trees, as LoadTail gives them.
  uint64_t keyHigh_[kRingSize];
  uint64_t keyLow_[kRingSize];
  // The position after the last one that Replace took out of its tree: the
  // first guess for an equal string at the next insert.
  unsigned follower_ = 0;
};

// The child of a node with string t and children (left in the low half) that
// the walk for key k takes: the right one, with side set, if k is greater.
// Nothing else in the walk waits on as long a chain, so this is kept to a
// compare, a subtract with borrow and a conditional move where the compiler
// would rather branch.
[[gnu::always_inline]] inline unsigned Descend(LzssTreeCoder::Tail k, LzssTreeCoder::Tail t,
                                               uint32_t children, unsigned& side) {
  unsigned next = children & 0xFFFF;
  const unsigned right = children >> 16;
#if defined(__x86_64__) && defined(__GNUC__)
  bool greater;
  uint64_t high = t.high;
  asm("cmp %[kl], %[tl]\n\t"
      "sbb %[kh], %[th]\n\t"
      "cmovc %[right], %[next]"
      : [th] "+r"(high), [next] "+r"(next), "=@ccc"(greater)
      : [kl] "r"(k.low), [tl] "r"(t.low), [kh] "r"(k.high), [right] "r"(right));
  side = greater;
#else
  __extension__ typedef unsigned __int128 Word128;
  side =
      (static_cast<Word128>(k.high) << 64 | k.low) > (static_cast<Word128>(t.high) << 64 | t.low);
  if (side) next = right;
#endif
  return next;
}

template <bool kFindMatch>
LzssTreeCoder::Match LzssTreeCoder::Insert(unsigned r, Tail k) {
  unsigned p = kRingSize + 1 + text_[r];
  unsigned side = kRight;
  unsigned next = child_[p][kRight];
  child_[r][kLeft] = child_[r][kRight] = kNil;
  keyHigh_[r] = k.high;
  keyLow_[r] = k.low;
  // When the last string inserted replaced an equal one at q, the string at
  // q + 1 shares all but its last byte with this one, and is often equal to
  // it too: always inside a run of one byte value (q being the previous
  // position), and along a stretch that repeats an earlier one. Keys in a
  // tree are distinct, so a string in the tree equal to this one is the one
  // the walk would stop at, and the walk can be skipped.
  const unsigned q = follower_;
  if (parent_[q] != kNil && keyHigh_[q] == k.high && keyLow_[q] == k.low && text_[q] == text_[r]) {
    Replace(q, r);
    return {q, kMaxMatch};
  }
  Match best = {0, 0};
  while (next != kNil) {
    p = next;
    // Both children are loaded as one word alongside the string, so
    // choosing one does not wait for another load.
    uint32_t children;
    std::memcpy(&children, child_[p], sizeof children);
    const Tail t = {keyHigh_[p], keyLow_[p]};
    const uint64_t d1 = k.high ^ t.high, d2 = k.low ^ t.low;
    // The first byte is equal within a tree; bytes 1 to 16 decide. An equal
    // string is replaced by the newer one.
    if ((d1 | d2) == 0) {
      Replace(p, r);
      return {p, kMaxMatch};
    }
    // Which side a string goes, and whether it matches longer than the best
    // so far, is as good as random, so the walk is written without branches:
    // a mispredicted branch per level costs more than the work. "Greater"
    // goes right; one 128-bit comparison is the shortest path to the next
    // node.
    next = Descend(k, t, children, side);
    if constexpr (kFindMatch) {
      // 1 + the equal bytes before the first differing one. With d1 zero,
      // its part counts 8 and d2 (not zero then) adds its own.
      const unsigned length1 = 8 - (static_cast<unsigned>(63 ^ __builtin_clzll(d1 | 1)) >> 3);
      const unsigned length2 = 8 - (static_cast<unsigned>(63 ^ __builtin_clzll(d2 | 1)) >> 3);
      const unsigned length = length1 + (length2 & (0u - (d1 == 0)));
      const unsigned better = 0u - (length > best.length);
      best.position ^= (best.position ^ p) & better;
      best.length ^= (best.length ^ length) & better;
    }
  }
  child_[p][side] = static_cast<uint16_t>(r);
  parent_[r] = static_cast<uint16_t>(p);
  return best;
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
  follower_ = (p + 1) & kRingMask;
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

  for (unsigned i = 1; i <= kMaxMatch; ++i) Insert<false>(r - i, LoadTail(&text_[r - i]));
  // The key of the string at r is carried along in registers: reading it
  // back from the ring would wait for the byte just stored.
  Tail k = LoadTail(&text_[r]);
  Match match = Insert<true>(r, k);

  uint8_t* out = dst;
  uint8_t group[1 + 8 * 2];
  unsigned groupLength = 1;
  unsigned mask = 1;
  group[0] = 0;
  // Moves r and s on by one, s taking byte c, and carries the key along.
  auto step = [&](uint8_t c) {
    Delete(s);
    k.high = k.high << 8 | k.low >> 56;
    k.low = k.low << 8 | c;
    s = (s + 1) & kRingMask;
    r = (r + 1) & kRingMask;
  };
  do {
    if (match.length > len) match.length = len;
    if (match.length < 2) {
      match.length = 1;
      group[0] |= mask;
      group[groupLength++] = text_[r];
    } else {
      group[groupLength++] = static_cast<uint8_t>(match.position);
      group[groupLength++] =
          static_cast<uint8_t>(((match.position >> 4) & 0xF0) | (match.length - 2));
    }
    mask <<= 1;
    if (mask == 0x100) {
      std::memcpy(out, group, groupLength);
      out += groupLength;
      group[0] = 0;
      groupLength = 1;
      mask = 1;
    }
    // Only the last string inserted finds the next match; the others inside
    // this one just join the tree.
    const unsigned emitted = match.length;
    if (emitted == kMaxMatch && match.position == ((r - 1) & kRingMask) &&
        static_cast<size_t>(end - in) >= kMaxMatch && RunGoesOn(in, text_[r])) {
      // Inside a run of one byte value: only an equal string matches in
      // full, so the string at r equals the one before it and replaced that
      // one in the tree, and each of the next 17 inserts would replace the
      // string just inserted in turn, at the same place in the tree, and
      // find a full match one back. Only the last of them is done; the
      // deletes in between see the same tree with r in that place, as they
      // never delete it.
      const unsigned from = r;
      for (unsigned j = 0; j < kMaxMatch; ++j) {
        text_[s] = *in++;
        Delete(s);
        s = (s + 1) & kRingMask;
        r = (r + 1) & kRingMask;
      }
      keyHigh_[r] = k.high;
      keyLow_[r] = k.low;
      Replace(from, r);
      follower_ = r;
      match = {(r - 1) & kRingMask, kMaxMatch};
      continue;
    }
    unsigned i = 0;
    if (static_cast<size_t>(end - in) >= emitted) {
      for (; i + 1 < emitted; ++i) {
        const uint8_t c = *in++;
        text_[s] = c;
        step(c);
        Insert<false>(r, k);
      }
      const uint8_t c = *in++;
      text_[s] = c;
      step(c);
      match = Insert<true>(r, k);
      continue;
    }
    for (; in != end; ++i) {
      const uint8_t c = *in++;
      text_[s] = c;
      step(c);
      Insert<false>(r, k);
    }
    // Past the end of the input the look-ahead shrinks; the ring keeps its
    // older bytes.
    for (; i < emitted; ++i) {
      step(text_[s]);
      if (--len) match = Insert<true>(r, k);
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
