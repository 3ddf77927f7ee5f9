/*
 * Decides the folders a program uses from where it runs. A folder ending in "/bin/" whose sibling
 * "lib/velvin/" exists counts as an install. An installed program keeps the user's files under the
 * XDG data folder, made on demand. Any other program uses its own folder.
 */
#include "common/install_layout.h"

#include <sys/stat.h>

#include <cstdlib>

#include "common/file_io.h"
#include "common/folder_path.h"

namespace {

// "<prefix>/" of "<prefix>/bin/"; empty when the folder is not named bin.
std::string PrefixOf(const std::string& programFolder) {
  const std::string f = WithSlash(programFolder);
  constexpr const char kBin[] = "/bin/";
  constexpr size_t kBinSize = sizeof kBin - 1;
  // With "/usr/bin" passed in, WithSlash gives "/usr/bin/", which ends in "/bin/", so the prefix
  // is "/usr/".
  if (f.size() < kBinSize || f.compare(f.size() - kBinSize, kBinSize, kBin) != 0) return {};
  return f.substr(0, f.size() - kBinSize + 1);
}

// Makes each missing folder of an absolute path; true when it exists after.
bool MakeFolders(const std::string& folder) {
  // The search starts past the root '/', and a folder is made at each later '/'. The paths from
  // UserDataFolder end in '/', so their last component is made too.
  for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1)) {
    const std::string part = folder.substr(0, at);
    // The check is repeated after a failed mkdir, so a folder that appeared in the meantime still
    // counts.
    if (!IsFolder(part) && ::mkdir(part.c_str(), 0700) != 0 && !IsFolder(part)) return false;
  }
  return IsFolder(folder);
}

}  // namespace

std::string InstalledLibraryFolder(const std::string& programFolder) {
  const std::string prefix = PrefixOf(programFolder);
  return prefix.empty() ? std::string() : prefix + "lib/velvin/";
}

bool IsInstalledLayout(const std::string& programFolder) {
  const std::string lib = InstalledLibraryFolder(programFolder);
  return !lib.empty() && IsFolder(lib);
}

std::string UserDataFolder(const char* xdgDataHome, const char* home) {
  // The base-directory rules ignore a relative XDG_DATA_HOME.
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return WithSlash(xdgDataHome) + "velvin/";
  if (home != nullptr && home[0] == '/') return WithSlash(home) + ".local/share/velvin/";
  return {};
}

std::string DefaultHomeFolder() {
  const std::string program = ExecutableFolder();
  if (!IsInstalledLayout(program)) return program;
  const std::string home = UserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (home.empty() || !MakeFolders(home)) return {};
  return home;
}
