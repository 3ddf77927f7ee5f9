#include "common/profile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    ProfileDiscard();
    char tmpl[] = "/tmp/velvin-profile-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    path_ = root_ + "/velvin.cfg";
  }
  void TearDown() override {
    ProfileDiscard();
    fs::remove_all(root_);
  }
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string root_, path_;
};

TEST_F(Profile, Reads) {
  Write(
      "[SOUND]\r\n"
      "BGM_VOL = 80\r\n"
      "EMPTY=\r\n"
      "[ GAME INST FOLDER ]\r\n"
      "DATA01=\"..\\data\"\r\n"
      "LONG=abcdefghij\r\n"
      "[SOUND]\r\n"
      "BGM_VOL=20\r\n"
      "SE_VOL=0x10\r\n"
      "[OTHER]\nBARE=5\rCR=6\r\n");
  struct {
    const char* section;
    const char* key;
    int32_t expected;
  } ints[] = {
      {"SOUND", "BGM_VOL", 80},  // the first of two sections of the same name
      {"sound", "se_vol", 16},   // found in the second when the first lacks it
      {"SOUND", "EMPTY", -1},    // an empty value keeps the default
      {"SOUND", "MISSING", -1}, {"NOSECTION", "BGM_VOL", -1},
      {"OTHER", "BARE", 5},  // bare LF and bare CR end lines too
      {"OTHER", "CR", 6},
  };
  for (const auto& c : ints) {
    EXPECT_EQ(ProfileGetInt(c.section, c.key, -1, path_.c_str()), c.expected)
        << c.section << "/" << c.key;
  }
  char out[16];
  EXPECT_EQ(ProfileGetString("GAMEINSTFOLDER", "DATA01", "def", out, 15, path_.c_str()), 7u);
  EXPECT_STREQ(out, "..\\data");
  // A value longer than the maximum keeps the default.
  EXPECT_EQ(ProfileGetString("GAMEINSTFOLDER", "LONG", "def", out, 9, path_.c_str()), 3u);
  EXPECT_STREQ(out, "def");
  EXPECT_EQ(ProfileGetString("GAMEINSTFOLDER", "LONG", "def", out, 10, path_.c_str()), 10u);
  EXPECT_EQ(ProfileGetString("SOUND", "EMPTY", "dflt", out, 15, path_.c_str()), 4u);
  EXPECT_EQ(ProfileGetInt("SOUND", "BGM_VOL", -1, (root_ + "/missing.cfg").c_str()), -1);
}

TEST_F(Profile, WritesNewKeysFirstAndNewSectionsLast) {
  Write("[A]\r\nX=1\r\n[B]\r\nY=2\r\n");
  ProfileSetString("A", "Z", "3", path_.c_str());
  ProfileSetString("b", "y", "22", path_.c_str());
  ProfileSetString("C", "W", "4", path_.c_str());
  EXPECT_EQ(ProfileGetInt("A", "Z", 0, path_.c_str()), 3);
  ASSERT_TRUE(ProfileFlush());
  EXPECT_EQ(Read(), "[A]\r\nZ=3\r\nX=1\r\n[B]\r\ny=22\r\n[C]\r\nW=4\r\n");
  EXPECT_EQ(ProfileGetInt("B", "Y", 0, path_.c_str()), 22);
}

TEST_F(Profile, LongLinesSurviveARoundTrip) {
  std::string longValue(2000, 'v');
  Write("[A]\r\nKEY=" + longValue + "\r\n");
  ProfileSetString("A", "OTHER", "1", path_.c_str());
  ASSERT_TRUE(ProfileFlush());
  EXPECT_EQ(Read(), "[A]\r\nOTHER=1\r\nKEY=" + longValue + "\r\n");
}

TEST_F(Profile, EachFileKeepsItsOwnEdits) {
  // Reading the game data between the settings' edits must not lose them.
  const std::string other = root_ + "/gamedata.cfg";
  std::ofstream(other, std::ios::binary) << "[SCENES]\r\nCOUNT=3\r\n";
  ProfileSetString("A", "X", "1", path_.c_str());
  EXPECT_EQ(ProfileGetInt("SCENES", "COUNT", 0, other.c_str()), 3);
  EXPECT_EQ(ProfileGetInt("A", "X", 7, other.c_str()), 7);
  ProfileDiscard(other.c_str());
  ProfileSetString("A", "Y", "2", path_.c_str());
  EXPECT_EQ(ProfileGetInt("A", "X", 7, path_.c_str()), 1);
  ProfileSetString("SCENES", "COUNT", "4", other.c_str());
  // Flushing one file leaves the other cached with its edits.
  ASSERT_TRUE(ProfileFlush(path_.c_str()));
  EXPECT_EQ(Read(), "[A]\r\nY=2\r\nX=1\r\n");
  EXPECT_EQ(ProfileGetInt("SCENES", "COUNT", 0, other.c_str()), 4);
  ASSERT_TRUE(ProfileFlush());
  std::ifstream in(other, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "[SCENES]\r\nCOUNT=4\r\n");
}

TEST_F(Profile, AFileIsWrittenOnlyWhenAValueChanged) {
  // Read only, the missing file is not created (no empty file after a first
  // run); set to what it holds, the file keeps its bytes (bare LF included)
  // and its inode; a real change writes it.
  EXPECT_EQ(ProfileGetInt("A", "X", 7, path_.c_str()), 7);
  ASSERT_TRUE(ProfileFlush());
  EXPECT_FALSE(fs::exists(path_));

  const std::string text = "[A]\nX=1\n; a note\n[B]\nY=two\n";
  Write(text);
  struct stat before {};
  ASSERT_EQ(::stat(path_.c_str(), &before), 0);
  ProfileSetString("a", "X", "1", path_.c_str());
  ProfileSetString("B", "Y", "two", path_.c_str());
  ASSERT_TRUE(ProfileFlush());
  struct stat after {};
  ASSERT_EQ(::stat(path_.c_str(), &after), 0);
  EXPECT_EQ(Read(), text);
  EXPECT_EQ(after.st_ino, before.st_ino);

  ProfileSetString("A", "X", "2", path_.c_str());
  ASSERT_TRUE(ProfileFlush());
  EXPECT_EQ(Read(), "[A]\r\nX=2\r\n; a note\r\n[B]\r\nY=two\r\n");
}

TEST_F(Profile, AFileThatCannotBeReadIsNeverReplaced) {
  // Something is at the path but cannot be read as a file: it must survive
  // the exit whatever was set, and the flush says it was not written.
  struct Case {
    const char* what;
    bool needsUnprivileged;  // permissions do not stop the superuser
    std::function<void(const std::string&)> make;
    std::function<bool(const std::string&)> intact;
  };
  const std::string target = root_ + "/unmounted/velvin.cfg";
  const Case cases[] = {
      {"no read permission", true,
       [&](const std::string& p) {
         std::ofstream(p, std::ios::binary) << "[A]\r\nX=5\r\n";
         fs::permissions(p, fs::perms::owner_write);
       },
       [&](const std::string& p) {
         fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
         std::ifstream in(p, std::ios::binary);
         std::stringstream ss;
         ss << in.rdbuf();
         return ss.str() == "[A]\r\nX=5\r\n";
       }},
      {"a link to a drive that is gone",
       false, [&](const std::string& p) { fs::create_symlink(target, p); },
       [&](const std::string& p) {
         return fs::is_symlink(p) && fs::read_symlink(p) == target;
       }},
      {"a named pipe", false,
       [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       [](const std::string& p) { return fs::is_fifo(p); }},
      // Read, but zeroed blocks show the file was damaged: the reader's
      // lines are kept for repair rather than rewritten around.
      {"zeroed bytes", false,
       [](const std::string& p) {
         std::ofstream(p, std::ios::binary) << "[B]\r\nY=1\r\n" << std::string(8, '\0');
       },
       [](const std::string& p) {
         std::ifstream in(p, std::ios::binary);
         std::stringstream ss;
         ss << in.rdbuf();
         return ss.str() == "[B]\r\nY=1\r\n" + std::string(8, '\0');
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsUnprivileged && ::geteuid() == 0) continue;
    fs::remove(path_);
    c.make(path_);
    EXPECT_EQ(ProfileGetInt("A", "X", 7, path_.c_str()), 7);
    EXPECT_NE(ProfileFault(path_.c_str()), "");
    ProfileSetString("A", "X", "1", path_.c_str());
    EXPECT_FALSE(ProfileFlush());
    EXPECT_TRUE(c.intact(path_));
    fs::remove(path_);
  }
}

TEST_F(Profile, FailedFlushKeepsTheOldFile) {
  std::string bad = root_ + "/nofolder/velvin.cfg";
  ProfileSetString("A", "X", "1", bad.c_str());
  EXPECT_FALSE(ProfileFlush());

  // A disk that fills up half-way through the write: the old file stays as it
  // was and no temporary file is left beside it. A file size limit stands in
  // for the full disk (and works for root, unlike a read-only folder).
  ProfileDiscard();
  const std::string old = "[A]\r\nX=old\r\n";
  Write(old);
  ProfileSetString("A", "X", "a value long enough to pass the limit", path_.c_str());
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = saved;
  tight.rlim_cur = old.size();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  const bool flushed = ProfileFlush();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(flushed);
  EXPECT_EQ(Read(), old);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(root_)) ++files;
  EXPECT_EQ(files, 1u);
}

}  // namespace
