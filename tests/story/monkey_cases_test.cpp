// The runs of scripts/monkey that once failed, played again: each case under
// tests/monkey/ holds the run's input script, its arguments and the home as
// the run found it (home-before: velvin.cfg and the save folder another run
// left, perhaps killed halfway). The player must play it to its end with exit
// code 0 and say nothing of a damaged file, a save it cannot load or a scene
// that stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sample_game_run.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> MonkeyCases() {
  std::vector<fs::path> cases;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(VELVIN_SOURCE_DIR) / "tests/monkey", ec)) {
    if (e.is_directory()) cases.push_back(e.path());
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

TEST(MonkeyCases, EachKeptRunPlaysToItsEnd) {
  const std::vector<fs::path> cases = MonkeyCases();
  if (cases.empty()) GTEST_SKIP() << "no kept monkey runs";
  const char* const faults[] = {"Sanitizer",       "runtime error", "is damaged",
                                "cannot be read",  "was not loaded", "scene stopped",
                                "already runs",    "cannot write",   "cannot be written"};
  for (const fs::path& c : cases) {
    SCOPED_TRACE(c.filename().string());
    const fs::path dir = fs::path(testing::TempDir()) / ("velvin-monkey-" + c.filename().string());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path home = dir / "home";
    fs::copy(c / "home-before", home, fs::copy_options::recursive);
    sample_game::MakeHome(home);
    std::string args;
    std::ifstream lines(c / "args");
    for (std::string word; std::getline(lines, word);) args += " '" + word + "'";
    const fs::path err = dir / "stderr.txt";
    EXPECT_EQ(sample_game::RunCommand(sample_game::kBin + "/velvin --home " + home.string() +
                                      " --input " + (c / "input.txt").string() + args +
                                      " >/dev/null 2>" + err.string()),
              0);
    const std::string said = sample_game::ReadText(err);
    for (const char* fault : faults) EXPECT_EQ(said.find(fault), std::string::npos) << said;
  }
}

}  // namespace
