#include "tools/samplegame/ring_lz77_encoder.h"

#include <algorithm>

namespace {

constexpr size_t kMaxDistance = 65535;
constexpr size_t kMaxLength = 65535 + 2;  // the long token's 16-bit length + 2
constexpr int kHashBits = 15;
constexpr int kMaxChain = 48;

uint32_t Hash3(const uint8_t* p) {
  return ((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & ((1u << kHashBits) - 1);
}

// Token forms, cheapest first:
//   0x80-0xBF: length 2-3 (one bit: bit 6 set would make the token 0xC0-0xFF),
//              distance 1-31 in the token, or 1-255 in a second byte
//   0xC0-0xFF: length 4-19, distance 1-1023 (two bits in the token, one byte)
//   0x00-0x7E: length 4-130, 16-bit distance
//   0x7F:      16-bit length - 2, 16-bit distance
size_t TokenCost(size_t len, size_t dist) {
  if (len <= 3 && dist < 32) return 1;
  if (len <= 3 && dist < 256) return 2;
  if (len >= 4 && len <= 19 && dist < 1024) return 2;
  if (len >= 4 && len <= 130) return 3;
  if (len >= 4) return 5;
  return 99;  // length 2-3 beyond distance 255 has no form
}

void PutToken(std::vector<uint8_t>* out, size_t len, size_t dist) {
  if (len <= 3 && dist < 32) {
    out->push_back(static_cast<uint8_t>(0x80 | ((len - 2) << 5) | dist));
  } else if (len <= 3 && dist < 256) {
    out->push_back(static_cast<uint8_t>(0x80 | ((len - 2) << 5)));
    out->push_back(static_cast<uint8_t>(dist));
  } else if (len <= 19 && dist < 1024) {
    out->push_back(static_cast<uint8_t>(0xC0 | ((len - 4) << 2) | (dist >> 8)));
    out->push_back(static_cast<uint8_t>(dist & 0xFF));
  } else if (len <= 130) {
    out->push_back(static_cast<uint8_t>(len - 4));
    out->push_back(static_cast<uint8_t>(dist & 0xFF));
    out->push_back(static_cast<uint8_t>(dist >> 8));
  } else {
    out->push_back(0x7F);
    out->push_back(static_cast<uint8_t>((len - 2) & 0xFF));
    out->push_back(static_cast<uint8_t>((len - 2) >> 8));
    out->push_back(static_cast<uint8_t>(dist & 0xFF));
    out->push_back(static_cast<uint8_t>(dist >> 8));
  }
}

}  // namespace

std::vector<uint8_t> RingLz77Encode(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  out.reserve(size / 2 + 16);
  std::vector<int32_t> head(size_t{1} << kHashBits, -1);
  std::vector<int32_t> prev(size, -1);
  size_t flagPos = 0;
  int flagBit = 8;
  auto flag = [&](bool literal) {
    if (flagBit == 8) {
      flagPos = out.size();
      out.push_back(0);
      flagBit = 0;
    }
    if (literal) out[flagPos] |= static_cast<uint8_t>(1u << flagBit);
    ++flagBit;
  };
  auto insert = [&](size_t p) {
    if (p + 3 > size) return;
    uint32_t h = Hash3(data + p);
    prev[p] = head[h];
    head[h] = static_cast<int32_t>(p);
  };

  size_t pos = 0;
  while (pos < size) {
    size_t bestLen = 0, bestDist = 0;
    const size_t maxLen = std::min(kMaxLength, size - pos);
    // Short copies at small distances, which the hash of three bytes misses.
    for (size_t d = 1; d <= std::min<size_t>(pos, 31); ++d) {
      size_t l = 0;
      while (l < std::min<size_t>(maxLen, 5) && data[pos + l] == data[pos - d + l]) ++l;
      if (l >= 2 && l > bestLen) {
        bestLen = l;
        bestDist = d;
      }
    }
    if (pos + 3 <= size) {
      int chain = 0;
      for (int32_t c = head[Hash3(data + pos)]; c >= 0 && chain < kMaxChain; c = prev[c], ++chain) {
        size_t d = pos - static_cast<size_t>(c);
        if (d > kMaxDistance) break;
        size_t l = 0;
        while (l < maxLen && data[c + l] == data[pos + l]) ++l;
        if (l > bestLen || (l == bestLen && TokenCost(l, d) < TokenCost(bestLen, bestDist))) {
          bestLen = l;
          bestDist = d;
        }
      }
    }
    // Length 3 has a form only near by; otherwise shorten or give up.
    if (bestLen == 3 && bestDist >= 256) bestLen = 0;
    if (bestLen >= 2 && TokenCost(bestLen, bestDist) < bestLen + 1) {
      flag(false);
      PutToken(&out, bestLen, bestDist);
      for (size_t i = 0; i < bestLen; ++i) insert(pos + i);
      pos += bestLen;
    } else {
      flag(true);
      out.push_back(data[pos]);
      insert(pos);
      ++pos;
    }
  }
  return out;
}
