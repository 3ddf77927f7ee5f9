// The player's folders stand on floors, and a folder includes only folders
// on lower floors: the platform at the bottom, the game room that wires the
// parts at the top. Every include in player/ is read and checked against the
// floors; the includes that still run upwards are listed below and may only
// go away.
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

// Files that still include a folder on their own floor or above: the engine
// still owns the script, the saves and the message window.
const std::set<std::string>& KnownUpward() {
  static const std::set<std::string> known = {
      "core/engine.cpp -> persist",
      "core/engine.cpp -> script",
      "core/engine.cpp -> text",
      "core/engine.h -> text",
  };
  return known;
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
  for (const std::string& edge : upward) {
    EXPECT_TRUE(KnownUpward().count(edge)) << "an include runs upwards: " << edge;
  }
  for (const std::string& edge : KnownUpward()) {
    EXPECT_TRUE(upward.count(edge)) << "no longer upwards, take it off the list: " << edge;
  }
}

}  // namespace
