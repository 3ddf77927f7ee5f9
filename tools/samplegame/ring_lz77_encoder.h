// Encoder of the PC game's byte-oriented LZ77 scheme (first picture variant,
// wrapped sound effects). A flag byte carries eight flags, lowest bit first:
// 1 a literal, 0 a copy token. Copies reach back at most 65 535 bytes through
// the reader's 65 536-byte ring, so distances never touch bytes not yet made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<uint8_t> RingLz77Encode(const uint8_t* data, size_t size);
