/*
 * Finds a string value in the text of a Wine user registry and turns the Windows path it holds
 * into a host path. ReadWineRegistryPath chains the steps: it takes the prefix from the
 * environment and reads the whole user.reg into memory. FindRegistryString then scans it section
 * by section for the key and value, and MapWindowsPath rewrites the drive letter through the
 * prefix's dosdevices links.
 */
#include "converter/pipeline/wine_registry.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ferrule {

namespace {

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualAsciiNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Covers code points below 0x10000, the most that four hex digits can give; for example, 0xE9
// becomes the bytes 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Undoes the file's escapes: \\ \" \n and \x followed by hex digits (a UTF-16
// unit, written out as UTF-8). Stops at the closing quote; pos is left after it.
std::string Unescape(const std::string& s, size_t& pos) {
  std::string out;
  while (pos < s.size() && s[pos] != '"') {
    char c = s[pos++];
    if (c != '\\' || pos >= s.size()) {
      out += c;
      continue;
    }
    c = s[pos++];
    if (c == 'x') {
      uint32_t cp = 0;
      int digits = 0;
      // At most four digits are taken, so \x3042 gives 0x3042. A \x followed by no hex digit
      // appends a NUL byte.
      while (pos < s.size() && digits < 4 && std::isxdigit(static_cast<unsigned char>(s[pos]))) {
        const char h = Lower(s[pos++]);
        cp = cp * 16 + static_cast<uint32_t>(h <= '9' ? h - '0' : h - 'a' + 10);
        ++digits;
      }
      AppendUtf8(out, cp);
    } else if (c == 'n') {
      out += '\n';
    } else {
      out += c;
    }
  }
  // Steps past the closing quote so that the caller sees what follows it, such as the =" before a
  // value.
  if (pos < s.size()) ++pos;
  return out;
}

}  // namespace

std::string WinePrefix() {
  if (const char* p = std::getenv("WINEPREFIX"); p && *p) return p;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.wine";
  return {};
}

std::string FindRegistryString(const std::string& text, const std::string& key,
                               const std::string& value) {
  // Section headers double every backslash: [Software\\Corvane\\Quarto] 1234
  std::string escapedKey;
  for (char c : key) {
    escapedKey += c;
    if (c == '\\') escapedKey += '\\';
  }
  std::istringstream in(text);
  std::string line;
  bool inKey = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      const size_t close = line.find(']');
      // Every header line resets inKey, so only the lines up to the next section are searched; a
      // header without ']' matches nothing.
      inKey = close != std::string::npos && EqualAsciiNoCase(line.substr(1, close - 1), escapedKey);
      continue;
    }
    if (!inKey || line.size() < 2 || line[0] != '"') continue;
    size_t pos = 1;
    const std::string name = Unescape(line, pos);
    if (!EqualAsciiNoCase(name, value)) continue;
    // A matching name whose data is not quoted, such as a dword, ends the search with an empty
    // result instead of looking further.
    if (line.compare(pos, 2, "=\"") != 0) return {};  // not a plain string value
    pos += 2;
    return Unescape(line, pos);
  }
  return {};
}

std::string MapWindowsPath(const std::string& prefix, const std::string& windowsPath) {
  if (windowsPath.size() < 2 || windowsPath[1] != ':' ||
      !std::isalpha(static_cast<unsigned char>(windowsPath[0]))) {
    return {};
  }
  std::string out = prefix + "/dosdevices/" + Lower(windowsPath[0]) + ":";
  std::string rest = windowsPath.substr(2);
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (!rest.empty() && rest[0] != '/') out += '/';
  out += rest;
  return out;
}

std::string ReadWineRegistryPath(const std::string& key, const std::string& value) {
  const std::string prefix = WinePrefix();
  if (prefix.empty()) return {};
  std::ifstream file(prefix + "/user.reg", std::ios::binary);
  if (!file) return {};
  std::stringstream text;
  text << file.rdbuf();
  const std::string windowsPath = FindRegistryString(text.str(), key, value);
  if (windowsPath.empty()) return {};
  const std::string mapped = MapWindowsPath(prefix, windowsPath);
  std::error_code ec;
  const auto canonical = std::filesystem::canonical(mapped, ec);
  // When canonical fails, for instance because the path does not exist, the unresolved mapped path
  // is returned instead.
  return ec ? mapped : canonical.string();
}

}  // namespace ferrule
