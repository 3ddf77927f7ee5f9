/*
 * Converts between Shift-JIS data names and UTF-8 host paths through iconv, and finds host files
 * whose names differ from the data's only in ASCII letter case. ResolveHostPath walks a path one
 * component at a time, keeping each component that exists and replacing a missing one with a
 * case-insensitive match read from its folder.
 */
#include "common/host_path.h"

#include <dirent.h>
#include <iconv.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Converts with iconv, replacing every byte that does not convert.
std::string Convert(const std::string& in, const char* to, const char* from,
                    const std::string& replacement) {
  iconv_t cd = iconv_open(to, from);
  // When the conversion cannot be opened, the input comes back unconverted.
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  std::string out;
  std::vector<char> buffer(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  while (srcLeft > 0) {
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer.data(), static_cast<size_t>(dst - buffer.data()));
    if (r == static_cast<size_t>(-1)) {
      // The converted part is already appended, so the loop runs again with the buffer empty.
      if (errno == E2BIG) continue;
      // An invalid or cut sequence: replace one byte and go on.
      out += replacement;
      ++src;
      --srcLeft;
      // Resets the shift state so the next byte starts a fresh sequence.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

bool EqualAsciiNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 0x20;
    if (y >= 'a' && y <= 'z') y -= 0x20;
    if (x != y) return false;
  }
  // Both names must end together: "ab" does not match "abc".
  return i == a.size() && b[i] == '\0';
}

// The entry of folder whose name matches name without regard to ASCII case;
// empty when none does.
std::string FindNoCase(const std::string& folder, const std::string& name) {
  // An empty folder is the current directory, where the first component of a relative path is
  // looked up.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return {};
  std::string found;
  while (struct dirent* e = ::readdir(dir)) {
    if (EqualAsciiNoCase(name, e->d_name)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string SjisToUtf8(const std::string& sjis) {
  return Convert(sjis, "UTF-8", "CP932", "\xEF\xBF\xBD");
}

std::string Utf8ToSjis(const std::string& utf8) {
  return Convert(utf8, "CP932", "UTF-8", "?");
}

std::string DataPathToHost(const std::string& dataPath) {
  std::string host = SjisToUtf8(dataPath);
  for (char& c : host)
    if (c == '\\') c = '/';
  return host;
}

std::string JoinDataPath(const std::string& hostFolder, const std::string& dataRelative) {
  std::string rel = DataPathToHost(dataRelative);
  while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
  if (hostFolder.empty()) return rel;
  if (hostFolder.back() == '/') return hostFolder + rel;
  return hostFolder + "/" + rel;
}

std::string ResolveHostPath(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  // An absolute path keeps its leading '/', so its first component is looked up in the root
  // folder.
  std::string resolved = path.front() == '/' ? "/" : "";
  size_t pos = resolved.size();
  bool lost = false;
  // The '<=' lets the last component in; empty parts from a trailing or doubled '/' are skipped,
  // so separators collapse to one.
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty()) continue;
    std::string next =
        resolved.empty() || resolved.back() == '/' ? resolved + part : resolved + "/" + part;
    // Components "." and ".." are never looked up, and once one is lost its folder does not exist,
    // so no further folder is read.
    if (!lost && part != "." && part != ".." && !Exists(next)) {
      std::string match = FindNoCase(resolved, part);
      if (match.empty()) {
        lost = true;  // the rest names what a new file would be created as
      } else {
        // With "a/b" on disk as "A/b", this gives "A", then "A/b".
        next =
            resolved.empty() || resolved.back() == '/' ? resolved + match : resolved + "/" + match;
      }
    }
    resolved = next;
  }
  return resolved;
}
