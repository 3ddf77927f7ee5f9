/*
 * Implements the shared printf-like formatter and the half-width to full-width Shift-JIS
 * conversion used by its upper-case directives. FormatTextV walks the format once and pulls
 * FormatArg values in order through take. It builds numeric fields with Decimal or Radix, places
 * any sign with PlaceSign and writes through Output, which stops at cap minus one so the closing
 * NUL always fits. FullWidth maps single bytes through kFullWidth and copies double-byte
 * characters untouched. ToFullWidth counts the bytes that will be replaced, then copies the
 * converted text within cap.
 */
#include "common/format_text.h"

#include <cmath>
#include <string>

#include "common/sjis_string.h"

namespace {

// Full-width Shift-JIS codes for 0x20-0x7F (rows 0-5) and 0xA0-0xDF (rows
// 6-9), sixteen to a row. '-' deliberately maps to the same code as '_'
// (81 51): names written by older converters depend on it.
constexpr uint16_t kFullWidth[10][16] = {
    {0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B,
     0x8143, 0x8151, 0x8144, 0x815E},
    {0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, 0x8257, 0x8258, 0x8146, 0x8147,
     0x8183, 0x8181, 0x8184, 0x8148},
    {0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A,
     0x826B, 0x826C, 0x826D, 0x826E},
    {0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D,
     0x818F, 0x816E, 0x814F, 0x8151},
    {0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, 0x8288, 0x8289, 0x828A, 0x828B,
     0x828C, 0x828D, 0x828E, 0x828F},
    {0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F,
     0x8162, 0x8170, 0x8150, 0x8140},
    {0x8140, 0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348,
     0x8383, 0x8385, 0x8387, 0x8362},
    {0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8354,
     0x8356, 0x8358, 0x835A, 0x835C},
    {0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C, 0x836D, 0x836E, 0x8371,
     0x8374, 0x8377, 0x837A, 0x837D},
    {0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A, 0x838B, 0x838C, 0x838D,
     0x838F, 0x8393, 0x814A, 0x814B},
};

// A lead byte is copied together with its trail byte, so a trail byte that falls in the
// single-byte ranges is never converted; a lead byte at the very end is handled as a single byte.
std::string FullWidth(const std::string& src) {
  std::string out;
  out.reserve(src.size() * 2);
  for (size_t i = 0; i < src.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(src[i]);
    if (IsLeadByte(c) && i + 1 < src.size()) {
      out += src[i];
      out += src[++i];
      continue;
    }
    int row = -1;
    // The high nibble picks the row and the low nibble the column: 'A' (0x41) is row 2, column 1.
    // 0x7F and bytes outside both ranges give row -1 and are copied unchanged.
    if (c >= 0x20 && c <= 0x7E) row = (c - 0x20) >> 4;
    if (c >= 0xA0 && c <= 0xDF) row = 6 + ((c - 0xA0) >> 4);
    if (row < 0) {
      out += src[i];
      continue;
    }
    uint16_t code = kFullWidth[row][c & 0x0F];
    out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
  }
  return out;
}

// Only these letters take a sign flag, width or precision; FormatTextV drops any other letter
// after '%', together with the '%', and takes no argument for it.
bool TakesFlags(char letter) {
  switch (letter) {
    case 'd':
    case 'u':
    case 'z':
    case 'x':
    case 'o':
    case 't':
    case 'f':
    case 's':
    case 'D':
    case 'U':
    case 'Z':
    case 'X':
    case 'O':
    case 'T':
    case 'F':
    case 'S':
      return true;
    default:
      return false;
  }
}

// Width positions filled from the right with the value's lowest digits; the
// positions above the value's highest digit are pads. Without a width, all
// digits (a zero value is the single digit 0).
std::string Decimal(uint64_t value, int width, char pad) {
  std::string digits;
  do {
    // Digits are prepended, so the string reads most significant first.
    digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  if (width < 0) return digits;
  std::string field(static_cast<size_t>(width), pad);
  // When the value has more digits than the width, only the lowest ones stay: 12345 at width 3
  // gives "345", and 7 at width 3 with ' ' gives "  7".
  size_t keep = std::min(digits.size(), field.size());
  field.replace(field.size() - keep, keep, digits, digits.size() - keep, keep);
  return field;
}

// Exactly width digits in the given base, zero-padded; nothing without a width.
std::string Radix(uint64_t value, int width, unsigned base) {
  static const char kDigits[] = "0123456789ABCDEF";
  // Higher digits that do not fit are dropped: 0x1234 at width 2 in base 16 gives "34", and width
  // 0 gives an empty field.
  if (width < 0) return {};
  std::string field(static_cast<size_t>(width), '0');
  for (size_t i = field.size(); i > 0 && value != 0; --i) {
    field[i - 1] = kDigits[value % base];
    value /= base;
  }
  return field;
}

// Places a sign character in the pad position left of the first digit. When
// the number fills its whole width the sign goes in front of the field, so a
// negative value never shows as positive.
void PlaceSign(std::string& field, char sign) {
  size_t first = 0;
  while (first < field.size() && field[first] == ' ') ++first;
  if (first > 0) {
    field[first - 1] = sign;
  } else {
    field.insert(field.begin(), sign);
  }
}

// Writes into a caller buffer of cap bytes; pos counts the bytes written and never goes past cap -
// 1.
struct Output {
  char* out;
  size_t cap;
  size_t pos = 0;
  void Put(const std::string& s) {
    for (char c : s) Put(c);
  }
  void Put(char c) {
    // Requiring pos + 1 < cap keeps the last byte for the NUL; characters past that are silently
    // dropped, and with cap 0 nothing is written.
    if (pos + 1 < cap) out[pos++] = c;
  }
};

}  // namespace

// Counts with the same lead-byte and range tests as FullWidth, so the count matches the bytes it
// converts: "A1" returns 2, and a two-byte character adds nothing.
size_t ToFullWidth(char* dst, size_t cap, const char* src) {
  std::string in(src);
  size_t replaced = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (IsLeadByte(c) && i + 1 < in.size()) {
      ++i;
    } else if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xDF)) {
      ++replaced;
    }
  }
  StringCopyBounded(dst, cap, FullWidth(in).c_str());
  return replaced;
}

size_t FormatTextV(char* out, size_t cap, const char* format, const FormatArg* args, size_t count) {
  Output o{out, cap};
  size_t next = 0;
  // Arguments past count still advance next and come back as FormatArg(0): numeric directives
  // render 0, and %s renders empty text because s is null.
  auto take = [&]() -> FormatArg {
    if (next < count) return args[next++];
    ++next;
    return FormatArg(0);
  };
  const char* p = format;
  while (*p != '\0') {
    if (*p != '%') {
      o.Put(*p++);
      continue;
    }
    ++p;
    if (*p == '\0') {
      o.Put('%');  // a lone '%' at the end is kept as text
      break;
    }
    char letter = *p++;
    if (letter == '%') {
      o.Put('%');
      continue;
    }
    // %l is accepted only before the integer letters and then renders exactly as the letter alone,
    // so %ld behaves like %d.
    if (letter == 'l') {
      char l = *p;
      if (l == 'd' || l == 'u' || l == 'x' || l == 'o' || l == 'D' || l == 'U' || l == 'X' ||
          l == 'O') {
        letter = l;
        ++p;
      } else {
        if (l != '\0') ++p;  // the unknown letter goes with the '%' and the 'l'
        continue;
      }
    }
    if (letter == 'r') {
      while (o.pos + 1 < o.cap && o.out[o.pos] != '\0') ++o.pos;
      continue;
    }
    if (letter == 'c') {
      // %c uses only the low byte of the argument and ignores flags and width.
      o.Put(static_cast<char>(take().u & 0xFF));
      continue;
    }
    if (!TakesFlags(letter)) continue;

    char flag = 0;
    if (*p == '+' || *p == '-') flag = *p++;
    int width = -1;
    // At most two digits are read, so "%123d" is width 12 followed by a literal "3".
    for (int digits = 0; digits < 2 && *p >= '0' && *p <= '9'; ++digits) {
      width = (width < 0 ? 0 : width * 10) + (*p++ - '0');
    }
    int precision = 0;
    bool upper = letter >= 'A' && letter <= 'Z';
    char lower = upper ? static_cast<char>(letter + 0x20) : letter;
    // Precision applies only to f and F; a '.' after any other letter stays in the output as text.
    if (lower == 'f' && *p == '.') {
      ++p;
      for (int digits = 0; digits < 2 && *p >= '0' && *p <= '9'; ++digits) {
        precision = precision * 10 + (*p++ - '0');
      }
    }

    FormatArg arg = take();
    std::string field;
    char sign = 0;
    auto signFor = [&](bool negative) -> char {
      if (flag == '+') return negative ? '-' : '+';
      // With the '-' flag, a non-negative value gets a space where '+' would go, but only when a
      // width leaves room for it.
      if (flag == '-') return negative ? '-' : (width >= 0 ? ' ' : 0);
      return 0;
    };
    switch (lower) {
      case 'd': {
        int32_t v = static_cast<int32_t>(arg.i);
        // Negating through uint64_t keeps the magnitude of INT32_MIN, 2147483648, representable.
        uint64_t magnitude = v < 0 ? 0ull - static_cast<uint64_t>(static_cast<int64_t>(v))
                                   : static_cast<uint64_t>(v);
        field = Decimal(magnitude, width, ' ');
        sign = signFor(v < 0);
        break;
      }
      case 'u':
        field = Decimal(static_cast<uint32_t>(arg.u), width, ' ');
        break;
      case 't':
        field = Decimal(arg.u, width, ' ');
        break;
      case 'z':
        // %z without a width renders nothing but still consumes its argument; %z3 of 7 gives
        // "007".
        if (width >= 0) field = Decimal(static_cast<uint32_t>(arg.u), width, '0');
        break;
      case 'x':
        field = Radix(static_cast<uint32_t>(arg.u), width, 16);
        break;
      case 'o':
        field = Radix(static_cast<uint32_t>(arg.u), width, 8);
        break;
      case 'f': {
        // An argument that is not a double is formatted from its integer member.
        double v = arg.kind == FormatArg::Kind::kDouble ? arg.d : static_cast<double>(arg.i);
        double magnitude = std::fabs(v);
        // NaN and infinities render as zero.
        if (!std::isfinite(magnitude)) magnitude = 0;
        double whole = std::trunc(magnitude);
        // Values of 1.8e19 and above are clamped to UINT64_MAX, so the cast stays defined.
        uint64_t integer = whole >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(whole);
        field = Decimal(integer, width, ' ');
        field += '.';
        // The fraction is truncated, never rounded: 44.1 shows as 44.10 and
        // 3.999 as 3.99 at two places.
        double fraction = magnitude - whole;
        // At most 18 fraction digits come from arithmetic, since 10^18 still fits in uint64_t; any
        // further precision digits are zeros.
        int exact = std::min(precision, 18);
        double scaled = fraction * std::pow(10.0, exact);
        uint64_t modulus = 1;
        for (int i = 0; i < exact; ++i) modulus *= 10;
        // The modulo keeps the result to exact digits even if the product rounds up to 10^exact.
        // For 3.999 at precision 2: 0.999 × 100 = 99.9, which truncates to 99.
        uint64_t digits = static_cast<uint64_t>(scaled) % modulus;
        std::string frac = exact > 0 ? Decimal(digits, exact, '0') : std::string();
        frac.append(static_cast<size_t>(precision - exact), '0');
        field += frac;
        sign = signFor(v < 0);
        break;
      }
      case 's': {
        // An argument that is not a string renders as empty text.
        std::string text = arg.kind == FormatArg::Kind::kString && arg.s ? arg.s : "";
        if (upper) text = FullWidth(text);
        if (width >= 0) {
          // The width counts characters, so full-width text takes two bytes each. resize also cuts
          // longer text: %s3 of "abcdef" gives "abc", and %S3 gives six bytes.
          size_t w = static_cast<size_t>(width) * (upper ? 2 : 1);
          text.resize(w, ' ');
        }
        o.Put(text);
        // Strings skip all sign handling.
        continue;
      }
      default:
        break;
    }

    // With a width, the sign goes into the field before full-width conversion, so it becomes
    // full-width too: %+3d of 7 gives "  7", then " +7".
    if (sign != 0 && width >= 0) {
      if (lower == 'f') {
        // The sign stands left of the integer part's first digit.
        size_t dot = field.find('.');
        std::string integerPart = field.substr(0, dot);
        PlaceSign(integerPart, sign);
        // Only the integer part is searched for pad spaces, since Decimal pads only there.
        field = integerPart + field.substr(dot);
      } else {
        PlaceSign(field, sign);
      }
      sign = 0;
    }
    if (sign != 0) o.Put(sign);  // without a width the sign stays half-width
    o.Put(upper ? FullWidth(field) : field);
  }
  // pos is at most cap - 1 here, so the NUL always lands inside the buffer.
  if (o.cap > 0) o.out[o.pos] = '\0';
  return o.pos;
}
