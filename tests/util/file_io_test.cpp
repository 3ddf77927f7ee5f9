/*
 * Exercises the file helpers against a fresh temporary folder for each test: sizes and existence,
 * offset reads and whole loads, partial and atomic writes, memory mapping, folder creation and
 * case-insensitive path resolution. TempFolder's SetUp creates the folder before each test and
 * TearDown removes it with everything inside, so every test starts empty. Path joins a relative
 * name onto that folder, and Write creates the parent folders before it stores the bytes. The last
 * test needs no folder: it checks the Shift-JIS and UTF-8 conversions that data paths pass through
 * on their way to the host.
 */
#include "common/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/host_path.h"

namespace {

namespace fs = std::filesystem;

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/velvin-fileio-XXXXXX";
    // mkdtemp replaces the trailing XXXXXX in place with a unique suffix and creates the folder,
    // so tmpl must be a writable array and not a string literal.
    root_ = ::mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string Path(const std::string& rel) const { return root_ + "/" + rel; }
  void Write(const std::string& rel, const std::string& bytes) {
    // The parent folders are created first so that names like BGM/Track.mp3 can be written in one
    // call, because the stream cannot create a file in a missing folder.
    fs::create_directories(fs::path(Path(rel)).parent_path());
    std::ofstream(Path(rel), std::ios::binary) << bytes;
  }
  std::string root_;
};

TEST_F(TempFolder, WholeAndPartialReads) {
  Write("a.bin", "0123456789");
  EXPECT_EQ(FileSize(Path("a.bin")), 10);
  EXPECT_EQ(FileSize(Path("missing")), -1);
  EXPECT_EQ(FileSize(root_), -1);  // a folder is not a file
  EXPECT_EQ(FileExists(Path("a.bin")), 1);
  EXPECT_EQ(FileExists(Path("missing")), 0);

  char buf[8] = {};
  // Reading from offset 3 from the start for 4 bytes gives "3456" from the ten-byte file.
  EXPECT_EQ(ReadFilePart(Path("a.bin"), buf, kFromStart, 3, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "3456");
  // With kFromEnd, -2 starts two bytes before the end, so a request for 8 bytes returns only the 2
  // that remain: the result is the count read, not the count asked.
  EXPECT_EQ(ReadFilePart(Path("a.bin"), buf, kFromEnd, -2, 8), 2u);
  EXPECT_EQ(std::string(buf, 2), "89");
  EXPECT_EQ(ReadFilePart(Path("missing"), buf, kFromStart, 0, 4), 0u);

  size_t size = 0;
  // Even with a third argument of 4, size reports all 10 bytes and the block holds them all.
  auto block = LoadFile(Path("a.bin"), &size, 4);
  ASSERT_TRUE(block);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block.get()), 10), "0123456789");
  EXPECT_EQ(LoadFile(Path("missing"), &size), nullptr);
}

TEST_F(TempFolder, WritesCreateKeepOrTruncate) {
  // A last argument of 1 creates or truncates the file, while 0 keeps it and overwrites in place,
  // so "XY" at offset 2 turns abcdef into abXYef.
  EXPECT_EQ(WriteFilePart(Path("w.bin"), "abcdef", kFromStart, 0, 6, 1), 6u);
  EXPECT_EQ(WriteFilePart(Path("w.bin"), "XY", kFromStart, 2, 2, 0), 2u);
  size_t size = 0;
  auto block = LoadFile(Path("w.bin"), &size);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block.get()), size), "abXYef");
  EXPECT_EQ(WriteFilePart(Path("w.bin"), "Q", kFromStart, 0, 1, 1), 1u);
  EXPECT_EQ(FileSize(Path("w.bin")), 1);
  // Missing parent folders are not created, so the write fails and returns 0.
  EXPECT_EQ(WriteFilePart(Path("no/such/folder/x"), "Q", kFromStart, 0, 1, 1), 0u);
}

TEST_F(TempFolder, AtomicReplaceLeavesNoTemporaryFiles) {
  Write("cfg.txt", "old");
  ::chmod(Path("cfg.txt").c_str(), 0600);
  // The replacement must keep the 0600 mode set just before and leave only cfg.txt in the folder,
  // so no temporary file from the swap remains.
  EXPECT_TRUE(WriteFileAtomic(Path("cfg.txt"), "new contents", 12));
  size_t size = 0;
  auto block = LoadFile(Path("cfg.txt"), &size);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block.get()), size), "new contents");
  EXPECT_EQ(fs::status(Path("cfg.txt")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  int files = 0;
  for (auto& e : fs::directory_iterator(root_)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
  EXPECT_FALSE(WriteFileAtomic(Path("no/such/folder/x"), "a", 1));
}

TEST_F(TempFolder, MappedFilesAndFolderCreation) {
  Write("BGM/Track.mp3", "mapped bytes");
  Write("empty", "");
  // map is reused by the opens below, so each failed Open must also reset the data pointer and
  // size left by the earlier success.
  MappedFile map;
  ASSERT_TRUE(map.Open(Path("bgm/TRACK.MP3")));  // resolved like every other routine
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(map.data()), map.size()), "mapped bytes");
  for (const char* bad : {"missing", "empty", ""}) {
    EXPECT_FALSE(map.Open(Path(bad))) << bad;  // a failed open leaves nothing open
    EXPECT_EQ(map.data(), nullptr) << bad;
    EXPECT_EQ(map.size(), 0u) << bad;
  }

  EXPECT_TRUE(CreateFolder(Path("save")));
  EXPECT_TRUE(fs::is_directory(Path("save")));
  EXPECT_TRUE(CreateFolder(Path("save")));   // already there
  EXPECT_TRUE(CreateFolder(Path("SAVE")));   // there under another case
  // The second call found "save" without regard to case and made no second folder.
  EXPECT_FALSE(fs::exists(Path("SAVE")));
  EXPECT_FALSE(CreateFolder(Path("empty")));  // a file is in the way
  EXPECT_FALSE(CreateFolder(Path("no/such/save")));
}

TEST_F(TempFolder, CaseInsensitiveResolution) {
  Write("AdvData/MUSIC/001.pcm", "pcm");
  struct {
    const char* request;
    const char* found;
  } cases[] = {
      {"AdvData/MUSIC/001.pcm", "AdvData/MUSIC/001.pcm"},
      {"ADVDATA/Music/001.PCM", "AdvData/MUSIC/001.pcm"},
      {"advdata/music/./001.pcm", "AdvData/MUSIC/./001.pcm"},
      {"ADVDATA/new/file.txt", "AdvData/new/file.txt"},  // the missing rest is kept
  };
  // Each existing component takes its on-disk spelling, "." is kept as written, and components
  // that do not exist are appended as requested.
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveHostPath(Path(c.request)), Path(c.found)) << c.request;
  }
  EXPECT_EQ(FileSize(Path("ADVDATA/Music/001.PCM")), 3);
  // JoinDataPath turns the backslash separators into '/' before the case-insensitive lookup finds
  // the 3-byte file.
  EXPECT_EQ(FileSize(JoinDataPath(root_, "ADVDATA\\Music\\001.pcm")), 3);
}

TEST(HostPath, ConvertsAtTheBoundary) {
  // "音楽\bgm" in Shift-JIS; 0x8A 0x79 ends in a byte that is not '\'.
  EXPECT_EQ(DataPathToHost("\x89\xB9\x8A\x79\\bgm"), "\xE9\x9F\xB3\xE6\xA5\xBD/bgm");
  // A character whose trail byte is 0x5C keeps it: only real separators turn.
  EXPECT_EQ(DataPathToHost("\x95\x5C\\x"), "\xE8\xA1\xA8/x");
  // The reverse conversion gives back both bytes, including the 0x5C trail byte.
  EXPECT_EQ(Utf8ToSjis("\xE8\xA1\xA8"), "\x95\x5C");
  // A trailing slash on the base and a leading backslash on the data path collapse into one
  // separator.
  EXPECT_EQ(JoinDataPath("/data/", "\\bgm\\001.mp3"), "/data/bgm/001.mp3");
  // A byte that starts no valid character becomes U+FFFD, and the text on either side of it is
  // kept.
  EXPECT_EQ(SjisToUtf8("a\xFF"
                       "b"),
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace
