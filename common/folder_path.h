// Two small rules for host folder paths (UTF-8, '/').
#pragma once

#include <sys/stat.h>

#include <string>

// The folder with one '/' at its end ("" becomes "/").
inline std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// True when path names a folder (following links).
inline bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
