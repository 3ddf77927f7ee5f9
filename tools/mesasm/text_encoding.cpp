/*
 * Wraps iconv for one-shot conversion between UTF-8 and code page 932, reporting failure instead
 * of substituting characters.
 */
#include "tools/mesasm/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace {
bool Convert(const char* to, const char* from, const std::string& in, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Allows four output bytes per input byte plus slack. If that still ran out, iconv would stop
  // early and the call fails.
  std::vector<char> buf(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = buf.data();
  size_t dstLeft = buf.size();
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  // On any failure *out is left as it was.
  if (r == static_cast<size_t>(-1) || srcLeft != 0) return false;
  out->assign(buf.data(), buf.size() - dstLeft);
  return true;
}
}  // namespace

bool Utf8ToSjisStrict(const std::string& utf8, std::string* sjis) {
  return Convert("CP932", "UTF-8", utf8, sjis);
}

bool SjisToUtf8Strict(const std::string& sjis, std::string* utf8) {
  return Convert("UTF-8", "CP932", sjis, utf8);
}
