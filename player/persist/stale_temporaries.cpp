/*
 * Recognises the temporaries a write leaves behind by their names and clears the old ones. A name
 * qualifies when it ends in ".tmp-" and six letters or digits after one of the folder's own names:
 * the system data files or any save slot's. RemoveStaleTemporaries walks the folder once and
 * removes only the regular files that qualify and are old enough.
 */
#include "player/persist/stale_temporaries.h"

#include <cctype>
#include <chrono>
#include <filesystem>

#include "player/persist/save_file.h"
#include "player/persist/system_data_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char kTempMark[] = ".tmp-";
constexpr size_t kTempMarkSize = sizeof kTempMark - 1;
constexpr size_t kUniqueSize = 6;  // what mkstemp puts in place of XXXXXX

bool IsOwnName(const std::string& name) {
  if (name == kSystemDataName || name == kSystemDataDamagedName) return true;
  for (int32_t slot = 0; slot < kQuickSaveSlot + kQuickSaveCount; ++slot) {
    if (name == SaveFileName(slot)) return true;
  }
  return false;
}

}  // namespace

bool IsSaveFolderTemporary(const std::string& fileName) {
  const size_t suffix = kTempMarkSize + kUniqueSize;
  if (fileName.size() <= suffix) return false;
  // For "save001.dat.tmp-a1B2c3" (22 characters) mark is 11, which leaves the base name
  // "save001.dat".
  const size_t mark = fileName.size() - suffix;
  if (fileName.compare(mark, kTempMarkSize, kTempMark) != 0) return false;
  for (size_t i = mark + kTempMarkSize; i < fileName.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(fileName[i]))) return false;
  }
  return IsOwnName(fileName.substr(0, mark));
}

int32_t RemoveStaleTemporaries(const std::string& saveFolder, int64_t minAgeSeconds) {
  std::error_code ec;
  fs::directory_iterator it(saveFolder, ec);
  if (ec) return 0;
  const auto now = fs::file_time_type::clock::now();
  int32_t removed = 0;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& path = it->path();
    if (!IsSaveFolderTemporary(path.filename().string())) continue;
    std::error_code e;
    // symlink_status does not follow links, so a link is skipped, not removed.
    if (!fs::is_regular_file(fs::symlink_status(path, e))) continue;
    const auto modified = fs::last_write_time(path, e);
    // A modification time that cannot be read also keeps the file.
    if (e || now - modified < std::chrono::seconds(minAgeSeconds)) continue;
    if (fs::remove(path, e)) ++removed;
  }
  return removed;
}
