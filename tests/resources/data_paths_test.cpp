/*
 * Checks how the player turns configured folder strings into real data paths. SetUp builds a fresh
 * tree under the system temp folder, named from the process id and the test's name, and derives
 * paths_ from its "game/prog" folder. Tests create files with Touch or rewrite the configuration
 * with WriteConfig, then call ResolveFolder, ResolveDataFolder or SetDataPaths on a copy of
 * paths_. WriteConfig and TearDown both call ProfileDiscard, and TearDown removes the whole tree.
 */
#include "player/resources/data_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/profile.h"

namespace {

namespace fs = std::filesystem;

// A program folder "root/game/prog/" beside "root/game/other/".
class DataPathsTest : public ::testing::Test {
 protected:
  // Joining the process id and the test name gives each test, and each parallel run, its own tree.
  // root_ keeps a trailing '/' so expectations can simply append relative paths such as
  // "game/prog/".
  void SetUp() override {
    root_ = (fs::temp_directory_path() /
             ("data_paths_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                .string() +
            "/";
    // Clears anything left by an earlier run with the same process id and test name before the
    // program folder is created.
    fs::remove_all(root_);
    fs::create_directories(root_ + "game/prog");
    paths_ = MakeDataPaths(root_ + "game/prog");
  }
  void TearDown() override {
    ProfileDiscard();
    fs::remove_all(root_);
  }

  // Only a file's existence is checked later, so one byte of content is enough; parent folders are
  // created first so deep paths work.
  void Touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "x";
  }

  void WriteConfig(const std::vector<std::string>& lines) {
    // Binary mode keeps the "\r\n" endings byte for byte on every platform.
    std::ofstream out(paths_.configFile, std::ios::binary);
    out << "[GAME_INST_FOLDER]\r\n";
    for (const std::string& line : lines) out << line << "\r\n";
    out.close();
    ProfileDiscard();
  }

  std::string root_;
  DataPaths paths_;
};

// With an empty pack name every case is expected to return 1, even for folders that were never
// created, so only the path arithmetic is checked here.
TEST_F(DataPathsTest, ResolvesConfiguredFolders) {
  struct Case {
    const char* configured;
    std::string expected;  // after root_, or absolute when it starts with '/'
  };
  // Both '\\' and '/' separate, "." and ".." collapse, a drive prefix is dropped and leaves a
  // rooted path, and a leading separator makes the result absolute. Example: "..\\other\\" from
  // game/prog/ climbs to game/ and then adds other/.
  const Case cases[] = {
      {"", "game/prog/"},
      {"data\\", "game/prog/data/"},
      {".\\data\\", "game/prog/data/"},
      {"data", "game/prog/data/"},  // a missing trailing separator is added
      {"sub/dir/", "game/prog/sub/dir/"},
      {"..\\other\\", "game/other/"},
      {"..\\..\\top\\", "top/"},
      {"a\\..\\b\\", "game/prog/b/"},
      {"..\\", "game/"},
      // Folder names in Shift-JIS: the trail byte of 0x83 0x5C is not a separator.
      {"\x83\x5c\x83\x74\x83\x67\\", "game/prog/\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88/"},
      {"\\Storage Card\\data\\", "/Storage Card/data/"},
      {"/mnt/card/data/", "/mnt/card/data/"},
      {"E:\\Card\\data\\", "/Card/data/"},
      {"e:data\\", "/data/"},
  };
  for (const Case& c : cases) {
    std::string folder;
    EXPECT_EQ(ResolveFolder(paths_, c.configured, &folder, ""), 1) << c.configured;
    // Expectations starting with '/' are absolute; all others are taken relative to root_.
    const std::string expected = c.expected.front() == '/' ? c.expected : root_ + c.expected;
    EXPECT_EQ(folder, expected) << c.configured;
  }
  // Nothing climbs above the root.
  std::string folder;
  std::string deep;
  // Thirty "..\\" steps climb more levels than the temp tree has, yet the result stops at "/" and
  // keeps only "x/".
  for (int i = 0; i < 30; ++i) deep += "..\\";
  ResolveFolder(paths_, (deep + "x\\").c_str(), &folder, "");
  EXPECT_EQ(folder, "/x/");
}

// A folder counts only when the named pack file is in it. other/ holds grpack_v.mlz, so it passes
// for that name but not for grpack.mlz, and voiceonly/ holds only voice.mlz.
TEST_F(DataPathsTest, AFolderIsUsableOnlyWithTheGraphicsPack) {
  Touch(root_ + "game/other/grpack_v.mlz");
  Touch(root_ + "game/voiceonly/voice.mlz");
  std::string folder;
  EXPECT_EQ(ResolveFolder(paths_, "..\\other\\", &folder, "grpack_v.mlz"), 1);
  EXPECT_EQ(ResolveFolder(paths_, "..\\other\\", &folder, "grpack.mlz"), 0);
  EXPECT_EQ(ResolveFolder(paths_, "..\\voiceonly\\", &folder, "grpack_v.mlz"), 0);
}

// Keys DATA01 to DATA05 are tried in order, and the first folder holding the pack is taken with a
// result of 1. Otherwise the result is 0 and the folder falls back to moduleDir + "data/". In both
// outcomes imagePack is dataFolder plus the pack name.
TEST_F(DataPathsTest, TakesTheFirstUsableKeyOfFive) {
  Touch(root_ + "game/other/grpack_v.mlz");
  Touch(root_ + "game/voiceonly/voice.mlz");
  Touch(root_ + "game/third/grpack_v.mlz");
  struct Case {
    const char* what;
    std::vector<std::string> config;
    int taken;
    std::string data;  // after root_
  };
  const std::vector<Case> cases = {
      {"second key after an empty first", {"DATA01=", "DATA02=..\\other\\"}, 1, "game/other/"},
      {"folder without the graphics pack skipped",
       {"DATA01=..\\voiceonly\\", "DATA02=..\\third\\"},
       1,
       "game/third/"},
      {"first usable wins", {"DATA03=..\\third\\", "DATA04=..\\other\\"}, 1, "game/third/"},
      {"fifth key read", {"DATA05=..\\other\\"}, 1, "game/other/"},
      {"sixth key ignored", {"DATA06=..\\other\\"}, 0, "game/prog/data/"},
      {"only unusable folders",
       {"DATA01=..\\voiceonly\\", "DATA02=nowhere\\"},
       0,
       "game/prog/data/"},
      {"no section", {}, 0, "game/prog/data/"},
  };
  for (const Case& c : cases) {
    WriteConfig(c.config);
    // Each case works on a fresh copy, so one case's resolved folder cannot leak into the next.
    DataPaths paths = paths_;
    EXPECT_EQ(ResolveDataFolder(paths, paths.configFile, "grpack_v.mlz"), c.taken) << c.what;
    EXPECT_EQ(paths.dataFolder, root_ + c.data) << c.what;
    EXPECT_EQ(paths.imagePack, root_ + c.data + "grpack_v.mlz") << c.what;
  }
  // With the file itself gone, the result is still 0 and the same fallback folder.
  fs::remove(paths_.configFile);
  ProfileDiscard();
  DataPaths paths = paths_;
  EXPECT_EQ(ResolveDataFolder(paths, paths.configFile, "grpack_v.mlz"), 0) << "no configuration";
  EXPECT_EQ(paths.dataFolder, paths_.moduleDir + "data/");
}

TEST_F(DataPathsTest, SetsEveryPathAndCreatesTheSaveFolder) {
  const std::string d = root_ + "game/other/";
  fs::create_directories(d);
  DataPaths paths = paths_;
  // The folder is given without a trailing '/', yet every derived path below expects one.
  // scriptPack reuses the image pack name, while voice.mlz, bgm/ and se/ are fixed names under the
  // data folder.
  SetDataPaths(paths, root_ + "game/other", "grpack.mlz");
  EXPECT_EQ(paths.dataFolder, d);
  EXPECT_EQ(paths.imagePack, d + "grpack.mlz");
  EXPECT_EQ(paths.scriptPack, d + "grpack.mlz");
  EXPECT_EQ(paths.voicePack, d + "voice.mlz");
  EXPECT_EQ(paths.musicFolder, d + "bgm/");
  EXPECT_EQ(paths.effectFolder, d + "se/");
  EXPECT_EQ(paths.dataRoot, d);
  EXPECT_EQ(paths.saveFolder, d + "save/");
  EXPECT_TRUE(fs::is_directory(d + "save"));
  // The configuration file stays beside the program, whatever data folder was set.
  EXPECT_EQ(paths_.configFile, paths_.moduleDir + "velvin.cfg");

  // A save folder copied with another letter case is used as it is.
  const std::string e = root_ + "game/copied/";
  // An existing "SAVE" is matched without regard to case, so no second lower-case folder is
  // created beside it.
  fs::create_directories(e + "SAVE");
  SetDataPaths(paths, e, "grpack.mlz");
  EXPECT_EQ(paths.saveFolder, e + "SAVE/");
  EXPECT_FALSE(fs::exists(e + "save"));

  // A data folder that does not exist: one level is created, no more.
  SetDataPaths(paths, root_ + "missing/data/", "grpack.mlz");
  EXPECT_EQ(paths.saveFolder, root_ + "missing/data/save/");
  EXPECT_FALSE(fs::exists(root_ + "missing"));
}

// The boundary lies between 639 and 640: widths of 640 and above take grpack_v.mlz, and narrower
// ones take grpack.mlz.
TEST(GraphicsPackName, DependsOnTheTargetWidth) {
  EXPECT_STREQ(GraphicsPackName(640), "grpack_v.mlz");
  EXPECT_STREQ(GraphicsPackName(800), "grpack_v.mlz");
  EXPECT_STREQ(GraphicsPackName(639), "grpack.mlz");
  EXPECT_STREQ(GraphicsPackName(320), "grpack.mlz");
}

TEST(ModuleDirectory, IsTheFolderOfTheRunningProgram) {
  const std::string dir = ModuleDirectory();
  ASSERT_FALSE(dir.empty());
  // The directory ends with '/' and contains the test_resources folder of the build.
  EXPECT_EQ(dir.back(), '/');
  EXPECT_TRUE(fs::exists(dir + "test_resources"));
}

}  // namespace
