/*
 * Writes each game file under the root folder. Its Shift-JIS path with backslashes becomes a UTF-8
 * host path, and parent folders are made first. Successful writes add to the file and byte totals;
 * failed ones record their game path. The string overload copies its bytes and goes through the
 * same path.
 */
#include "tools/samplegame/output_tree.h"

#include <filesystem>
#include <fstream>

#include "common/sjis_convert.h"

bool OutputTree::Write(const std::string& gamePath, const std::vector<uint8_t>& bytes) {
  // Game paths are Shift-JIS with '\'; the host wants UTF-8 with '/'.
  std::string utf8;
  // A path that does not convert is used byte for byte.
  if (!SjisToUtf8(gamePath, &utf8)) utf8 = gamePath;
  for (char& c : utf8) {
    if (c == '\\') c = '/';
  }
  const std::filesystem::path path = std::filesystem::path(root_) / utf8;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Checked after close so that a failed flush also counts; a folder that could not be made shows
  // up here too, since its error code is never read.
  if (!out) {
    failures_.push_back(gamePath);
    return false;
  }
  ++files_;
  bytes_ += bytes.size();
  return true;
}

bool OutputTree::Write(const std::string& gamePath, const std::string& bytes) {
  return Write(gamePath, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}
