/*
 * Converts Shift-JIS to UTF-16 into one file-level buffer, and keeps one file-level text string;
 * each call overwrites its buffer, so a returned pointer lasts only until the next ToWideShared
 * call.
 */
#include "common/shared_text.h"

#include <iconv.h>

#include <string>
#include <vector>

#include "common/sjis_string.h"

namespace {
std::u16string g_wide;
std::string g_shared;
}  // namespace

const char16_t* ToWideShared(const char* sjis) {
  g_wide.clear();
  iconv_t cd = iconv_open("UTF-16LE", "CP932");
  if (cd != reinterpret_cast<iconv_t>(-1)) {
    std::string in(sjis);
    // Two output bytes per input byte, plus slack.
    std::vector<char> out(in.size() * 2 + 4);
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
      // On success all input is consumed, so the loop ends; on failure the byte at src is skipped
      // below.
      if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
      // Skip a byte that does not convert and mark it.
      ++src;
      --srcLeft;
      if (dstLeft >= 2) {
        *dst++ = '?';
        *dst++ = 0;
        dstLeft -= 2;
      }
    }
    iconv_close(cd);
    // Bytes written halved give the unit count; each unit is rebuilt low byte first.
    size_t units = static_cast<size_t>(dst - out.data()) / 2;
    for (size_t i = 0; i < units; ++i) {
      g_wide += static_cast<char16_t>(static_cast<unsigned char>(out[2 * i]) |
                                      (static_cast<unsigned char>(out[2 * i + 1]) << 8));
    }
  }
  return g_wide.c_str();
}

void SetSharedText(const char* text) {
  // A null text clears the shared string.
  g_shared = text ? text : "";
}

void GetSharedText(char* dst, size_t cap) {
  StringCopyBounded(dst, cap, g_shared.c_str());
}
