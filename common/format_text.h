// The formatted print shared by both programs. File and member names are built
// with it on both sides ("data\bgm\%z3.ogg", "save%z3.dat"), so its output must
// stay byte-identical between them.
//
// Directives: %% %c %d %u %z %x %o %t %f %s %S %r, the upper-case forms that
// convert the rendered field to full width, and the %l prefix. A directive is
// '%', the letter, an optional sign flag '+' or '-', a width of at most two
// digits and, for %f, '.' and a precision of at most two digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct FormatArg {
  enum class Kind { kInt, kUInt64, kDouble, kString };
  Kind kind = Kind::kInt;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;
  const char* s = nullptr;

  FormatArg(int v) : kind(Kind::kInt), i(v), u(static_cast<uint32_t>(v)), d(v) {}
  FormatArg(unsigned v) : kind(Kind::kInt), i(static_cast<int32_t>(v)), u(v), d(v) {}
  FormatArg(long v) : FormatArg(static_cast<long long>(v)) {}
  FormatArg(unsigned long v) : FormatArg(static_cast<unsigned long long>(v)) {}
  FormatArg(long long v)
      : kind(Kind::kUInt64), i(v), u(static_cast<uint64_t>(v)), d(static_cast<double>(v)) {}
  FormatArg(unsigned long long v)
      : kind(Kind::kUInt64), i(static_cast<int64_t>(v)), u(v), d(static_cast<double>(v)) {}
  FormatArg(char v) : FormatArg(static_cast<int>(static_cast<unsigned char>(v))) {}
  FormatArg(double v) : kind(Kind::kDouble), i(static_cast<int64_t>(v)), d(v) {}
  FormatArg(const char* v) : kind(Kind::kString), s(v) {}
  FormatArg(char* v) : kind(Kind::kString), s(v) {}
  FormatArg(const std::string& v) : kind(Kind::kString), s(v.c_str()) {}
};

// Renders into out, writing at most cap bytes including the NUL; returns the
// length of the text. A missing argument renders as 0 or the empty string.
size_t FormatTextV(char* out, size_t cap, const char* format, const FormatArg* args, size_t count);

template <class... A>
size_t FormatText(char* out, size_t cap, const char* format, const A&... args) {
  if constexpr (sizeof...(A) == 0) {
    return FormatTextV(out, cap, format, nullptr, 0);
  } else {
    const FormatArg list[] = {FormatArg(args)...};
    return FormatTextV(out, cap, format, list, sizeof...(A));
  }
}

template <class... A>
std::string FormatString(const char* format, const A&... args) {
  char buffer[1024];
  FormatText(buffer, sizeof buffer, format, args...);
  return buffer;
}

// Half-width to full-width: single bytes 0x20-0x7E and 0xA0-0xDF become their
// two-byte table entries, double-byte characters and other bytes are copied.
// Writes at most cap bytes including the NUL; returns the number of bytes that
// were replaced.
size_t ToFullWidth(char* dst, size_t cap, const char* src);
