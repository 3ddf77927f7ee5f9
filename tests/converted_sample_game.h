// The sample game with its movies, converted once for every process of a
// build tree that plays it whole: the story and playthrough tests and the
// fuzz targets that run the player. Test processes may run side by side, so
// the conversion is kept in the build tree under a lock and redone when the
// tools that made it change.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace converted_sample_game {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Converts the sample game with the tools in bin (unless it was converted by
// these tools already) into binaryDir/story-game/home; returns that folder,
// or empty with *why when a tool failed.
inline std::string ConvertOnce(const std::string& bin, const std::string& binaryDir,
                               std::string* why) {
  const fs::path root = fs::path(binaryDir) / "story-game";
  fs::create_directories(root);
  const int lock = ::open((root / "lock").c_str(), O_CREAT | O_RDWR, 0644);
  if (lock >= 0) ::flock(lock, LOCK_EX);
  std::string stamp = "movies\n";
  for (const char* tool : {"/samplegame", "/ferrule"}) {
    std::error_code ec;
    stamp += std::to_string(fs::last_write_time(bin + tool, ec).time_since_epoch().count()) + "\n";
  }
  const fs::path done = root / "done";
  std::string out = (root / "home").string();
  if (ReadText(done) != stamp) {
    fs::remove(done);
    const std::string game = (root / "game").string();
    fs::remove_all(game);
    fs::remove_all(out);
    for (const std::string& command :
         {bin + "/samplegame " + game, bin + "/ferrule convert --source " + game + " --output " + out,
          bin + "/samplegame --movies " + out + "/data"}) {
      const int status = std::system((command + " >/dev/null 2>&1").c_str());
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *why = "the sample game could not be made: '" + command + "' failed";
        out.clear();
        break;
      }
    }
    if (!out.empty()) std::ofstream(done) << stamp;
  }
  if (lock >= 0) ::close(lock);
  return out;
}

}  // namespace converted_sample_game
