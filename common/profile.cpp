#include "common/profile.h"

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/host_path.h"
#include "common/sjis_string.h"

namespace {

// One cached file. Lines are kept whole, without their line ends, so that
// writing the file back never cuts a line that was longer than the engine
// reads.
struct ProfileCache {
  std::vector<std::string> lines;
  size_t length = 0;
  // Something is at the path but could not be read: the file is never
  // replaced, whatever is set, so that a passing fault (permissions, a bad
  // sector, a network folder gone away) never costs the user their settings.
  bool unreadable = false;
  // Why it is unreadable, for the reader.
  std::string fault;
  // A set changed a line: only then does a flush write the file, and only
  // when the lines differ from those read (a value set and set back again
  // leaves the file alone).
  bool changed = false;
  std::vector<std::string> original;
};

// Every file read since its last flush or discard, by the path given. Each
// keeps its own unsaved changes, so reading one file never drops another's.
std::map<std::string, ProfileCache>& Caches() {
  static std::map<std::string, ProfileCache> caches;
  return caches;
}

constexpr size_t kTokenMax = 512;

bool SomethingAt(const std::string& path) {
  struct stat st;
  return ::lstat(ResolveHostPath(path).c_str(), &st) == 0;
}

// Makes sure path is cached, loading it on first use.
ProfileCache& Use(const char* path) {
  auto [it, added] = Caches().try_emplace(path);
  ProfileCache& c = it->second;
  if (!added) return c;
  size_t size = 0;
  auto data = LoadFile(path, &size);
  if (!data) {
    c.unreadable = SomethingAt(path);
    if (c.unreadable) c.fault = "cannot be read";
    return c;
  }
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
  c.original = c.lines;
  // Bytes below 0x20 other than the tab (and the old end-of-file mark 0x1A)
  // never occur in Shift-JIS text: a file holding them was damaged (zeroed
  // blocks, a binary file in its place) and is kept as it is for the reader
  // to repair.
  for (size_t i = 0; i < c.lines.size() && !c.unreadable; ++i) {
    for (const char ch : c.lines[i]) {
      if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t' && ch != '\x1a') {
        c.unreadable = true;
        c.fault = "is damaged (line " + std::to_string(i + 1) + " holds bytes that are not text)";
        break;
      }
    }
  }
  return c;
}

// Writes one cache back when it changed; false when it had to be written and
// was not.
bool Write(const std::string& path, const ProfileCache& c) {
  if (!c.changed || (c.lines == c.original && !c.unreadable)) return true;
  if (c.unreadable) return false;
  std::string text;
  for (const std::string& line : c.lines) {
    text += line;
    text += "\r\n";
  }
  return WriteFileAtomic(path, text.data(), text.size());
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

std::string ProfileFault(const char* path) {
  return Use(path).fault;
}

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
    c.changed = true;
    return 1;
  }
  std::string k;
  for (size_t i = sectionLine + 1; i < c.lines.size() && !IsSection(c.lines[i]); ++i) {
    if (KeyOf(c.lines[i], &k) && EqualNoCase(k.c_str(), key)) {
      if (c.lines[i] != newLine) {
        c.lines[i] = newLine;
        c.changed = true;
      }
      return 1;
    }
  }
  c.lines.insert(c.lines.begin() + static_cast<std::ptrdiff_t>(sectionLine) + 1, newLine);
  c.changed = true;
  return 1;
}

bool ProfileFlush() {
  bool ok = true;
  for (const auto& [path, cache] : Caches()) ok = Write(path, cache) && ok;
  Caches().clear();
  return ok;
}

bool ProfileFlush(const char* path) {
  auto it = Caches().find(path);
  if (it == Caches().end()) return true;
  const bool ok = Write(it->first, it->second);
  Caches().erase(it);
  return ok;
}

void ProfileDiscard() {
  Caches().clear();
}

void ProfileDiscard(const char* path) {
  Caches().erase(path);
}
