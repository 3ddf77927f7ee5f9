#include "common/jbp_encoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/jbp_decoder.h"

// jpeglib.h needs FILE declared first.
#include <jpeglib.h>

int JbpCategory(int v) {
  const unsigned a = static_cast<unsigned>(v < 0 ? -v : v);
  const int s = a == 0 ? 0 : 32 - __builtin_clz(a);
  return s > 15 ? 15 : s;
}

namespace {

// The s low bits that carry v: v itself when positive, v - 1 (two's
// complement) otherwise.
uint16_t ValueBits(int v, int s) {
  int bits = v > 0 ? v : v - 1;
  return static_cast<uint16_t>(static_cast<unsigned>(bits) & ((1u << s) - 1));
}

// The n low bits of v in reverse order.
uint32_t Reverse(uint32_t v, int n) {
  v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
  v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
  v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
  v = __builtin_bswap32(v);
  return n == 0 ? 0 : v >> (32 - n);
}

// A leaf's code: the path from the root, 0 for the 0-child, packed with its
// first step in bit 0 when it fits 32 bits.
struct Code {
  uint32_t bits = 0;
  int length = 0;
  std::vector<uint8_t> path;  // every step, for codes longer than 32
};

// Writes bits in the payload's order: the first bit goes to bit 0 of the
// first 32-bit little-endian word, which is bit 0 of its first byte. The
// caller sizes the output exactly (see StreamBytes).
class BitWriter {
 public:
  explicit BitWriter(uint8_t* out) : out_(out) {}
  // n <= 32 bits, the first in bit 0.
  void Put(uint64_t bits, int n) {
    acc_ |= bits << count_;
    count_ += n;
    if (count_ >= 32) {
      PutWord(static_cast<uint32_t>(acc_));
      acc_ >>= 32;
      count_ -= 32;
    }
  }
  // n <= 16 bits of value, most significant first.
  void PutValue(unsigned value, int n) { Put(Reverse(value, n), n); }
  // A code and the n <= 16 value bits after it.
  void PutCodeAndValue(const Code& code, unsigned value, int n) {
    if (code.length + n <= 32) {
      Put(code.bits | (uint64_t{Reverse(value, n)} << code.length), code.length + n);
      return;
    }
    PutCode(code);
    PutValue(value, n);
  }
  void PutCode(const Code& code) {
    if (code.length <= 32) {
      Put(code.bits, code.length);
      return;
    }
    for (uint8_t b : code.path) Put(b, 1);
  }
  // Completes the last 32-bit word with zero bits; returns the end.
  uint8_t* Finish() {
    if (count_ > 0) PutWord(static_cast<uint32_t>(acc_));
    count_ = 0;
    acc_ = 0;
    return out_;
  }

 private:
  void PutWord(uint32_t word) {
    out_[0] = static_cast<uint8_t>(word);
    out_[1] = static_cast<uint8_t>(word >> 8);
    out_[2] = static_cast<uint8_t>(word >> 16);
    out_[3] = static_cast<uint8_t>(word >> 24);
    out_ += 4;
  }

  uint8_t* out_;
  uint64_t acc_ = 0;
  int count_ = 0;
};

// The bytes of a stream of the given bits: whole 32-bit words.
size_t StreamBytes(uint64_t bits) {
  return static_cast<size_t>((bits + 31) / 32 * 4);
}

// Code of every leaf.
std::vector<Code> TreeCodes(const uint32_t* counts, int n) {
  JbpTree tree;
  JbpBuildTree(counts, n, &tree);
  std::vector<Code> codes(static_cast<size_t>(n));
  if (tree.root < 0) return codes;
  std::vector<std::pair<int, std::vector<uint8_t>>> stack;
  stack.push_back({tree.root, {}});
  while (!stack.empty()) {
    auto [node, path] = std::move(stack.back());
    stack.pop_back();
    if (node < n) {
      Code& c = codes[static_cast<size_t>(node)];
      c.length = static_cast<int>(path.size());
      for (int i = 0; i < c.length && i < 32; ++i) c.bits |= uint32_t{path[i]} << i;
      if (c.length > 32) c.path = std::move(path);
      continue;
    }
    for (int bit = 0; bit < 2; ++bit) {
      std::vector<uint8_t> p = path;
      p.push_back(static_cast<uint8_t>(bit));
      stack.push_back({tree.child[bit][node - n], std::move(p)});
    }
  }
  return codes;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// 1024 count bytes, zero runs of 1 to 256 written as 0 then run - 1.
void PutPackedCounts(std::vector<uint8_t>& out, const uint32_t* counts) {
  uint8_t raw[kJbpAcSymbols * 4];
  for (int i = 0; i < kJbpAcSymbols; ++i) {
    for (int b = 0; b < 4; ++b) raw[4 * i + b] = static_cast<uint8_t>(counts[i] >> (8 * b));
  }
  const size_t start = out.size();
  for (size_t i = 0; i < sizeof(raw);) {
    if (raw[i] != 0) {
      out.push_back(raw[i++]);
      continue;
    }
    size_t run = 1;
    while (run < 256 && i + run < sizeof(raw) && raw[i + run] == 0) ++run;
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(run - 1));
    i += run;
  }
  while ((out.size() - start) % 4 != 0) out.push_back(0);
}

struct JpegError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
void OnJpegMessage(j_common_ptr) {}

// Encodes to a baseline JPEG in memory (libjpeg's malloc'd block, which the
// caller frees). No C++ object with a destructor lives in this frame, so the
// error jump skips nothing.
bool CompressJpeg(const PictureView& pic, int quality, unsigned char** jpeg, unsigned long* size) {
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnJpegError;
  err.pub.output_message = OnJpegMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, jpeg, size);
  cinfo.image_width = pic.width;
  cinfo.image_height = pic.height;
  cinfo.input_components = pic.bitsPerPixel == 32 ? 4 : 3;
  cinfo.in_color_space = pic.bitsPerPixel == 32 ? JCS_EXT_BGRX : JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, JCS_YCbCr);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.comp_info[0].h_samp_factor = 2;
  cinfo.comp_info[0].v_samp_factor = 2;
  for (int c = 1; c < 3; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  cinfo.dct_method = JDCT_ISLOW;
  cinfo.optimize_coding = FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  const size_t rowBytes = static_cast<size_t>(pic.width) * (pic.bitsPerPixel == 32 ? 4 : 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pic.pixels + cinfo.next_scanline * rowBytes);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// Reads the quantisation tables and every block's coefficients back from the
// stream into out (already sized for the picture's macroblocks).
bool ReadCoefficients(const unsigned char* jpeg, unsigned long size, JbpCoefficients* out) {
  jpeg_decompress_struct dinfo;
  JpegError err;
  dinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnJpegError;
  err.pub.output_message = OnJpegMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&dinfo);
    return false;
  }
  jpeg_create_decompress(&dinfo);
  jpeg_mem_src(&dinfo, jpeg, size);
  jpeg_read_header(&dinfo, TRUE);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&dinfo);
  const jpeg_component_info* comp = dinfo.comp_info;
  bool layoutOk = dinfo.num_components == 3 && comp[0].h_samp_factor == 2 &&
                  comp[0].v_samp_factor == 2 && comp[1].h_samp_factor == 1 &&
                  comp[1].v_samp_factor == 1 && comp[2].h_samp_factor == 1 &&
                  comp[2].v_samp_factor == 1 && arrays != nullptr;
  if (!layoutOk) {
    jpeg_destroy_decompress(&dinfo);
    return false;
  }
  for (int t = 0; t < 2; ++t) {
    const JQUANT_TBL* table = dinfo.quant_tbl_ptrs[comp[t].quant_tbl_no];
    if (table == nullptr) {
      jpeg_destroy_decompress(&dinfo);
      return false;
    }
    for (int i = 0; i < 64; ++i) out->quant[t][i] = static_cast<uint8_t>(table->quantval[i]);
  }
  // The coefficient arrays are padded to whole 16 x 16 macroblocks; the
  // padding blocks are the ones the encoder coded.
  const uint32_t mbCols = (out->width + 15) / 16;
  const uint32_t mbRows = (out->height + 15) / 16;
  int16_t* blocks = out->blocks.data();
  for (int c = 0; c < 3; ++c) {
    const uint32_t rows = c == 0 ? mbRows * 2 : mbRows;
    const uint32_t cols = c == 0 ? mbCols * 2 : mbCols;
    for (uint32_t r = 0; r < rows; ++r) {
      JBLOCKARRAY row = dinfo.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&dinfo),
                                                      arrays[c], r, 1, FALSE);
      for (uint32_t col = 0; col < cols; ++col) {
        size_t mb = c == 0 ? (r / 2) * mbCols + col / 2 : r * mbCols + col;
        size_t sub = c == 0 ? (r & 1) * 2 + (col & 1) : static_cast<size_t>(3 + c);
        int16_t* dst = blocks + (mb * 6 + sub) * 64;
        for (int i = 0; i < 64; ++i) dst[i] = static_cast<int16_t>(row[0][col][i]);
      }
    }
  }
  jpeg_finish_decompress(&dinfo);
  jpeg_destroy_decompress(&dinfo);
  return true;
}

}  // namespace

namespace {

// For each byte of a block's nonzero mask in natural order, the bits it sets
// in the mask in zigzag order.
struct ZigzagBits {
  uint64_t table[8][256];
  ZigzagBits() {
    uint8_t zigzagOf[64];
    for (int k = 0; k < 64; ++k) zigzagOf[kJbpZigzag[k]] = static_cast<uint8_t>(k);
    for (int part = 0; part < 8; ++part) {
      for (int byte = 0; byte < 256; ++byte) {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
          if (byte >> i & 1) bits |= uint64_t{1} << zigzagOf[part * 8 + i];
        }
        table[part][byte] = bits;
      }
    }
  }
};

uint64_t ZigzagNonzero(const int16_t* block) {
  static const ZigzagBits zigzag;
  uint64_t bits = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (int part = 0; part < 8; part += 2) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + part * 8));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + part * 8 + 8));
    const __m128i zeros = _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
    const unsigned nonzero = ~static_cast<unsigned>(_mm_movemask_epi8(zeros)) & 0xFFFFu;
    bits |= zigzag.table[part][nonzero & 0xFF] | zigzag.table[part + 1][nonzero >> 8];
  }
#else
  for (int part = 0; part < 8; ++part) {
    unsigned byte = 0;
    for (int i = 0; i < 8; ++i) byte |= unsigned{block[part * 8 + i] != 0} << i;
    bits |= zigzag.table[part][byte];
  }
#endif
  return bits;
}

}  // namespace

namespace {

// The AC tokens of one block, each handed to put.
template <class Put>
void AcTokens(const int16_t* block, Put&& put) {
  // The nonzero positions in zigzag order as bits, then one step per value.
  uint64_t nonzero = ZigzagNonzero(block) & ~uint64_t{1};
  int last = 0;
  while (nonzero != 0) {
    const int k = __builtin_ctzll(nonzero);
    nonzero &= nonzero - 1;
    int run = k - last - 1;
    last = k;
    const int v = block[kJbpZigzag[k]];
    const int s = JbpCategory(v);
    while (run > 30) {
      put(JbpAcToken{255, 0, 0});
      run -= 30;
    }
    if (run >= 15) {
      put(JbpAcToken{static_cast<uint8_t>(240 + (run - 15)), 0, 0});
      run = 0;
    }
    put(JbpAcToken{static_cast<uint8_t>(run << 4 | s), static_cast<uint8_t>(s), ValueBits(v, s)});
  }
  if (last < 63) put(JbpAcToken{0, 0, 0});
}

// At most 63 values, four run tokens (the 62 zeros between them) and an end.
constexpr size_t kMaxAcTokensPerBlock = 68;

}  // namespace

void JbpAcTokens(const int16_t* block, std::vector<JbpAcToken>* out) {
  AcTokens(block, [out](const JbpAcToken& t) { out->push_back(t); });
}

std::vector<uint8_t> JbpEncodeCoefficients(const JbpCoefficients& c) {
  const uint64_t mbCount = uint64_t{(c.width + 15) / 16} * ((c.height + 15) / 16);
  if (c.width > 0xFFFF || c.height > 0xFFFF || c.blocks.size() != mbCount * 6 * 64) return {};
  const size_t blockCount = static_cast<size_t>(mbCount) * 6;

  // Pass 1: symbols and their counts.
  uint32_t dcCounts[kJbpDcSymbols] = {};
  uint32_t acCounts[kJbpAcSymbols] = {};
  struct DcToken {
    uint8_t category;
    uint16_t bits;
  };
  std::vector<DcToken> dcTokens(blockCount);
  std::unique_ptr<JbpAcToken[]> acTokens(new JbpAcToken[blockCount * kMaxAcTokensPerBlock]);
  size_t acCount = 0;
  uint64_t dcValueBits = 0;
  uint64_t acValueBits = 0;
  int16_t previous = 0;
  for (size_t b = 0; b < blockCount; ++b) {
    const int16_t* block = c.blocks.data() + b * 64;
    // The reader keeps the running DC in 16 bits, so a wrapped difference
    // brings it back to the same value.
    int d = static_cast<int16_t>(block[0] - previous);
    previous = block[0];
    int s = JbpCategory(d);
    dcTokens[b] = {static_cast<uint8_t>(s), ValueBits(d, s)};
    ++dcCounts[s];
    dcValueBits += static_cast<unsigned>(s);
    AcTokens(block, [&](const JbpAcToken& t) {
      acTokens[acCount++] = t;
      ++acCounts[t.symbol];
      acValueBits += t.bitCount;
    });
  }

  // Pass 2: the streams, written straight into the payload, whose size the
  // counts and code lengths give in advance.
  const auto dcCodes = TreeCodes(dcCounts, kJbpDcSymbols);
  const auto acCodes = TreeCodes(acCounts, kJbpAcSymbols);
  uint64_t dcBits = dcValueBits;
  uint64_t acBits = acValueBits;
  for (int i = 0; i < kJbpDcSymbols; ++i) dcBits += uint64_t{dcCounts[i]} * dcCodes[i].length;
  for (int i = 0; i < kJbpAcSymbols; ++i) acBits += uint64_t{acCounts[i]} * acCodes[i].length;
  const size_t dcBytes = StreamBytes(dcBits);
  const size_t acBytes = StreamBytes(acBits);

  std::vector<uint8_t> out;
  out.reserve(kJbpHeaderSize + 64 + 1100 + 128 + dcBytes + acBytes);
  out.insert(out.end(), {'J', 'B', 'P', '1'});
  PutU32(out, kJbpHeaderSize);
  PutU32(out, kJbpFlagsWritten);
  PutU32(out, static_cast<uint32_t>(c.quality));
  out.push_back(static_cast<uint8_t>(c.width));
  out.push_back(static_cast<uint8_t>(c.width >> 8));
  out.push_back(static_cast<uint8_t>(c.height));
  out.push_back(static_cast<uint8_t>(c.height >> 8));
  PutU32(out, 24);
  PutU32(out, 0);
  PutU32(out, static_cast<uint32_t>(dcBytes));
  PutU32(out, static_cast<uint32_t>(acBytes));
  PutU32(out, 0);
  PutU32(out, 0);
  for (uint32_t n : dcCounts) PutU32(out, n);
  PutPackedCounts(out, acCounts);
  out.insert(out.end(), c.quant[0], c.quant[0] + 64);
  out.insert(out.end(), c.quant[1], c.quant[1] + 64);
  const size_t dcAt = out.size();
  out.resize(dcAt + dcBytes + acBytes);
  BitWriter dcWriter(out.data() + dcAt);
  for (const DcToken& t : dcTokens) {
    dcWriter.PutCodeAndValue(dcCodes[t.category], t.bits, t.category);
  }
  BitWriter acWriter(dcWriter.Finish());
  for (const JbpAcToken& t : std::span(acTokens.get(), acCount)) {
    acWriter.PutCodeAndValue(acCodes[t.symbol], t.bits, t.bitCount);
  }
  acWriter.Finish();
  return out;
}

bool JbpJpegCoefficients(const PictureView& pic, int quality, JbpCoefficients* out) {
  if (pic.pixels == nullptr || pic.width == 0 || pic.height == 0 || pic.width > 0xFFFF ||
      pic.height > 0xFFFF || (pic.bitsPerPixel != 24 && pic.bitsPerPixel != 32)) {
    return false;
  }
  out->width = pic.width;
  out->height = pic.height;
  out->quality = quality;
  const size_t mbCount = size_t{(pic.width + 15) / 16} * ((pic.height + 15) / 16);
  // Every block is read back below, so a reused vector keeps its old values
  // until then rather than being cleared.
  out->blocks.resize(mbCount * 6 * 64);
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  bool ok = CompressJpeg(pic, quality, &jpeg, &size) && ReadCoefficients(jpeg, size, out);
  std::free(jpeg);
  return ok;
}

std::vector<uint8_t> MakeJbp1(const PictureView& pic, int quality) {
  // Kept per thread: pictures come one after another, and the blocks are
  // megabytes.
  static thread_local JbpCoefficients coefficients;
  if (!JbpJpegCoefficients(pic, quality, &coefficients)) return {};
  return JbpEncodeCoefficients(coefficients);
}
