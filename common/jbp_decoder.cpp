#include "common/jbp_decoder.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/little_endian.h"

const uint8_t kJbpZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

void JbpBuildTree(const uint32_t* counts, int n, JbpTree* tree) {
  tree->leafCount = n;
  tree->root = -1;
  // The pool as a min-heap of (count << 10 | node): the smallest count comes
  // out first and equal counts give the lowest node number, which is exactly
  // the selection rule. Sums of up to 256 counts below 2^32 fit in 40 bits.
  uint64_t heap[kJbpAcSymbols];
  int size = 0;
  for (int i = 0; i < n; ++i) {
    if (counts[i] >= kJbpAbsentCount) continue;
    heap[size++] = static_cast<uint64_t>(counts[i]) << 10 | static_cast<uint64_t>(i);
  }
  std::make_heap(heap, heap + size, std::greater<>());
  int next = n;
  while (size >= 2) {
    std::pop_heap(heap, heap + size, std::greater<>());
    uint64_t first = heap[--size];
    std::pop_heap(heap, heap + size, std::greater<>());
    uint64_t second = heap[--size];
    tree->child[0][next - n] = static_cast<int16_t>(first & 1023);
    tree->child[1][next - n] = static_cast<int16_t>(second & 1023);
    heap[size++] = ((first >> 10) + (second >> 10)) << 10 | static_cast<uint64_t>(next);
    std::push_heap(heap, heap + size, std::greater<>());
    tree->root = next++;
  }
}

namespace {

// Bits are taken from 32-bit little-endian words starting at bit 0, which is
// the same as taking the bytes in order, each from its least significant bit.
// The reader turns each byte around as it loads it, so that the accumulator
// holds the next bits from its top down: codes index a table by their leading
// bits and values (stored most significant bit first) come out as they are.
// Past the end of the stream it supplies zero bits forever.
inline uint64_t ReverseBits64(uint64_t v) {
  v = (v >> 1 & 0x5555555555555555ull) | (v & 0x5555555555555555ull) << 1;
  v = (v >> 2 & 0x3333333333333333ull) | (v & 0x3333333333333333ull) << 2;
  v = (v >> 4 & 0x0F0F0F0F0F0F0F0Full) | (v & 0x0F0F0F0F0F0F0F0Full) << 4;
  return __builtin_bswap64(v);
}

struct BitReader {
  const uint8_t* p;
  const uint8_t* end;
  uint64_t acc = 0;  // next bit in bit 63
  unsigned count = 0;

  BitReader(const uint8_t* begin, const uint8_t* stop) : p(begin), end(stop) {}

  // Leaves at least 56 bits in the accumulator.
  void Refill() {
    if (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);  // little-endian host: byte 0 in bits 0-7
      acc |= ReverseBits64(word) >> count;
      p += (63 - count) >> 3;
      count |= 56;
    } else {
      while (count <= 56) {
        uint64_t byte = p < end ? ReverseBits64(*p++) : 0;
        acc |= byte >> count;
        count += 8;
      }
    }
  }
  unsigned Peek(unsigned n) const { return static_cast<unsigned>(acc >> (64 - n)); }
  void Skip(unsigned n) {
    acc <<= n;
    count -= n;
  }
};

// Maps the s bits of a value (s <= 15) to the signed coefficient: values
// below 2^(s-1) stand for v - 2^s + 1.
inline int ExtendValue(int v, unsigned s) {
  return v < (1 << s >> 1) ? v - (1 << s) + 1 : v;
}

inline int ReadValue(BitReader& br, unsigned s) {
  if (s == 0) return 0;
  if (br.count < s) br.Refill();
  int v = static_cast<int>(br.Peek(s));
  br.Skip(s);
  return ExtendValue(v, s);
}

// Codes of up to kLookBits bits resolve with one lookup; longer ones continue
// from the node reached after kLookBits bits, one node per bit.
constexpr unsigned kLookBits = 10;

struct HuffDecoder {
  // Low 8 bits: code length (0 = longer code); above: symbol or node.
  uint32_t fast[1u << kLookBits];
  JbpTree tree;

  void Build(const uint32_t* counts, int n) {
    JbpBuildTree(counts, n, &tree);
    if (tree.root < 0) return;
    struct Item {
      int node;
      unsigned depth;
      uint32_t bits;  // the path so far, first bit highest
    };
    Item stack[2 * kJbpAcSymbols];
    int top = 0;
    stack[top++] = {tree.root, 0, 0};
    while (top > 0) {
      Item it = stack[--top];
      if (it.node < n) {
        // A leaf within reach of one lookup: every index that starts with its
        // path maps to it.
        uint32_t first = it.bits << (kLookBits - it.depth);
        for (uint32_t i = 0; i < (1u << (kLookBits - it.depth)); ++i) {
          fast[first + i] = static_cast<uint32_t>(it.node) << 8 | it.depth;
        }
      } else if (it.depth == kLookBits) {
        fast[it.bits] = static_cast<uint32_t>(it.node) << 8;
      } else {
        int i = it.node - n;
        stack[top++] = {tree.child[0][i], it.depth + 1, it.bits << 1};
        stack[top++] = {tree.child[1][i], it.depth + 1, it.bits << 1 | 1};
      }
    }
  }

  // The reader holds at least kLookBits bits on entry.
  inline int Decode(BitReader& br) const {
    if (tree.root < 0) return 0;  // no code at all: nothing to read
    uint32_t e = fast[br.Peek(kLookBits)];
    unsigned len = e & 0xFF;
    if (len != 0) {
      br.Skip(len);
      return static_cast<int>(e >> 8);
    }
    br.Skip(kLookBits);
    int node = static_cast<int>(e >> 8);
    const int n = tree.leafCount;
    while (node >= n) {
      if (br.count == 0) br.Refill();
      unsigned bit = br.Peek(1);
      br.Skip(1);
      node = tree.child[bit][node - n];
    }
    return node;
  }
};

// How far an AC symbol moves the zigzag position: 0 ends the block; 1-239
// move past their zero run onto the coefficient; 240-255 skip 15-30 zeros
// (storing the value 0 where they land changes nothing in a cleared block).
inline int AcAdvance(int sym) {
  return sym < 240 ? (sym >> 4) + 1 : sym - 225;
}
inline unsigned AcSize(int sym) {
  return sym < 240 ? static_cast<unsigned>(sym & 15) : 0u;
}

// AC symbols whose code and coefficient bits together fit kLookBits bits
// decode in one lookup into their length, advance and value.
struct AcEntry {
  int16_t value;
  uint8_t length;   // 0: not in the table
  uint8_t advance;  // 0: end of block
};

void BuildAcTable(const HuffDecoder& huff, AcEntry* table) {
  for (uint32_t i = 0; i < (1u << kLookBits); ++i) {
    table[i] = {0, 0, 0};
    if (huff.tree.root < 0) continue;
    uint32_t e = huff.fast[i];
    unsigned len = e & 0xFF;
    if (len == 0) continue;
    int sym = static_cast<int>(e >> 8);
    unsigned size = sym == 0 ? 0 : AcSize(sym);
    if (len + size > kLookBits) continue;
    int value = 0;
    if (size > 0) {
      int raw = static_cast<int>((i >> (kLookBits - len - size)) & ((1u << size) - 1));
      value = ExtendValue(raw, size);
    }
    table[i] = {static_cast<int16_t>(value), static_cast<uint8_t>(len + size),
                static_cast<uint8_t>(sym == 0 ? 0 : AcAdvance(sym))};
  }
}

// Fixed-point constants of the accurate integer inverse DCT, scaled by 2^16.
constexpr int32_t kFix0_298631336 = 19571;
constexpr int32_t kFix0_390180644 = 25570;
constexpr int32_t kFix0_541196100 = 35467;
constexpr int32_t kFix0_765366865 = 50159;
constexpr int32_t kFix0_899976223 = 58980;
constexpr int32_t kFix1_175875602 = 77062;
constexpr int32_t kFix1_501321110 = 98390;
constexpr int32_t kFix1_847759065 = 121094;
constexpr int32_t kFix1_961570560 = 128553;
constexpr int32_t kFix2_053119869 = 134553;
constexpr int32_t kFix2_562915447 = 167963;
constexpr int32_t kFix3_072711026 = 201373;

// Each product is shifted on its own. The product is formed in 64 bits so that
// the out-of-range values of a damaged payload wrap nowhere; for any value a
// real picture produces it equals the 32-bit product.
inline int32_t Mul(int32_t v, int32_t c) {
  return static_cast<int32_t>((static_cast<int64_t>(v) * c) >> 16);
}

// The butterfly shared by both passes: x[0..7] in, out[0..7] in row order.
inline void Butterfly(const int32_t* x, int32_t* out) {
  int32_t z = Mul(x[2] + x[6], kFix0_541196100);
  int32_t t3 = z + Mul(x[2], kFix0_765366865);
  int32_t t2 = z + Mul(x[6], -kFix1_847759065);
  int32_t t0 = x[0] + x[4];
  int32_t t1 = x[0] - x[4];
  int32_t t10 = t0 + t3;
  int32_t t13 = t0 - t3;
  int32_t t11 = t1 + t2;
  int32_t t12 = t1 - t2;

  int32_t z5 = Mul(x[1] + x[3] + x[5] + x[7], kFix1_175875602);
  int32_t z1 = Mul(x[7] + x[1], -kFix0_899976223);
  int32_t z2 = Mul(x[5] + x[3], -kFix2_562915447);
  int32_t z3 = Mul(x[7] + x[3], -kFix1_961570560) + z5;
  int32_t z4 = Mul(x[5] + x[1], -kFix0_390180644) + z5;
  int32_t o0 = Mul(x[7], kFix0_298631336) + z1 + z3;
  int32_t o1 = Mul(x[5], kFix2_053119869) + z2 + z4;
  int32_t o2 = Mul(x[3], kFix3_072711026) + z2 + z3;
  int32_t o3 = Mul(x[1], kFix1_501321110) + z1 + z4;

  out[0] = t10 + o3;
  out[7] = t10 - o3;
  out[1] = t11 + o2;
  out[6] = t11 - o2;
  out[2] = t12 + o1;
  out[5] = t12 - o1;
  out[3] = t13 + o0;
  out[4] = t13 - o0;
}

// Writes one macroblock: four luminance blocks, then Cb, then Cr, each 64
// samples centred on 0. Each chroma sample's three terms are shared by its
// 2 x 2 pixels.
#if defined(__SSE2__)
void ConvertMacroblock(const int16_t (*blocks)[64], uint8_t* outRow, size_t stride) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i max = _mm_set1_epi16(255);
  const __m128i redMask = _mm_set1_epi16(0xF8);
  const __m128i greenMask = _mm_set1_epi16(0xFC);
  alignas(16) int32_t add[3][16];
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      int32_t cb = blocks[4][i * 8 + j];
      int32_t cr = blocks[5][i * 8 + j];
      add[0][2 * j] = add[0][2 * j + 1] = 128 + Mul(cr, 91881);
      add[1][2 * j] = add[1][2 * j + 1] = 128 - (Mul(cb, 22553) + Mul(cr, 46801));
      add[2][2 * j] = add[2][2 * j + 1] = 128 + Mul(cb, 116129);
    }
    for (int half = 0; half < 2; ++half) {
      const int ly = 2 * i + half;
      const int16_t* yl = blocks[(ly >> 3) * 2] + (ly & 7) * 8;
      const int16_t* yr = blocks[(ly >> 3) * 2 + 1] + (ly & 7) * 8;
      const __m128i left = _mm_load_si128(reinterpret_cast<const __m128i*>(yl));
      const __m128i right = _mm_load_si128(reinterpret_cast<const __m128i*>(yr));
      // Sign-extended luminance of the row's 16 pixels in four registers.
      const __m128i y32[4] = {_mm_srai_epi32(_mm_unpacklo_epi16(left, left), 16),
                              _mm_srai_epi32(_mm_unpackhi_epi16(left, left), 16),
                              _mm_srai_epi32(_mm_unpacklo_epi16(right, right), 16),
                              _mm_srai_epi32(_mm_unpackhi_epi16(right, right), 16)};
      __m128i channel[3][2];
      for (int c = 0; c < 3; ++c) {
        const __m128i* a = reinterpret_cast<const __m128i*>(add[c]);
        // Saturating to 16 bits and then clamping to 0-255 is the same as
        // clamping the 32-bit sum.
        for (int h = 0; h < 2; ++h) {
          __m128i v = _mm_packs_epi32(_mm_add_epi32(y32[2 * h], a[2 * h]),
                                      _mm_add_epi32(y32[2 * h + 1], a[2 * h + 1]));
          channel[c][h] = _mm_min_epi16(_mm_max_epi16(v, zero), max);
        }
      }
      uint16_t* dst = reinterpret_cast<uint16_t*>(outRow + static_cast<size_t>(ly) * stride);
      for (int h = 0; h < 2; ++h) {
        __m128i px =
            _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(channel[0][h], redMask), 8),
                                      _mm_slli_epi16(_mm_and_si128(channel[1][h], greenMask), 3)),
                         _mm_srli_epi16(channel[2][h], 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8 * h), px);
      }
    }
  }
}
#else
// RGB565 fields of a clamped channel, indexed by the unclamped value + 256.
struct ColourTables {
  uint16_t r[768];
  uint16_t g[768];
  uint16_t b[768];
  ColourTables() {
    for (int i = 0; i < 768; ++i) {
      int c = std::clamp(i - 256, 0, 255);
      r[i] = static_cast<uint16_t>((c >> 3) << 11);
      g[i] = static_cast<uint16_t>((c >> 2) << 5);
      b[i] = static_cast<uint16_t>(c >> 3);
    }
  }
};
const ColourTables kColour;

// A damaged payload can push a sum far outside the tables; real pictures stay
// within them, where the clamp changes nothing.
inline unsigned TableIndex(int32_t v) {
  return static_cast<unsigned>(std::clamp(v + 256, 0, 767));
}

void ConvertMacroblock(const int16_t (*blocks)[64], uint8_t* outRow, size_t stride) {
  const int16_t* cbBlock = blocks[4];
  const int16_t* crBlock = blocks[5];
  for (int i = 0; i < 8; ++i) {
    uint16_t* row0 = reinterpret_cast<uint16_t*>(outRow + static_cast<size_t>(2 * i) * stride);
    uint16_t* row1 = reinterpret_cast<uint16_t*>(outRow + static_cast<size_t>(2 * i + 1) * stride);
    const int yOffset = ((2 * i) & 7) * 8;
    const int16_t* yLeft = blocks[(i >> 2) * 2];
    const int16_t* yRight = blocks[(i >> 2) * 2 + 1];
    for (int j = 0; j < 8; ++j) {
      int32_t cb = cbBlock[i * 8 + j];
      int32_t cr = crBlock[i * 8 + j];
      int32_t rAdd = 128 + Mul(cr, 91881);
      int32_t gAdd = 128 - (Mul(cb, 22553) + Mul(cr, 46801));
      int32_t bAdd = 128 + Mul(cb, 116129);
      const int16_t* yb = j < 4 ? yLeft : yRight;
      int x = (2 * j) & 7;
      int32_t ys[4] = {yb[yOffset + x], yb[yOffset + x + 1], yb[yOffset + 8 + x],
                       yb[yOffset + 8 + x + 1]};
      uint16_t px[4];
      for (int k = 0; k < 4; ++k) {
        px[k] = static_cast<uint16_t>(kColour.r[TableIndex(ys[k] + rAdd)] |
                                      kColour.g[TableIndex(ys[k] + gAdd)] |
                                      kColour.b[TableIndex(ys[k] + bAdd)]);
      }
      row0[2 * j] = px[0];
      row0[2 * j + 1] = px[1];
      row1[2 * j] = px[2];
      row1[2 * j + 1] = px[3];
    }
  }
}

#endif

}  // namespace

void JbpInverseTransform(const int16_t* coef, const uint8_t* quant, int16_t* out) {
  int16_t ws[64];
  int32_t x[8];
  int32_t r[8];
  for (int col = 0; col < 8; ++col) {
    bool acZero = true;
    for (int row = 1; row < 8; ++row) acZero &= coef[row * 8 + col] == 0;
    if (acZero) {
      int16_t dc = static_cast<int16_t>(coef[col] * quant[col]);
      for (int row = 0; row < 8; ++row) ws[row * 8 + col] = dc;
      continue;
    }
    for (int row = 0; row < 8; ++row) x[row] = coef[row * 8 + col] * quant[row * 8 + col];
    Butterfly(x, r);
    for (int row = 0; row < 8; ++row) ws[row * 8 + col] = static_cast<int16_t>(r[row]);
  }
  for (int row = 0; row < 8; ++row) {
    const int16_t* in = ws + row * 8;
    int16_t* o = out + row * 8;
    // A row with no AC terms gives its first value everywhere; the butterfly
    // gives the same, since every product of zero is zero.
    if ((in[1] | in[2] | in[3] | in[4] | in[5] | in[6] | in[7]) == 0) {
      int16_t v = static_cast<int16_t>(in[0] >> 3);
      for (int k = 0; k < 8; ++k) o[k] = v;
      continue;
    }
    for (int k = 0; k < 8; ++k) x[k] = in[k];
    Butterfly(x, r);
    for (int k = 0; k < 8; ++k) o[k] = static_cast<int16_t>(r[k] >> 3);
  }
}

bool JbpOpen(JbpDecoder& dec, const uint8_t* payload, size_t size) {
  dec = JbpDecoder{};
  if (payload == nullptr || size < kJbpHeaderSize || std::memcmp(payload, "JBP1", 4) != 0) {
    return false;
  }
  dec.data = payload;
  dec.size = size;
  dec.flags = ReadU32(payload + 8);
  dec.quality = ReadU32(payload + 12);
  dec.width = static_cast<uint32_t>(payload[16] | payload[17] << 8);
  dec.height = static_cast<uint32_t>(payload[18] | payload[19] << 8);
  dec.paddedWidth = (dec.width + 15) & ~15u;
  dec.paddedHeight = (dec.height + 15) & ~15u;
  dec.stride = static_cast<size_t>(dec.paddedWidth) * 2;
  dec.dcLength = ReadU32(payload + 28);
  dec.acLength = ReadU32(payload + 32);
  return true;
}

bool JbpDecode(const JbpDecoder& dec, uint16_t* out, size_t stride) {
  if (dec.data == nullptr || out == nullptr || stride < dec.stride || stride % 2 != 0) {
    return false;
  }
  const uint8_t* const data = dec.data;
  const size_t size = dec.size;
  auto byteAt = [&](size_t pos) -> uint8_t { return pos < size ? data[pos] : 0; };

  // Symbol counts. Anything past the end of the payload reads as zero.
  uint32_t dcCounts[kJbpDcSymbols];
  size_t pos = kJbpHeaderSize;
  for (int i = 0; i < kJbpDcSymbols; ++i, pos += 4) {
    dcCounts[i] = static_cast<uint32_t>(byteAt(pos)) | static_cast<uint32_t>(byteAt(pos + 1)) << 8 |
                  static_cast<uint32_t>(byteAt(pos + 2)) << 16 |
                  static_cast<uint32_t>(byteAt(pos + 3)) << 24;
  }
  uint8_t acBytes[kJbpAcSymbols * 4] = {};
  const size_t packedStart = pos;
  for (size_t o = 0; o < sizeof(acBytes) && pos < size;) {
    uint8_t b = data[pos++];
    if (b != 0) {
      acBytes[o++] = b;
    } else {
      // A zero byte and a count c stand for 1 + c zeros (already zero here).
      o += 1 + static_cast<size_t>(byteAt(pos++));
    }
  }
  pos = packedStart + ((pos - packedStart + 3) & ~size_t{3});
  uint32_t acCounts[kJbpAcSymbols];
  for (int i = 0; i < kJbpAcSymbols; ++i) acCounts[i] = ReadU32(acBytes + 4 * i);

  uint8_t quant[2][64];
  if (dec.flags & kJbpFlagQuantTables) {
    for (int t = 0; t < 2; ++t) {
      for (int i = 0; i < 64; ++i) quant[t][i] = byteAt(pos++);
    }
  } else {
    std::memset(quant, 1, sizeof(quant));
  }

  // Stream bounds, cut to the payload.
  const size_t dcStart = std::min(pos, size);
  const size_t dcEnd = std::min<uint64_t>(dcStart + uint64_t{dec.dcLength}, size);
  const size_t acEnd = std::min<uint64_t>(dcEnd + uint64_t{dec.acLength}, size);
  BitReader dcBits(data + dcStart, data + dcEnd);
  BitReader acBits(data + dcEnd, data + acEnd);

  // The tables live on the heap: together they are larger than a stack frame
  // should be.
  struct Tables {
    HuffDecoder dc;
    HuffDecoder ac;
    AcEntry acFast[1u << kLookBits];
  };
  std::unique_ptr<Tables> tables(new (std::nothrow) Tables);
  if (!tables) return false;
  HuffDecoder& dcHuff = tables->dc;
  HuffDecoder& acHuff = tables->ac;
  const AcEntry* acFast = tables->acFast;
  dcHuff.Build(dcCounts, kJbpDcSymbols);
  acHuff.Build(acCounts, kJbpAcSymbols);
  BuildAcTable(acHuff, tables->acFast);

  alignas(16) int16_t coef[64];
  alignas(16) int16_t blocks[6][64];
  int32_t dc = 0;
  const uint32_t mbCols = dec.paddedWidth / 16;
  const uint32_t mbRows = dec.paddedHeight / 16;
  uint8_t* const base = reinterpret_cast<uint8_t*>(out);
  for (uint32_t my = 0; my < mbRows; ++my) {
    for (uint32_t mx = 0; mx < mbCols; ++mx) {
      for (int b = 0; b < 6; ++b) {
        dcBits.Refill();
        int cat = dcHuff.Decode(dcBits);
        dc = static_cast<int16_t>(dc + ReadValue(dcBits, static_cast<unsigned>(cat)));

        std::memset(coef, 0, sizeof(coef));
        coef[0] = static_cast<int16_t>(dc);
        int anyAc = 0;
        int k = 0;
        while (k <= 62) {
          if (acBits.count < 32) acBits.Refill();
          int advance;
          int v;
          const AcEntry& e = acFast[acBits.Peek(kLookBits)];
          if (e.length != 0) {
            acBits.Skip(e.length);
            advance = e.advance;
            v = e.value;
          } else {
            int sym = acHuff.Decode(acBits);
            advance = sym == 0 ? 0 : AcAdvance(sym);
            v = sym == 0 ? 0 : ReadValue(acBits, AcSize(sym));
          }
          if (advance == 0) break;
          k += advance;
          if (k <= 63) {
            coef[kJbpZigzag[k]] = static_cast<int16_t>(v);
            anyAc |= v;
          }
        }
        const uint8_t* q = quant[b < 4 ? 0 : 1];
        if (anyAc == 0) {
          // Only the DC term: both passes reduce to copying it, then >> 3.
          int16_t v = static_cast<int16_t>(static_cast<int16_t>(coef[0] * q[0]) >> 3);
          for (int i = 0; i < 64; ++i) blocks[b][i] = v;
        } else {
          JbpInverseTransform(coef, q, blocks[b]);
        }
      }
      ConvertMacroblock(blocks, base + static_cast<size_t>(my) * 16 * stride + mx * 32, stride);
    }
  }
  return true;
}

std::unique_ptr<uint16_t[]> JbpDecode(const JbpDecoder& dec) {
  if (dec.data == nullptr) return nullptr;
  const size_t count = static_cast<size_t>(dec.paddedWidth) * dec.paddedHeight;
  std::unique_ptr<uint16_t[]> out(new (std::nothrow) uint16_t[count == 0 ? 1 : count]);
  if (!out) return nullptr;
  if (!JbpDecode(dec, out.get(), dec.stride == 0 ? 2 : dec.stride)) return nullptr;
  return out;
}
