/*
 * Implements the checks made before a conversion and two folder-path helpers. CheckBeforeStart
 * tests the folder, then the MP3 library, then the game's program, in that order. Both path
 * helpers treat '/' and '\\' alike as a trailing separator.
 */
#include "converter/app/front_checks.h"

#include "common/file_io.h"

namespace ferrule {

namespace {
bool EndsInSeparator(const std::string& s) {
  return !s.empty() && (s.back() == '/' || s.back() == '\\');
}
}  // namespace

StartCheck CheckBeforeStart(const std::string& sourceFolder, bool mp3Present) {
  if (sourceFolder.empty()) return StartCheck::kNoFolder;
  if (!mp3Present) return StartCheck::kMp3Missing;
  if (!FileExists(JoinFolderAndName(sourceFolder, kGameProgramName))) return StartCheck::kWrongFolder;
  return StartCheck::kReady;
}

std::string FolderForDisplay(const std::string& folder) {
  // size() > 1 keeps a lone separator such as "/" intact instead of turning it into an empty
  // string.
  if (folder.size() > 1 && EndsInSeparator(folder)) return folder.substr(0, folder.size() - 1);
  return folder;
}

std::string JoinFolderAndName(const std::string& folder, const std::string& name) {
  return EndsInSeparator(folder) ? folder + name : folder + "/" + name;
}

}  // namespace ferrule
