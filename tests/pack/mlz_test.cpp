// Runs the mlz tool as a user would.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/pack_writer.h"

namespace {

namespace fs = std::filesystem;

// Exit status of one tool run, or -1 when the process did not exit normally, with everything it
// wrote to standard output and standard error.
struct Result {
  int status;
  std::string out, err;
};

// Reads the whole file as raw bytes, so binary pack contents and UTF-8 names compare exactly.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates missing parent folders first, so MakeTree can place files at any depth.
void Spit(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Wraps s in single quotes for the shell. Each embedded quote closes the quoting, adds an escaped
// quote and reopens it, so a'b becomes 'a'\''b'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class MlzTest : public ::testing::Test {
 protected:
  // The folder is named after the process id and the test name, so parallel runs and separate
  // tests never share files; remove_all first clears whatever an earlier run left.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("mlz_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the built mlz binary through the shell with every argument quoted. Its output goes to two
  // files in dir_ that each call overwrites and then reads back. WEXITSTATUS is used only when the
  // child exited normally; a death by signal gives -1, which no test expects.
  Result Mlz(const std::vector<std::string>& args) {
    std::string cmd = Quote(std::string(VELVIN_BIN_DIR) + "/mlz");
    for (const std::string& a : args) cmd += " " + Quote(a);
    const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
    cmd += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
  }

  std::string P(const char* rel) const { return (dir_ / rel).string(); }

  // A tree with nested folders, a Japanese name, an empty file and text
  // worth compressing.
  std::map<std::string, std::string> MakeTree(const fs::path& root) {
    // 300 lines built from only 17 distinct ones, so the script compresses well.
    std::string script;
    for (int i = 0; i < 300; ++i) script += "#TEXT line " + std::to_string(i % 17) + "\r\n";
    std::map<std::string, std::string> files = {
        {"AdvData/mes/start.mes", script},
        {"AdvData/mes/empty.mes", ""},
        {"bg/bg01.rbp", std::string("\0\1\2\3RBP7", 8)},
        {"VOICE/\xe3\x81\x82\xe3\x81\x84.ogg", "OggS voice"},  // "あい.ogg"
        {"top.bin", std::string(5000, '\xAB')},
    };
    // The map, keyed by '/'-separated relative path, is what later checks compare extracted files
    // against.
    for (const auto& [rel, bytes] : files) Spit(root / rel, bytes);
    return files;
  }

  fs::path dir_;
};

TEST_F(MlzTest, CreateVerifyExtractAllReproducesTheTree) {
  const auto files = MakeTree(dir_ / "src");
  const std::string pack = P("out.mlz");
  // --compress may repeat. *.BIN has to match top.bin regardless of case, or the final size check
  // fails, since top.bin alone is 5000 bytes.
  Result r = Mlz({"create", pack, "--compress", "*.mes", "--compress", "*.BIN", P("src")});
  ASSERT_EQ(r.status, 0) << r.err;

  r = Mlz({"verify", pack});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("good"), std::string::npos) << r.out;

  r = Mlz({"list", pack});
  // In the expected row, the offset 587 is the sum of the stored sizes of entries 0 to 2
  // (empty.mes, start.mes, the voice file), so it moves whenever the compressed size of start.mes
  // changes.
  ASSERT_EQ(r.status, 0) << r.err;
  // Sorted by path; names in UTF-8 with '\'. Index, method, stored, unpacked, offset, name.
  EXPECT_NE(r.out.find("    3  stored           8           8         587  bg\\bg01.rbp"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  lzss  "), std::string::npos);
  EXPECT_NE(r.out.find("VOICE\\\xe3\x81\x82\xe3\x81\x84.ogg"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("AdvData\\mes\\start.mes"), std::string::npos) << r.out;
  size_t lines = 0;
  for (char c : r.out) lines += c == '\n';
  // Counts newline characters, so five members give six lines.
  EXPECT_EQ(lines, 1 + files.size()) << "a heading and one line per entry";

  r = Mlz({"extract-all", pack, P("back")});
  ASSERT_EQ(r.status, 0) << r.err;
  size_t found = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "back")) {
    if (!entry.is_regular_file()) continue;
    ++found;
    // generic_string gives '/' separators, so the path matches MakeTree's keys on any platform.
    const std::string rel = entry.path().lexically_relative(dir_ / "back").generic_string();
    ASSERT_TRUE(files.count(rel)) << rel;
    EXPECT_EQ(Slurp(entry.path()), files.at(rel)) << rel;
  }
  // Every found file is known, and the counts are equal, so no member is missing or extra.
  EXPECT_EQ(found, files.size());

  // The same tree makes the same pack, byte for byte.
  ASSERT_EQ(Mlz({"create", P("again.mlz"), "--compress", "*.mes", "--compress", "*.BIN", P("src")})
                .status,
            0);
  EXPECT_EQ(Slurp(pack), Slurp(P("again.mlz")));
  // A pack written into the tree it packs does not take itself in.
  ASSERT_EQ(Mlz({"create", P("src/self.mlz"), P("src")}).status, 0);
  ASSERT_EQ(Mlz({"create", P("src/self.mlz"), P("src")}).status, 0);
  EXPECT_EQ(Mlz({"extract", P("src/self.mlz"), "self.mlz"}).status, 1);
  fs::remove(P("src/self.mlz"));
  // Compression was applied where asked.
  EXPECT_LT(fs::file_size(pack), 5000u);
}

// Members are found without regard to case or to '/' versus '\'. Without -o, the bytes go to
// standard output.
TEST_F(MlzTest, ExtractsOneMemberToAFileOrStandardOutput) {
  const auto files = MakeTree(dir_ / "src");
  const std::string pack = P("p.mlz");
  ASSERT_EQ(Mlz({"create", pack, "--compress", "*", P("src")}).status, 0);
  struct Case {
    const char* name;  // as typed
    const char* file;  // in the tree
  } const cases[] = {
      {"AdvData\\mes\\start.mes", "AdvData/mes/start.mes"},
      {"advdata/MES/start.mes", "AdvData/mes/start.mes"},
      {"voice/\xe3\x81\x82\xe3\x81\x84.OGG", "VOICE/\xe3\x81\x82\xe3\x81\x84.ogg"},
      {"AdvData/mes/empty.mes", "AdvData/mes/empty.mes"},
  };
  for (const Case& c : cases) {
    Result r = Mlz({"extract", pack, c.name});
    EXPECT_EQ(r.status, 0) << c.name << r.err;
    EXPECT_EQ(r.out, files.at(c.file)) << c.name;
    r = Mlz({"extract", pack, c.name, "-o", P("one.bin")});
    EXPECT_EQ(r.status, 0) << c.name << r.err;
    EXPECT_EQ(Slurp(P("one.bin")), files.at(c.file)) << c.name;
  }
  // A name absent from the pack fails with status 1 and a message on standard error.
  Result r = Mlz({"extract", pack, "bg/none.rbp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no member"), std::string::npos) << r.err;
}

TEST_F(MlzTest, ReportsTheFirstFaultOfADamagedPack) {
  MakeTree(dir_ / "src");
  const std::string pack = P("d.mlz");
  ASSERT_EQ(Mlz({"create", pack, "--compress", "*.mes", P("src")}).status, 0);
  // Every case patches a fresh copy of these intact bytes.
  const std::string good = Slurp(pack);
  // Entries in sorted order: 0 empty.mes (lzss), 1 start.mes (lzss), ...
  auto put32 = [](std::string& f, size_t at, uint32_t v) {
    // Little-endian, low byte first, matching the pack's integer fields.
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
  };
  struct Case {
    const char* what;
    std::string file;
    const char* message;
  };
  std::vector<Case> cases;
  // Ten bytes is less than the 16-byte header.
  cases.push_back({"truncated header", good.substr(0, 10), "truncated header"});
  std::string f = good;
  // Changes the fourth magic byte to a value the reader does not accept.
  f[3] = '9';
  cases.push_back({"bad magic", f, "bad magic"});
  f = good;
  // 16 + 84 × 51130564 wraps to 96 in 32 bits, so an unchecked table size would look small.
  put32(f, 4, 51130564);
  cases.push_back({"count overflowing 32 bits", f, "does not fit"});
  // Dropping the last byte leaves the header's size field one larger than the file.
  f = good.substr(0, good.size() - 1);
  cases.push_back({"cut short", f, "size field"});
  f = good;
  // Sets the offset field (+76) of entry 4 far beyond the data.
  put32(f, 16 + 84 * 4 + 76, 0x7FFFFFFF);
  cases.push_back({"member past the end", f, "entry 4 (\"top.bin\")"});
  f = good;
  // Entry 2 claims 11 unpacked bytes against its 10 stored ones; the message must show its name as
  // UTF-8 with '\'.
  put32(f, 16 + 84 * 2 + 68, 11);  // a stored member, named in UTF-8
  cases.push_back({"stored sizes differ", f, "entry 2 (\"VOICE\\\xe3\x81\x82\xe3\x81\x84.ogg\")"});
  f = good;
  // Only entry 1's unpacked size changes, so the table stays consistent and just decoding finds
  // the fault.
  put32(f, 16 + 84 + 68, 100);  // start.mes decodes to far more than 100 bytes
  cases.push_back({"LZSS stream longer than its size", f, "write past its unpacked size"});
  for (const Case& c : cases) {
    // The same pack path is rewritten for each case, then both verify and list run on it.
    Spit(pack, c.file);
    for (const char* command : {"verify", "list"}) {
      Result r = Mlz({command, pack});
      // This case damages only the LZSS data, which list never decodes, so list alone must
      // succeed.
      if (std::strcmp(command, "list") == 0 &&
          std::strcmp(c.message, "write past its unpacked size") == 0) {
        EXPECT_EQ(r.status, 0) << "list reads only the table";
        continue;
      }
      EXPECT_EQ(r.status, 1) << c.what << " " << command;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    }
  }
}

TEST_F(MlzTest, ExtractAllKeepsMembersInsideTheFolder) {
  const std::string pack = P("evil.mlz");
  // PackAdd is used directly so the pack can hold names that no folder tree could produce.
  auto w = PackBegin(pack, 4);
  ASSERT_TRUE(w);
  const auto* x = reinterpret_cast<const uint8_t*>("x");
  // Four one-byte stored members: one climbing out with .., one rooted with a leading separator,
  // and two names equal but for case.
  ASSERT_TRUE(PackAdd(*w, "..\\escaped.txt", x, 1, false));
  ASSERT_TRUE(PackAdd(*w, "\\abs.txt", x, 1, false));
  ASSERT_TRUE(PackAdd(*w, "ok\\fine.txt", x, 1, false));
  ASSERT_TRUE(PackAdd(*w, "OK\\FINE.TXT", reinterpret_cast<const uint8_t*>("y"), 1, false));
  ASSERT_TRUE(PackFinish(*w));
  Result r = Mlz({"extract-all", pack, P("out/inner")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("..\\escaped.txt"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "out/escaped.txt"));
  // Passes if /abs.txt is absent, or exists but was not written by this pack.
  EXPECT_FALSE(fs::exists("/abs.txt") && Slurp("/abs.txt") == "x");
  // The shadowed second name does not overwrite what the reader returns.
  EXPECT_EQ(Slurp(dir_ / "out/inner/ok/fine.txt"), "x");
}

TEST_F(MlzTest, CreateRefusesNamesAPackCannotHold) {
  struct Case {
    const char* what;
    std::string file;
    const char* message;
  } const cases[] = {
      {"64 bytes", std::string(64, 'n'), "at most 63"},
      {"not in Shift-JIS", "emoji\xf0\x9f\x98\x80.txt", "Shift-JIS"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_ / "src");
    // Each bad name is the only file in a fresh src tree.
    Spit(dir_ / "src" / c.file, "data");
    Result r = Mlz({"create", P("n.mlz"), P("src")});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    // A refused create must leave no partial pack behind.
    EXPECT_FALSE(fs::exists(P("n.mlz"))) << c.what;
  }
  // 63 bytes fit.
  fs::remove_all(dir_ / "src");
  Spit(dir_ / "src" / std::string(63, 'n'), "data");
  // 63 bytes is the largest name the table holds, so this must succeed.
  EXPECT_EQ(Mlz({"create", P("n.mlz"), P("src")}).status, 0);
}

TEST_F(MlzTest, BadArgumentsShowUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"list"},
      {"extract", "p.mlz"},
      {"create", "p.mlz"},
      {"create", "p.mlz", "--compress"},
      {"extract-all", "p.mlz"},
      {"verify", "a", "b"},
  };
  for (const auto& args : cases) {
    Result r = Mlz(args);
    // Bad arguments exit with 2 and print usage to standard error.
    EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(r.err.find("usage"), std::string::npos) << r.err;
  }
  // A pack that does not exist is a runtime failure with status 1, not a usage error.
  EXPECT_EQ(Mlz({"list", P("missing.mlz")}).status, 1);
}

}  // namespace
