// LZSS with a 2048-byte ring (first write position 2031, positions 0-2030
// starting as zeros) and matches of 2 to 17 bytes; flag bits least
// significant first, 1 = literal. A match is two bytes: the low eight bits of
// an absolute ring position, then the position's bits 8-11 in the high nibble
// and the length minus 2 in the low nibble.
#pragma once

#include <cstddef>
#include <cstdint>

// How a decode ended. A stream written by LzssEncode for n bytes, decoded into
// exactly n bytes, gives written == n and neither flag.
struct LzssDecodeResult {
  size_t written = 0;
  // A token would have written past the end of the destination (what fitted
  // was written).
  bool overrun = false;
  // The input ended after the first byte of a match.
  bool truncated = false;
};

LzssDecodeResult LzssDecodeChecked(uint8_t* dst, size_t dstSize, const uint8_t* src,
                                   size_t srcSize);

// Decodes src into dst, stopping at the end of the input or when dstSize bytes
// are written. Returns the number of bytes written.
size_t LzssDecode(uint8_t* dst, size_t dstSize, const uint8_t* src, size_t srcSize);

// Worst case of LzssEncode's output for n input bytes.
constexpr size_t LzssEncodeBound(size_t n) {
  return n + (n + 7) / 8 + 1;
}

// Encodes src into dst (which holds at least LzssEncodeBound(srcSize) bytes).
// The output depends only on the input. Returns the bytes written, 0 for an
// empty input.
size_t LzssEncode(uint8_t* dst, const uint8_t* src, size_t srcSize);

// The largest unpacked size an LZSS stream of n bytes can describe: a group of
// one flag byte and eight 2-byte matches (17 bytes) yields at most 8 x 17.
constexpr uint64_t LzssMaxUnpacked(uint64_t n) {
  return n * 8;
}
