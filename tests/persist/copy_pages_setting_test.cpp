// COPY_PAGES in the player's own section of velvin.cfg: exactly 1 is on,
// anything else (absent, garbled) is off, and the hand-written line is still
// in the file after the player has written its settings back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/profile.h"
#include "player/core/settings.h"
#include "player/persist/configuration.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(CopyPagesSetting, OnlyOneIsOnAndTheLineSurvivesTheWriteBack) {
  const fs::path path = fs::path(testing::TempDir()) / "velvin-copy-pages.cfg";
  const struct {
    const char* file;  // the configuration file as the reader left it
    int32_t copyPages;
  } cases[] = {
      {"[VELVIN]\r\nCOPY_PAGES=1\r\n", 1},
      {"[MUSIC_CONFIG]\r\nPCM=0\r\n[VELVIN]\r\nCOPY_PAGES=1\r\n", 1},
      {"[VELVIN]\r\nCOPY_PAGES=0\r\n", 0},
      {"[VELVIN]\r\nCOPY_PAGES=yes\r\n", 0},
      {"[VELVIN]\r\nCOPY_PAGES=1x\r\n", 0},
      {"[VELVIN]\r\nCOPY_PAGES=2\r\n", 0},
      {"[VELVIN]\r\nCOPY_PAGES=\r\n", 0},
      {"[SYSTEM_CONFIG]\r\nCOPY_PAGES=1\r\n", 0},  // another section's key is not ours
      {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ProfileDiscard();
    {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;
    }
    Settings settings;
    settings.copyPages = 7;
    ReadSettingsKeys(settings, path.c_str());
    EXPECT_EQ(settings.copyPages, c.copyPages);

    WriteSettingsKeys(settings, "", path.c_str());
    ASSERT_TRUE(ProfileFlush(path.c_str()));
    const std::string written = Slurp(path);
    EXPECT_NE(written.find("[MESSAGE_CONFIG]\r\n"), std::string::npos) << "written back";
    const std::string file = c.file;
    const size_t own = file.find("[VELVIN]\r\n");
    if (own != std::string::npos) {
      EXPECT_NE(written.find(file.substr(own)), std::string::npos) << written;
    }
  }
  ProfileDiscard();
  fs::remove(path);
}

}  // namespace
