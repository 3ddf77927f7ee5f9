// The player's folders stand on floors, and a folder includes only folders
// on lower floors: the platform at the bottom, the game room that wires the
// parts at the top. The build enforces it for what each folder's library
// compiles (player/CMakeLists.txt); this test reads every include of every
// file, headers that no file of their own folder includes among them, and
// keeps the table of floors that the build's libraries follow.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// The folder a line includes from, as in #include "player/FOLDER/..."; empty
// for any other line.
std::string IncludedFolder(const std::string& line) {
  const std::string start = "#include \"player/";
  const size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line.compare(at, start.size(), start) != 0) return "";
  const size_t from = at + start.size();
  const size_t slash = line.find('/', from);
  return slash == std::string::npos ? "" : line.substr(from, slash - from);
}

// Each folder's floor; main.cpp (the folder "") is the top.
const std::map<std::string, int>& Floors() {
  static const std::map<std::string, int> floors = {
      {"platform", 2}, {"resources", 3}, {"imaging", 3}, {"core", 4},  {"scene", 5},
      {"audio", 5},    {"text", 6},      {"script", 7},  {"persist", 8}, {"ui", 9},
      {"game", 10},    {"", 11},
  };
  return floors;
}

TEST(IncludeFloors, EveryFolderIncludesOnlyTheFloorsBelowIt) {
  const fs::path root = fs::path(VELVIN_SOURCE_DIR) / "player";
  std::set<std::string> upward;
  int files = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const fs::path rel = fs::relative(e.path(), root);
    const std::string folder = rel.has_parent_path() ? rel.begin()->string() : "";
    const auto own = Floors().find(folder);
    ASSERT_NE(own, Floors().end()) << "player/" << folder << " has no floor";
    ++files;
    std::ifstream in(e.path());
    std::string line;
    std::set<std::string> reached;
    while (std::getline(in, line)) {
      const std::string to = IncludedFolder(line);
      if (to.empty() || to == folder) continue;
      const auto target = Floors().find(to);
      ASSERT_NE(target, Floors().end()) << rel << " includes player/" << to;
      if (target->second >= own->second) reached.insert(to);
    }
    for (const std::string& to : reached) upward.insert(rel.generic_string() + " -> " + to);
  }
  EXPECT_GT(files, 100);
  for (const std::string& edge : upward) ADD_FAILURE() << "an include runs upwards: " << edge;
}

}  // namespace
