// Reader of the compact JPEG payload ("JBP1"): the quantised coefficients of a
// baseline 4:2:0 JPEG, re-coded with two Huffman codes rebuilt from stored
// symbol counts, decoded straight to RGB565.
//
// Layout: a 44-byte header, 16 DC counts, 256 AC counts packed with zero-run
// bytes (padded to 4), optionally the luminance and chrominance quantisation
// tables (64 bytes each, natural order), the DC bit stream, the AC bit stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

constexpr size_t kJbpHeaderSize = 44;
constexpr uint32_t kJbpFlagQuantTables = 0x08000000;
constexpr uint32_t kJbpFlagsWritten = 0x08000001;
constexpr int kJbpDcSymbols = 16;
constexpr int kJbpAcSymbols = 256;
// A count at or above this is taken as absent: the symbol gets no code.
constexpr uint32_t kJbpAbsentCount = 2099999999u;

// Zigzag position -> natural (row-major) index within an 8 x 8 block.
extern const uint8_t kJbpZigzag[64];

// A Huffman tree built from symbol counts. Leaves are the symbols 0..n-1;
// internal node n + i has children child[0][i] (the 0 bit) and child[1][i].
struct JbpTree {
  int leafCount = 0;
  int root = -1;  // -1 when fewer than two nodes were ever in the pool
  int16_t child[2][kJbpAcSymbols - 1] = {};
};

// Builds the tree: repeatedly joins the node of smallest count (lowest number on
// ties, as the 0-child) with the next smallest (the 1-child) under a new node
// numbered n, n + 1, ...; the last node made is the root.
void JbpBuildTree(const uint32_t* counts, int n, JbpTree* tree);

struct JbpDecoder {
  const uint8_t* data = nullptr;
  size_t size = 0;
  uint32_t flags = 0;
  uint32_t quality = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t paddedWidth = 0;   // width rounded up to 16
  uint32_t paddedHeight = 0;  // height rounded up to 16
  size_t stride = 0;          // bytes per output row: paddedWidth x 2
  uint32_t dcLength = 0;
  uint32_t acLength = 0;
};

// Reads the header. False when the payload is shorter than the header or does
// not start with "JBP1". The payload must stay alive until decoding is done.
bool JbpOpen(JbpDecoder& dec, const uint8_t* payload, size_t size);

// Decodes paddedWidth x paddedHeight RGB565 pixels into out, whose rows are
// stride bytes apart (stride even and at least dec.stride). A damaged payload
// gives a wrong picture; nothing is read past the payload nor written outside
// paddedHeight rows of paddedWidth pixels. False only for a bad stride.
bool JbpDecode(const JbpDecoder& dec, uint16_t* out, size_t stride);

// As above into a new buffer of paddedWidth x paddedHeight values at
// dec.stride; nullptr when it cannot be allocated.
std::unique_ptr<uint16_t[]> JbpDecode(const JbpDecoder& dec);

// The block transform the decoder uses: dequantises coef (natural order) with
// quant and writes 64 samples centred on 0, row-major. Exposed for tests.
void JbpInverseTransform(const int16_t* coef, const uint8_t* quant, int16_t* out);
