/*
 * Converts whole strings between CP932 and UTF-8 through iconv, and maps single Shift-JIS
 * characters to code points through a table built from iconv on first use. Convert makes one iconv
 * pass into a fixed buffer and fails unless all input was consumed. The table holds 65536
 * double-byte slots indexed by lead and trail, then 256 single-byte slots; 0 marks no code point.
 */
#include "common/sjis_convert.h"

#include <iconv.h>

#include <memory>
#include <vector>

#include "common/sjis_string.h"

namespace {

bool Convert(const char* to, const char* from, const std::string& in, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // One pass only: if the output does not fit, iconv stops short and the srcLeft test below
  // returns false.
  std::vector<char> buf(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = buf.data();
  size_t dstLeft = buf.size();
  const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || srcLeft != 0) return false;
  out->assign(buf.data(), buf.size() - dstLeft);
  return true;
}

// Every double-byte code point of the code page, indexed by (lead << 8) | trail,
// and the 256 single bytes; built once with iconv.
struct SjisTable {
  // make_unique value-initializes, so slots never filled stay 0.
  std::unique_ptr<char32_t[]> map = std::make_unique<char32_t[]>(65536 + 256);
  SjisTable() {
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    auto one = [&](const char* bytes, size_t n) -> char32_t {
      char in[2] = {bytes[0], n > 1 ? bytes[1] : '\0'};
      char outBuf[8];
      char* src = in;
      size_t srcLeft = n;
      char* dst = outBuf;
      size_t dstLeft = sizeof outBuf;
      // Resets the conversion state so each character converts on its own.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // Only exactly one UTF-32 unit (four of the eight bytes written) counts; anything else gives
      // 0.
      if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0 ||
          dstLeft != 4)
        return 0;
      return static_cast<char32_t>(static_cast<uint8_t>(outBuf[0]) |
                                   (static_cast<uint8_t>(outBuf[1]) << 8) |
                                   (static_cast<uint8_t>(outBuf[2]) << 16) |
                                   (static_cast<uint8_t>(outBuf[3]) << 24));
    };
    for (int b = 1; b < 256; ++b) {
      if (IsLeadByte(static_cast<unsigned char>(b))) continue;
      const char c = static_cast<char>(b);
      map[65536 + b] = one(&c, 1);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        map[(lead << 8) | trail] = one(bytes, 2);
      }
    }
    iconv_close(cd);
  }
};

}  // namespace

bool Utf8ToSjis(const std::string& utf8, std::string* sjis) {
  return Convert("CP932", "UTF-8", utf8, sjis);
}

bool SjisToUtf8(const std::string& sjis, std::string* utf8) {
  return Convert("UTF-8", "CP932", sjis, utf8);
}

char32_t SjisCharToUnicode(uint16_t character) {
  static const SjisTable table;
  // The lead byte is the low byte: 0x9F88 for the bytes 0x88 0x9F gives lead 0x88, trail 0x9F and
  // slot 0x889F.
  const unsigned lead = character & 0xFF;
  const unsigned trail = character >> 8;
  if (IsLeadByte(static_cast<unsigned char>(lead))) {
    return trail == 0 ? 0 : table.map[(lead << 8) | trail];
  }
  // A single byte needs a zero high byte; NUL has no code point here.
  if (trail != 0 || lead == 0) return 0;
  return table.map[65536 + lead];
}
