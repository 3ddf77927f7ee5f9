#include "player/platform/text_layout.h"

namespace {

// Kana, kanji, full-width forms and Japanese punctuation: a line may break
// before or after any of them.
bool BreaksFreely(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

// Characters that must not start a line: closing punctuation and small kana
// marks of Japanese text.
bool NoLineStart(char32_t c) {
  static constexpr char32_t kClosing[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF09, 0x300D, 0x300F,
                                          0x3009, 0x300B, 0x3011, 0xFF01, 0xFF1F, 0x30FC, 0x3005};
  for (char32_t k : kClosing) {
    if (c == k) return true;
  }
  return false;
}

void WrapParagraph(const std::u32string& text, int32_t width,
                   const std::function<int32_t(char32_t)>& advance,
                   std::vector<std::u32string>* lines) {
  auto trimmed = [](std::u32string line) {
    while (!line.empty() && line.back() == U' ') line.pop_back();
    return line;
  };
  std::u32string line;
  int32_t lineWidth = 0;
  // The last place the line may be broken: the line ends before `keep` and
  // the next one starts at `resume` (past a dropped space).
  size_t keep = std::u32string::npos, resume = 0;
  for (char32_t c : text) {
    const int32_t w = advance(c);
    // A space, or a mark that closes Japanese text, hangs past the edge
    // rather than start a line.
    if (lineWidth + w > width && !line.empty() && c != U' ' && !NoLineStart(c)) {
      if (keep == std::u32string::npos || keep == 0 || BreaksFreely(c)) {
        keep = resume = line.size();
      }
      lines->push_back(trimmed(line.substr(0, keep)));
      line.erase(0, resume);
      lineWidth = 0;
      for (char32_t r : line) lineWidth += advance(r);
      keep = std::u32string::npos;
      if (lineWidth + w > width && !line.empty()) {
        lines->push_back(line);
        line.clear();
        lineWidth = 0;
      }
    }
    if (BreaksFreely(c) && !NoLineStart(c) && !line.empty()) keep = resume = line.size();
    line += c;
    lineWidth += w;
    if (c == U' ') {
      keep = line.size() - 1;
      resume = line.size();
    } else if (c == U'/' || BreaksFreely(c)) {
      keep = resume = line.size();
    }
  }
  lines->push_back(trimmed(line));
}

}  // namespace

std::u32string DecodeUtf8(const std::string& utf8) {
  std::u32string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
      c = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      c = b & 0x07;
    } else {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    bool ok = i + extra < utf8.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto t = static_cast<unsigned char>(utf8[i + k]);
      if ((t & 0xC0) != 0x80) ok = false;
      c = c << 6 | (t & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are no characters.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (ok && (c < kLeast[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) ok = false;
    if (!ok) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    out += c;
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

std::vector<std::u32string> WrapMessage(const std::u32string& text, int32_t width,
                                        const std::function<int32_t(char32_t)>& advance) {
  std::vector<std::u32string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(U'\n', start);
    WrapParagraph(text.substr(start, end == std::u32string::npos ? end : end - start), width,
                  advance, &lines);
    if (end == std::u32string::npos) break;
    start = end + 1;
  }
  return lines;
}
