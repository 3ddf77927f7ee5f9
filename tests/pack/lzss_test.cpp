/*
 * Checks an LZSS codec whose streams group eight items behind a flag byte, read from its low bit.
 * A set bit is a literal byte; a clear bit is a two-byte match with a 12-bit position in a
 * 2048-byte ring and a length of 2 to 17. Plain reference versions of the decoder and of the
 * binary-tree encoder are the yardsticks: LzssDecodeChecked must equal ReferenceDecode at any
 * capacity, and LzssEncode must produce ReferenceEncoder's exact bytes. Decode and Encode wrap the
 * library calls in guard-filled buffers, and the cases cover hand-written streams, random streams,
 * round trips of varied data, repeatability and compression ratios.
 */
#include "common/lzss.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The decoder written the plain way, with its own ring, to check the one that
// decodes straight into the output.
Bytes ReferenceDecode(const Bytes& src, size_t limit) {
  // The ring starts zeroed and the first output byte goes to 2031 (2048 - 17), so a match into
  // positions not yet written yields zeros.
  uint8_t ring[2048] = {};
  unsigned r = 2031;
  unsigned flags = 0;
  size_t at = 0;
  Bytes out;
  for (;;) {
    // Each flag byte is ORed with 0xFF00. The marker bit at 0x100 survives seven shifts and is
    // gone on the eighth, which loads the next flag byte after eight items; the initial 0 loads
    // one at once.
    flags >>= 1;
    if (!(flags & 0x100)) {
      // Running out of input at a flag load is a clean end; running out inside an item just stops.
      if (at == src.size()) break;
      flags = src[at++] | 0xFF00;
    }
    if (flags & 1) {
      if (at == src.size() || out.size() == limit) break;
      uint8_t c = src[at++];
      out.push_back(c);
      ring[r] = c;
      r = (r + 1) & 0x7FF;
    } else {
      if (src.size() - at < 2) break;
      // Example: 0xEF 0x70 gives position 0xEF | 0x700 = 0x7EF = 2031 and length 0 + 2 = 2.
      unsigned p = src[at] | ((src[at + 1] & 0xF0) << 4);
      unsigned len = (src[at + 1] & 0x0F) + 2;
      at += 2;
      // Copying one byte at a time and storing each in the ring lets a match overlap its own
      // output, as a run does. The capacity can cut a match midway.
      for (unsigned k = 0; k < len && out.size() < limit; ++k) {
        uint8_t b = ring[(p + k) & 0x7FF];
        out.push_back(b);
        ring[r] = b;
        r = (r + 1) & 0x7FF;
      }
    }
  }
  return out;
}

// The tree coder written the plain way (one byte compared at a time, every
// decision a branch), to check the encoder's faster walk stream for stream.
class ReferenceEncoder {
 public:
  Bytes Encode(const Bytes& src) {
    // N is the ring size, F the longest match and NIL, equal to N, the empty link. text holds F -
    // 1 extra bytes mirroring the ring's start, so comparisons near its end need no wrap. rson has
    // 256 extra slots, at N + 1 + c, as the roots of one tree per first byte.
    constexpr int N = 2048, F = 17, NIL = N;
    std::vector<uint8_t> text(N + F - 1, 0);
    std::vector<int> lson(N + 1), rson(N + 257), dad(N + 1);
    int matchPosition = 0, matchLength = 0;
    for (int i = N + 1; i <= N + 256; ++i) rson[i] = NIL;
    for (int i = 0; i < N; ++i) dad[i] = NIL;
    auto insert = [&](int r) {
      // cmp starts positive so that an empty root takes the new string as its right child. The
      // walk compares bytes 1 to F - 1, since byte 0 matches by the root chosen, and records the
      // longest match as it goes.
      int cmp = 1, p = N + 1 + text[r];
      rson[r] = lson[r] = NIL;
      matchLength = 0;
      for (;;) {
        if (cmp >= 0) {
          if (rson[p] != NIL) {
            p = rson[p];
          } else {
            rson[p] = r;
            dad[r] = p;
            return;
          }
        } else {
          if (lson[p] != NIL) {
            p = lson[p];
          } else {
            lson[p] = r;
            dad[r] = p;
            return;
          }
        }
        int i = 1;
        for (; i < F; ++i) {
          if ((cmp = text[r + i] - text[p + i]) != 0) break;
        }
        if (i > matchLength) {
          matchPosition = p;
          // A full F-byte match ends the walk. The new string then takes the old node's place, and
          // the old node leaves the tree.
          if ((matchLength = i) >= F) break;
        }
      }
      dad[r] = dad[p];
      lson[r] = lson[p];
      rson[r] = rson[p];
      dad[lson[p]] = r;
      dad[rson[p]] = r;
      if (rson[dad[p]] == p) {
        rson[dad[p]] = r;
      } else {
        lson[dad[p]] = r;
      }
      dad[p] = NIL;
    };
    // Removing a node with two children moves in its predecessor, the rightmost node of its left
    // subtree; a node not in the tree is left alone.
    auto erase = [&](int p) {
      if (dad[p] == NIL) return;
      int q;
      if (rson[p] == NIL) {
        q = lson[p];
      } else if (lson[p] == NIL) {
        q = rson[p];
      } else {
        q = lson[p];
        if (rson[q] != NIL) {
          do q = rson[q];
          while (rson[q] != NIL);
          rson[dad[q]] = lson[q];
          dad[lson[q]] = dad[q];
          lson[q] = lson[p];
          dad[lson[p]] = q;
        }
        rson[q] = rson[p];
        dad[rson[p]] = q;
      }
      dad[q] = dad[p];
      if (rson[dad[p]] == p) {
        rson[dad[p]] = q;
      } else {
        lson[dad[p]] = q;
      }
      dad[p] = NIL;
    };

    Bytes out;
    size_t at = 0;
    // r starts at N - F = 2031 to match the decoder's ring start; s is the oldest ring position
    // and len the bytes in the look-ahead.
    int s = 0, r = N - F, len = 0;
    for (; len < F && at < src.size(); ++len) text[r + len] = src[at++];
    if (len == 0) return out;
    // The F strings before r, all zeros, are put in the tree, so the first item can match the
    // zeroed area, as the decoder allows.
    for (int i = 1; i <= F; ++i) insert(r - i);
    insert(r);
    uint8_t code[17] = {0};
    int codeLength = 1;
    unsigned mask = 1;
    do {
      // Near the end a match cannot run past the look-ahead, and a match of 0 or 1 byte is sent as
      // a literal.
      if (matchLength > len) matchLength = len;
      if (matchLength <= 1) {
        matchLength = 1;
        code[0] |= mask;
        code[codeLength++] = text[r];
      } else {
        // The position's low byte comes first, then its top four bits with length - 2: position
        // 0x7EF with length 6 gives 0xEF, 0x74.
        code[codeLength++] = static_cast<uint8_t>(matchPosition);
        code[codeLength++] =
            static_cast<uint8_t>(((matchPosition >> 4) & 0xF0) | (matchLength - 2));
      }
      // code holds one flag byte and at most eight two-byte items, 17 bytes in all, and is written
      // out after the eighth item.
      if ((mask <<= 1) == 0x100) {
        out.insert(out.end(), code, code + codeLength);
        code[0] = 0;
        codeLength = 1;
        mask = 1;
      }
      const int last = matchLength;
      int i = 0;
      // Each byte consumed removes the oldest string, stores a new input byte (mirrored in the
      // first F - 1 places) and inserts the string at r. The match insert finds then serves the
      // next item.
      for (; i < last && at < src.size(); ++i) {
        erase(s);
        text[s] = src[at++];
        if (s < F - 1) text[s + N] = text[s];
        s = (s + 1) & (N - 1);
        r = (r + 1) & (N - 1);
        insert(r);
      }
      // Once input runs out the window still slides, the look-ahead shrinks and only non-empty
      // strings are inserted; the loop ends at len 0.
      while (i++ < last) {
        erase(s);
        s = (s + 1) & (N - 1);
        r = (r + 1) & (N - 1);
        if (--len) insert(r);
      }
    } while (len > 0);
    if (codeLength > 1) out.insert(out.end(), code, code + codeLength);
    return out;
  }
};

Bytes Decode(const Bytes& src, size_t size, LzssDecodeResult* result = nullptr) {
  // Bytes the decoder leaves unwritten are 0xCC, and the output is cut to the count written, so
  // only produced bytes are compared.
  Bytes out(size, 0xCC);
  LzssDecodeResult r = LzssDecodeChecked(out.data(), out.size(), src.data(), src.size());
  out.resize(r.written);
  if (result) *result = r;
  return out;
}

Bytes Encode(const Bytes& src) {
  // 64 bytes beyond the bound, filled with 0xEE, catch writes past the returned length; the length
  // itself must not exceed LzssEncodeBound.
  Bytes out(LzssEncodeBound(src.size()) + 64, 0xEE);
  size_t n = LzssEncode(out.data(), src.data(), src.size());
  EXPECT_LE(n, LzssEncodeBound(src.size()));
  for (size_t i = n; i < out.size(); ++i)
    EXPECT_EQ(out[i], 0xEE) << "wrote past its result at " << i;
  out.resize(n);
  return out;
}

Bytes Text(const char* s) {
  return Bytes(s, s + std::strlen(s));
}

struct DecodeCase {
  const char* what;
  Bytes stream;
  size_t capacity;
  Bytes expected;
  bool overrun;
  bool truncated;
};

TEST(LzssDecode, HandWrittenStreams) {
  // Ring positions: the first output byte sits at 2031 (0x7EF), so a match
  // at 0x7EF with nibble n repeats from the first byte for n + 2 bytes.
  const DecodeCase cases[] = {
      {"literals only", {0xFF, 'a', 'b', 'c'}, 3, Text("abc"), false, false},
      {"length nibble 0 copies 2", {0x03, 'x', 'y', 0xEF, 0x70}, 4, Text("xyxy"), false, false},
      {"length nibble 15 copies 17 (overlapping)",
       {0x01, 'q', 0xEF, 0x7F},
       18,
       Bytes(18, 'q'),
       false,
       false},
      {"match into the zeroed area", {0x00, 0x00, 0x03}, 5, Bytes(5, 0), false, false},
      {"position 2031 before it is written reads zero",
       {0x00, 0xEF, 0x72},
       4,
       Bytes(4, 0),
       false,
       false},
      {"ends mid-group with flag bits left", {0x07, 'a', 'b', 'c'}, 3, Text("abc"), false, false},
      {"empty input", {}, 8, {}, false, false},
      {"flag byte alone", {0x00}, 8, {}, false, false},
      {"ends inside a match", {0x01, 'a', 0xEF}, 8, Text("a"), false, true},
      {"literal past capacity", {0xFF, 'a', 'b', 'c'}, 2, Text("ab"), true, false},
      {"match past capacity writes what fits",
       {0x01, 'z', 0xEF, 0x73},
       4,
       Text("zzzz"),
       true,
       false},
      {"two groups",
       {0xFF, '1', '2', '3', '4', '5', '6', '7', '8', 0x01, '9'},
       9,
       Text("123456789"),
       false,
       false},
  };
  // Every case is also checked against the reference decoder. "ends inside a match" has one byte
  // of a two-byte match and so is truncated; a capacity of 2 cuts "abc" to "ab" with overrun set.
  for (const DecodeCase& c : cases) {
    LzssDecodeResult r;
    Bytes out = Decode(c.stream, c.capacity, &r);
    EXPECT_EQ(out, c.expected) << c.what;
    EXPECT_EQ(r.overrun, c.overrun) << c.what;
    EXPECT_EQ(r.truncated, c.truncated) << c.what;
    EXPECT_EQ(out, ReferenceDecode(c.stream, c.capacity)) << c.what;
  }
}

// Random bytes are a valid stream: compare with the plain decoder over many
// lengths and capacities, crossing the fast path's group boundaries and the
// ring's wrap.
TEST(LzssDecode, MatchesReferenceOnRandomStreams) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 400; ++round) {
    // Any byte string decodes, so random bytes make valid streams.
    Bytes src(rng() % 3000);
    // Bias the flags so that some streams are mostly matches, some literals.
    const unsigned bias = rng() % 3;
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(rng());
    // A group of eight matches spans 17 bytes, so with bias 0 every flag byte lands on an index
    // set to 0 and the stream is all matches. Bias 1 makes at least the first group all literals.
    for (size_t i = 0; i < src.size(); i += 17) {
      if (bias == 0) src[i] = 0;
      if (bias == 1) src[i] = 0xFF;
    }
    Bytes full = ReferenceDecode(src, SIZE_MAX);
    // Odd rounds use the full decoded length and even rounds a random capacity up to it, so the
    // cut lands anywhere.
    size_t capacity = round % 2 ? full.size() : rng() % (full.size() + 1);
    ASSERT_EQ(Decode(src, capacity), ReferenceDecode(src, capacity)) << "round " << round;
  }
}

Bytes RandomBytes(std::mt19937& rng, size_t n) {
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

Bytes ScenarioText(size_t n) {
  // Lines are picked from this fixed set with seed 7, so the text is the same on every run and
  // repeats heavily.
  static const char* const kLines[] = {
      "\x81\x75\x82\xa0\x82\xe8\x82\xaa\x82\xc6\x82\xa4\x81\x76\r\n",
      "#SPEAKER \x8d\xb2\x93\xa1\r\n",
      "#VOICE VOICE\\sa0012\r\n",
      "#BG bg012a.rbp 0 0\r\n",
      "#WAIT 300\r\n",
  };
  std::mt19937 rng(7);
  Bytes out;
  while (out.size() < n) {
    const char* line = kLines[rng() % 5];
    out.insert(out.end(), line, line + std::strlen(line));
  }
  out.resize(n);
  return out;
}

Bytes AlphaPlane(size_t w, size_t h) {
  // A figure: transparent margins, an opaque body and a soft edge.
  Bytes out(w * h);
  for (size_t y = 0; y < h; ++y) {
    for (size_t x = 0; x < w; ++x) {
      long dx = static_cast<long>(x) - static_cast<long>(w / 2);
      long d = dx * dx / 4 + static_cast<long>(y % 37);
      // At the centre column with y % 37 == 0, d is 0 and the value is 255. From d 480 up it is 0,
      // and in between it ramps down.
      out[y * w + x] = d < 400 ? 255 : d < 480 ? static_cast<uint8_t>((480 - d) * 3 | 3) : 0;
    }
  }
  return out;
}

TEST(LzssEncode, RoundTrips) {
  std::mt19937 rng(99);
  struct Case {
    std::string what;
    Bytes data;
  };
  // Sizes sit around the longest match (17, 18) and the ring (2047, 2049), while 4099 and 5000 run
  // past the ring more than once.
  std::vector<Case> cases = {
      {"one byte", {0x41}},
      {"two equal bytes", {7, 7}},
      {"zeros, 17", Bytes(17, 0)},
      {"zeros, 18", Bytes(18, 0)},
      {"zeros, 5000", Bytes(5000, 0)},
      {"0xFF run, 4099", Bytes(4099, 0xFF)},
      {"random 16", RandomBytes(rng, 16)},
      {"random 2047", RandomBytes(rng, 2047)},
      {"random 2049", RandomBytes(rng, 2049)},
      {"random 70000", RandomBytes(rng, 70000)},
      {"scenario text 100000", ScenarioText(100000)},
      {"alpha plane 320x240", AlphaPlane(320, 240)},
  };
  Bytes period;
  for (int i = 0; i < 9000; ++i)
    period.push_back(static_cast<uint8_t>("abcdefghijklmnopqrs"[i % 19]));
  cases.push_back({"period 19, longer than a match", period});
  Bytes sparse(20000, 0);
  for (size_t i = 0; i < sparse.size(); i += 1 + rng() % 200)
    sparse[i] = static_cast<uint8_t>(rng());
  cases.push_back({"sparse", sparse});
  // Runs of a few values, some longer than the ring, some shorter than a
  // match: each run's strings replace one another in the tree, and the
  // strings deleted meanwhile sit around them.
  Bytes runs;
  const uint8_t values[] = {0x00, 0xFF, 0x83, 0x00};
  while (runs.size() < 40000)
    runs.insert(runs.end(), rng() % 5 == 0 ? rng() % 3000 : 1 + rng() % 40, values[rng() % 4]);
  cases.push_back({"runs of a few values", runs});

  // Decoding with exactly the input's size must give the input with no overrun or truncation. The
  // unlimited reference decoder must give it too, so the stream carries no item beyond the data.
  for (const Case& c : cases) {
    Bytes packed = Encode(c.data);
    EXPECT_EQ(packed, ReferenceEncoder().Encode(c.data))
        << c.what << ": differs from the plain coder";
    LzssDecodeResult r;
    Bytes back = Decode(packed, c.data.size(), &r);
    EXPECT_EQ(back, c.data) << c.what;
    EXPECT_FALSE(r.overrun || r.truncated) << c.what;
    EXPECT_EQ(ReferenceDecode(packed, SIZE_MAX), c.data) << c.what << ": stream ends cleanly";
  }
}

TEST(LzssEncode, EmptyInputWritesNothing) {
  uint8_t dst[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  // Empty input returns 0 and leaves the buffer untouched.
  EXPECT_EQ(LzssEncode(dst, nullptr, 0), 0u);
  EXPECT_EQ(dst[0], 0xEE);
}

TEST(LzssEncode, KnownStream) {
  // Three literals, then a 6-byte match of the first position (2031 = 0x7EF)
  // overlapping its own output.
  EXPECT_EQ(Encode(Text("ABCABCABC")), (Bytes{0x07, 'A', 'B', 'C', 0xEF, 0x74}));
  // A lone literal is a group with only flag bit 0 set.
  EXPECT_EQ(Encode(Text("A")), (Bytes{0x01, 'A'}));
}

TEST(LzssEncode, OutputDependsOnlyOnInput) {
  std::mt19937 rng(5);
  Bytes a = ScenarioText(30000);
  Bytes first = Encode(a);
  // Coding something else in between must leave no trace in the next output.
  Encode(RandomBytes(rng, 50000));
  Encode(Bytes(3000, 0xAB));
  // Equal outputs show that no state from earlier calls reaches a later one.
  EXPECT_EQ(Encode(a), first);
}

TEST(LzssEncode, CompressesStructuredData) {
  Bytes text = ScenarioText(100000);
  // The repetitive text must shrink below a third and the alpha plane below a quarter.
  EXPECT_LT(Encode(text).size(), text.size() / 3);
  Bytes alpha = AlphaPlane(320, 240);
  EXPECT_LT(Encode(alpha).size(), alpha.size() / 4);
}

}  // namespace
