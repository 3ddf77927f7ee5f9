// LZSS with a 2048-byte ring (first write position 2031, positions 0-2030
// starting as zeros) and matches of 2 to 17 bytes; flag bits least
// significant first, 1 = literal.
#pragma once

#include <cstddef>
#include <cstdint>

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
