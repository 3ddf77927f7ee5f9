// Little-endian numbers read from bytes in memory. The caller has made sure
// the bytes are there.
#pragma once

#include <cstdint>

inline uint16_t ReadU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline int16_t ReadS16(const uint8_t* p) {
  return static_cast<int16_t>(ReadU16(p));
}
inline uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
