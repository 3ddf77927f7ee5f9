/*
 * Byte-string routines over NUL-terminated Shift-JIS text that step over a double-byte character
 * as one unit, so a trail byte is never compared, searched or cut as a character of its own. The
 * bounded copy and append cut only where CharBoundaryPrefix finds a boundary; ReadToken applies
 * the same rule while handling quotes and delimiters; ParseNumber reads decimal right to left, or
 * hex after "0x".
 */
#include "common/sjis_string.h"

namespace {

// ASCII-only upper-casing; other bytes, high ones included, pass unchanged.
inline unsigned char Upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
}

// Length of the longest prefix of src, at most limit bytes, that does not end
// inside a double-byte character.
size_t CharBoundaryPrefix(const char* src, size_t limit) {
  size_t n = 0;
  while (src[n] != '\0') {
    // A lead byte just before the NUL counts as one byte. Example: "A", a two-byte character, "B"
    // with limit 2 stops at 1, since taking the pair would reach 3.
    size_t step = (IsLeadByte(static_cast<unsigned char>(src[n])) && src[n + 1] != '\0') ? 2 : 1;
    if (n + step > limit) break;
    n += step;
  }
  return n;
}

}  // namespace

int IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

size_t StringLength(const char* s) {
  size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

char* StringCopy(char* dst, const char* src) {
  while ((*dst = *src) != '\0') {
    ++dst;
    ++src;
  }
  // Returning the NUL position lets StringAppend and callers continue without rescanning.
  return dst;
}

char* StringAppend(char* dst, const char* src) {
  return StringCopy(dst + StringLength(dst), src);
}

size_t StringCopyBounded(char* dst, size_t cap, const char* src) {
  if (cap == 0) return 0;
  // cap - 1 keeps room for the NUL; cap 0 writes nothing.
  size_t n = CharBoundaryPrefix(src, cap - 1);
  for (size_t i = 0; i < n; ++i) dst[i] = src[i];
  dst[n] = '\0';
  return n;
}

size_t StringAppendBounded(char* dst, size_t cap, const char* src) {
  size_t used = 0;
  while (used < cap && dst[used] != '\0') ++used;
  if (used >= cap) return used;
  return used + StringCopyBounded(dst + used, cap - used, src);
}

const char* FindLastChar(const char* s, char c) {
  const char* found = nullptr;
  while (*s != '\0') {
    // A double-byte character is skipped whole; a lead byte right before the NUL ends the scan.
    if (IsLeadByte(static_cast<unsigned char>(*s))) {
      if (s[1] == '\0') break;
      s += 2;
      continue;
    }
    if (*s == c) found = s;
    ++s;
  }
  return found;
}

char* FindLastChar(char* s, char c) {
  return const_cast<char*>(FindLastChar(static_cast<const char*>(s), c));
}

int EqualNoCase(const char* a, const char* b) {
  const auto* p = reinterpret_cast<const unsigned char*>(a);
  const auto* q = reinterpret_cast<const unsigned char*>(b);
  // A lead byte compares its pair exactly, which also catches b ending early.
  while (*p != 0) {
    if (IsLeadByte(*p)) {
      if (p[0] != q[0] || p[1] != q[1]) return 0;
      if (p[1] == 0) return 1;  // both end on the same cut character
      p += 2;
      q += 2;
      continue;
    }
    if (Upper(*p) != Upper(*q)) return 0;
    ++p;
    ++q;
  }
  // a is used up; they are equal only if b ends here too.
  return *q == 0;
}

int StartsWithNoCase(const char* text, const char* prefix) {
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  const auto* p = reinterpret_cast<const unsigned char*>(prefix);
  while (*p != 0) {
    if (IsLeadByte(*p)) {
      if (p[0] != t[0] || p[1] != t[1]) return 0;
      if (p[1] == 0) return 1;
      p += 2;
      t += 2;
      continue;
    }
    if (Upper(*p) != Upper(*t)) return 0;
    ++p;
    ++t;
  }
  // Every prefix byte matched; text may go on past it.
  return 1;
}

const char* ReadToken(const char* src, char* dst, size_t cap, const char* delimiters,
                      bool skipBlanks) {
  size_t n = 0;
  // Once something does not fit, nothing after it goes in either. A
  // double-byte character goes in whole or not at all: half of one would
  // swallow whatever the caller appends next.
  bool full = false;
  auto put = [&](char c) {
    // n + 1 < cap keeps one byte for the NUL, as n + 2 < cap does for a pair; with cap 0 nothing
    // is ever written.
    if (!full && n + 1 < cap) {
      dst[n++] = c;
    } else {
      full = true;
    }
  };
  auto putPair = [&](char lead, char trail) {
    if (!full && n + 2 < cap) {
      dst[n++] = lead;
      dst[n++] = trail;
    } else {
      full = true;
    }
  };
  auto isDelimiter = [&](char c) {
    if (delimiters == nullptr) return false;
    for (const char* d = delimiters; *d != '\0'; ++d)
      if (*d == c) return true;
    return false;
  };
  while (*src != '\0') {
    char c = *src;
    // Quotes work anywhere in a token: a"b"c yields abc.
    if (c == '"') {
      // A quoted run ends at the next quote; an unclosed one runs to the end of
      // the text. An empty run ("") yields nothing.
      ++src;
      while (*src != '\0' && *src != '"') put(*src++);
      if (*src == '"') ++src;
      continue;
    }
    // The delimiter stays at the returned position for the caller to consume.
    if (isDelimiter(c)) break;
    if (skipBlanks) {
      if (c == ' ' || c == '\t') {
        ++src;
        continue;
      }
      // A lone CR is kept; only the CR LF pair is dropped.
      if (c == '\r' && src[1] == '\n') {
        src += 2;
        continue;
      }
    }
    // A lead byte right before the NUL falls through and is put as a single byte.
    if (IsLeadByte(static_cast<unsigned char>(c)) && src[1] != '\0') {
      putPair(c, src[1]);
      src += 2;
      continue;
    }
    put(c);
    ++src;
  }
  if (cap > 0) dst[n] = '\0';
  return src;
}

int ParseNumber(const char* text, int32_t* value) {
  uint32_t v = 0;
  // Only a lowercase "0x" selects hex; a letter maps by (c | 0x20) - 87, so a or A gives 10.
  if (text[0] == '0' && text[1] == 'x') {
    for (const char* p = text + 2; *p != '\0'; ++p) {
      unsigned char c = static_cast<unsigned char>(*p);
      uint32_t digit = (c >= '0' && c <= '9') ? c - '0' : static_cast<uint32_t>((c | 0x20) - 87);
      v = v * 16 + digit;
    }
    *value = static_cast<int32_t>(v);
    // Hex never reports a sign.
    return -1;
  }
  int sign = -1;
  uint32_t place = 1;
  // Every character, digit or not, moves the place on: "1,2" gives 102, and "-12" gives -12 with
  // result 1.
  for (size_t i = StringLength(text); i > 0; --i) {
    char c = text[i - 1];
    if (c >= '0' && c <= '9') {
      v += static_cast<uint32_t>(c - '0') * place;
    } else if (c == '+') {
      // Being read last, the leftmost sign character sets the result.
      sign = 0;
    } else if (c == '-') {
      sign = 1;
    }
    place *= 10;
  }
  *value = static_cast<int32_t>(sign == 1 ? 0u - v : v);
  return sign;
}
