#include "common/profile.h"

#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/sjis_string.h"

namespace {

// The one cached file. Lines are kept whole, without their line ends, so that
// writing the file back never cuts a line that was longer than the engine
// reads.
struct ProfileCache {
  bool loaded = false;
  std::string path;
  std::vector<std::string> lines;
  size_t length = 0;
};

ProfileCache& Cache() {
  static ProfileCache cache;
  return cache;
}

constexpr size_t kTokenMax = 512;

// Makes sure path is the cached file. Another file's unsaved changes are
// dropped, as the callers flush before they switch files.
ProfileCache& Use(const char* path) {
  ProfileCache& c = Cache();
  if (c.loaded && c.path == path) return c;
  c = ProfileCache{};
  c.loaded = true;
  c.path = path;
  size_t size = 0;
  auto data = LoadFile(path, &size);
  if (!data) return c;
  c.length = size;
  // CR LF ends a line; a bare CR or a bare LF does too.
  std::string line;
  for (size_t i = 0; i < size; ++i) {
    char ch = static_cast<char>(data[i]);
    if (ch == '\r' || ch == '\n') {
      c.lines.push_back(line);
      line.clear();
      if (ch == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
    } else {
      line += ch;
    }
  }
  if (!line.empty()) c.lines.push_back(line);
  return c;
}

bool IsSection(const std::string& line) {
  return !line.empty() && line[0] == '[';
}

std::string SectionName(const std::string& line) {
  char name[kTokenMax];
  ReadToken(line.c_str() + 1, name, sizeof name, "]", true);
  return name;
}

// The key of a "key=value" line; false for lines without '='.
bool KeyOf(const std::string& line, std::string* key) {
  if (line.find('=') == std::string::npos) return false;
  char buf[kTokenMax];
  ReadToken(line.c_str(), buf, sizeof buf, "=", true);
  *key = buf;
  return true;
}

// The value text of the first line in the wanted section whose key matches;
// nullptr when there is none.
const std::string* FindLine(const ProfileCache& c, const char* section, const char* key) {
  bool inSection = false;
  std::string k;
  for (const std::string& line : c.lines) {
    if (IsSection(line)) {
      inSection = EqualNoCase(SectionName(line).c_str(), section);
      continue;
    }
    if (inSection && KeyOf(line, &k) && EqualNoCase(k.c_str(), key)) return &line;
  }
  return nullptr;
}

}  // namespace

int32_t ProfileGetInt(const char* section, const char* key, int32_t defaultValue,
                      const char* path) {
  const ProfileCache& c = Use(path);
  const std::string* line = FindLine(c, section, key);
  if (line == nullptr) return defaultValue;
  std::string value = line->substr(line->find('=') + 1);
  if (value.empty()) return defaultValue;
  int32_t v = 0;
  ParseNumber(value.c_str(), &v);
  return v;
}

size_t ProfileGetString(const char* section, const char* key, const char* defaultValue, char* dst,
                        size_t maxLength, const char* path) {
  const ProfileCache& c = Use(path);
  StringCopyBounded(dst, maxLength + 1, defaultValue ? defaultValue : "");
  const std::string* line = FindLine(c, section, key);
  if (line != nullptr) {
    std::string raw = line->substr(line->find('=') + 1);
    if (!raw.empty()) {
      std::string value(raw.size() + 1, '\0');
      ReadToken(raw.c_str(), value.data(), value.size(), nullptr, false);
      value.resize(StringLength(value.c_str()));
      if (value.size() <= maxLength) StringCopyBounded(dst, maxLength + 1, value.c_str());
    }
  }
  return StringLength(dst);
}

int ProfileSetString(const char* section, const char* key, const char* value, const char* path) {
  ProfileCache& c = Use(path);
  std::string newLine = std::string(key) + "=" + value;
  size_t sectionLine = c.lines.size();
  for (size_t i = 0; i < c.lines.size(); ++i) {
    if (IsSection(c.lines[i]) && EqualNoCase(SectionName(c.lines[i]).c_str(), section)) {
      sectionLine = i;
      break;
    }
  }
  if (sectionLine == c.lines.size()) {
    c.lines.push_back(std::string("[") + section + "]");
    c.lines.push_back(newLine);
    return 1;
  }
  std::string k;
  for (size_t i = sectionLine + 1; i < c.lines.size() && !IsSection(c.lines[i]); ++i) {
    if (KeyOf(c.lines[i], &k) && EqualNoCase(k.c_str(), key)) {
      c.lines[i] = newLine;
      return 1;
    }
  }
  c.lines.insert(c.lines.begin() + static_cast<std::ptrdiff_t>(sectionLine) + 1, newLine);
  return 1;
}

bool ProfileFlush() {
  ProfileCache& c = Cache();
  if (!c.loaded) return true;
  std::string text;
  for (const std::string& line : c.lines) {
    text += line;
    text += "\r\n";
  }
  bool ok = WriteFileAtomic(c.path, text.data(), text.size());
  c = ProfileCache{};
  return ok;
}

void ProfileDiscard() {
  Cache() = ProfileCache{};
}
