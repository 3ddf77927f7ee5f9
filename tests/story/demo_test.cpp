// The demo's headless run (scripts/demo-headless.input) played as the demo
// plays it: from the title into the story, through the first choice, a save
// from the popup menu and its load; then its screenshots on one contact
// sheet.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sample_game_run.h"

namespace {

using namespace sample_game;

struct Shot {
  int frame;
  std::string path;
};

TEST(Demo, HeadlessRunSavesAndLoadsAndMakesItsContactSheet) {
  const fs::path dir = fs::path(testing::TempDir()) / "velvin-demo";
  fs::remove_all(dir);
  const fs::path home = dir / "home";
  MakeHome(home);
  const std::string input = std::string(VELVIN_SOURCE_DIR) + "/scripts/demo-headless.input";
  std::ifstream in(input);
  ASSERT_TRUE(in) << input;
  std::vector<Shot> shots;
  std::string args, files, line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string tag;
    Shot s;
    if (!(words >> tag >> s.frame) || tag != "#shot") continue;
    s.path = (dir / ("frame" + std::to_string(s.frame) + ".png")).string();
    args += " --screenshot " + s.path + "@" + std::to_string(s.frame);
    files += " " + s.path;
    shots.push_back(s);
  }
  ASSERT_GE(shots.size(), 8u);
  ASSERT_EQ(RunCommand(kBin + "/velvin --home " + home.string() + " --headless --input " + input +
                       args + " >/dev/null 2>" + (dir / "stderr.txt").string()),
            0);
  for (const Shot& s : shots) EXPECT_NE(PixelChecksum(s.path), 0u) << s.path;
  // The save the run made, and the page it loaded back (the last shot).
  EXPECT_GE(fs::file_size(home / "data" / "save" / "save001.dat"), 26984u);
  // Ayumi and Chihiro on the slope with the saved line, as before the save.
  const uint64_t loaded = PixelChecksum(shots.back().path);
  EXPECT_EQ(loaded, 0xf772434073c0f4b0ull) << std::hex << "0x" << loaded << "ull";

  const std::string sheet = (dir / "sheet.png").string();
  ASSERT_EQ(RunCommand(kBin + "/contact_sheet " + sheet + files), 0);
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, sheet.c_str()));
  png_image_free(&img);
  // Halved pictures in rows of four, 8 pixels apart.
  const unsigned rows = static_cast<unsigned>((shots.size() + 3) / 4);
  EXPECT_EQ(img.width, 8u + 4u * (320u + 8u));
  EXPECT_EQ(img.height, 8u + rows * (240u + 8u));
}

}  // namespace
