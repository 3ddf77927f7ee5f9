/*
 * Checks the pack library directly: a writer built from PackBegin, PackAdd and PackFinish, and a
 * PackReader used through PackRead and PackReadInto. Each test writes packs into its own temporary
 * folder through Write, then checks the raw bytes with ReadAll and Le32, or reads members back
 * through a reader. The layout checked is a 16-byte header, one 84-byte table entry per member,
 * then the member data. Damage cases patch a copy of a good pack with PutLe32 and write it over
 * the same path before reading. The writer expects a fixed entry count at PackBegin, one PackAdd
 * per member, then PackFinish, which is what replaces the target file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/lzss.h"
#include "common/pack_reader.h"
#include "common/pack_writer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Copies the characters without the terminating NUL, so Text("") gives an empty member.
Bytes Text(const char* s) {
  return Bytes(s, s + std::strlen(s));
}

Bytes ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Little-endian read; the top byte is widened to uint32_t before shifting so that a byte of 0x80
// or more cannot land in an int's sign bit. Bytes 00 00 00 80 give 0x80000000.
uint32_t Le32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void PutLe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// One member to write: its name as stored in the table, its bytes, and whether PackAdd should
// LZSS-compress it.
struct Member {
  const char* name;
  Bytes data;
  bool compress;
};

class PackTest : public ::testing::Test {
 protected:
  // The folder is named after the process id and the test name, so tests and parallel runs never
  // share files; remove_all first clears whatever an earlier run left.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("pack_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const char* name) const { return (dir_ / name).string(); }

  // A count of 0 means one entry per member; a larger count leaves the spare entries unfilled. The
  // checks are EXPECT rather than ASSERT, so the path is returned even when a step failed.
  std::string Write(const char* file, const std::vector<Member>& members, uint32_t count = 0) {
    std::string path = Path(file);
    auto pack = PackBegin(path, count ? count : static_cast<uint32_t>(members.size()));
    EXPECT_TRUE(pack);
    for (const Member& m : members) {
      EXPECT_TRUE(PackAdd(*pack, m.name, m.data.data(), m.data.size(), m.compress)) << m.name;
    }
    EXPECT_TRUE(PackFinish(*pack));
    return path;
  }

  fs::path dir_;
};

// Repeats three script lines and cuts the result to exactly n bytes, giving text with enough
// repetition for LZSS to shrink it.
Bytes Script(size_t n) {
  Bytes b;
  while (b.size() < n) {
    for (const char* s : {"#TEXT \x82\xa0\x82\xa2\r\n", "#WAIT 10\r\n", "#BG bg01.rbp\r\n"})
      b.insert(b.end(), s, s + std::strlen(s));
  }
  b.resize(n);
  return b;
}

TEST_F(PackTest, WritesTheLayoutAndReadsEveryMemberBack) {
  const std::vector<Member> members = {
      {"chip.rbp", Bytes(300, 0x5A), true},
      {"AdvData\\mes\\start.mes", Script(5000), true},
      {"AdvData\\mes\\empty.mes", {}, true},
      {"bg\\bg01.rbp", Text("stored picture bytes"), false},
      {"empty.rbp", {}, false},
  };
  std::string path = Write("g.mlz", members);
  Bytes file = ReadAll(path);
  // The header plus five entries is the smallest size the file can have.
  ASSERT_GE(file.size(), 16u + 84 * 5);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RLZ2");
  EXPECT_EQ(Le32(file, 4), 5u);
  // The size field at offset 8 must equal the real file length.
  EXPECT_EQ(Le32(file, 8), file.size());
  EXPECT_EQ(Le32(file, 12), 0u);

  uint32_t expectedOffset = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    const size_t e = 16 + 84 * i;
    // The name field starts each entry and is read as a NUL-terminated C string.
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[e]), members[i].name);
    EXPECT_EQ(Le32(file, e + 68), members[i].data.size()) << i;
    EXPECT_EQ(Le32(file, e + 72), members[i].compress ? 1u : 0u) << i;
    // Offsets at +76 count from the start of the data area, not from the file start, and each one
    // is the running total of the stored sizes (+64) of the entries before it.
    EXPECT_EQ(Le32(file, e + 76), expectedOffset) << i;
    EXPECT_EQ(Le32(file, e + 80), 0u);
    expectedOffset += Le32(file, e + 64);
  }
  // Data follows the table directly with no padding, so the file ends right after the last member.
  EXPECT_EQ(file.size(), 16 + 84 * 5 + expectedOffset);
  EXPECT_LT(Le32(file, 16 + 84 + 64), 5000u / 3) << "the script is compressed";
  EXPECT_EQ(Le32(file, 16 + 84 * 2 + 64), 0u) << "an empty member stores nothing";

  PackReader reader;
  for (const Member& m : members) {
    // Preset to a value no member has, so the check proves PackRead writes the size, including 0
    // for the empty members.
    size_t size = 12345;
    auto bytes = PackRead(reader, path, m.name, &size);
    ASSERT_TRUE(bytes) << m.name << ": " << reader.error();
    EXPECT_EQ(Bytes(bytes.get(), bytes.get() + size), m.data) << m.name;
  }
  // A null size pointer is allowed.
  EXPECT_FALSE(PackRead(reader, path, "missing.rbp", nullptr));
}

TEST_F(PackTest, SingleMemberStartsAtOffset100) {
  std::string path = Write("one.mlz", {{"chip.rbp", Text("C"), false}});
  Bytes file = ReadAll(path);
  // 16 header bytes plus one 84-byte entry puts the data at 100, and one data byte makes 101.
  ASSERT_EQ(file.size(), 101u);
  EXPECT_EQ(Le32(file, 4), 1u);
  EXPECT_EQ(file[100], 'C');
}

TEST_F(PackTest, FindsNamesWithoutCaseAndTakesTheFirstOfEqualNames) {
  // The second name differs from the first only in case and is compressed, yet a lookup must still
  // return the first.
  std::string path = Write("names.mlz",
                           {{"ADVDATA\\MES\\A.MES", Text("upper"), false},
                            {"dup.rbp", Text("first"), false},
                            {"DUP.RBP", Text("second"), true},
                            {"\x83\x41\x83\x43.rbp", Text("kana"), false}},
                           6);  // two entries left unfilled
  struct Case {
    const char* request;
    const char* expected;  // nullptr: none
  } const cases[] = {
      {"AdvData\\mes\\a.mes", "upper"},
      {"Dup.Rbp", "first"},
      {"\x83\x41\x83\x43.RBP", "kana"},
      {"\x83\x61\x83\x43.rbp", nullptr},  // a double-byte character differs only in "case"
      {"", nullptr},                      // unfilled entries are never found
  };
  PackReader reader;
  for (const Case& c : cases) {
    size_t size = 0;
    auto bytes = PackRead(reader, path, c.request, &size);
    // A null expectation means the lookup must fail.
    if (!c.expected) {
      EXPECT_FALSE(bytes) << c.request;
      continue;
    }
    ASSERT_TRUE(bytes) << c.request;
    EXPECT_EQ(std::string(bytes.get(), bytes.get() + size), c.expected);
  }
}

TEST_F(PackTest, MagicFourthByteThreeIsAccepted) {
  std::string path = Write("m.mlz", {{"a", Text("x"), false}});
  const Bytes good = ReadAll(path);
  struct Case {
    size_t at;
    char value;
    bool readable;
  } const cases[] = {{3, '3', true},  {3, '2', true},  {3, '4', false}, {3, '1', false},
                     {0, 'r', false}, {1, 'X', false}, {2, 'S', false}};
  for (const Case& c : cases) {
    Bytes file = good;
    file[c.at] = static_cast<uint8_t>(c.value);
    WriteAll(path, file);
    PackReader reader;
    EXPECT_EQ(PackRead(reader, path, "a", nullptr) != nullptr, c.readable)
        << "byte " << c.at << " = " << c.value;
  }
}

// Each case damages a good pack of three members: "s" stored (10 bytes),
// "z" compressed, "t" stored (4 bytes).
TEST_F(PackTest, DamagedPacksYieldNone) {
  std::string path = Write(
      "d.mlz",
      {{"s", Text("0123456789"), false}, {"z", Script(2000), true}, {"t", Text("tail"), false}});
  const Bytes good = ReadAll(path);
  // Offsets of the table and of the data area for this three-member pack.
  const size_t table = 16, dataStart = 16 + 84 * 3;
  // Offset of z's entry and its compressed size, which several cases patch or compute from.
  const size_t zEntry = table + 84, zStored = Le32(good, zEntry + 64);
  // Resets the header size field to the damaged length, so a case fails on its own fault and not
  // on a size mismatch.
  auto setSize = [](Bytes& f) { PutLe32(f, 8, static_cast<uint32_t>(f.size())); };
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* member;  // read after damaging
  };
  const Case cases[] = {
      {"empty file", [](Bytes& f) { f.clear(); }, "s"},
      {"header cut", [](Bytes& f) { f.resize(15); }, "s"},
      {"file cut inside the table",
       [&](Bytes& f) {
         // Cuts the file ten bytes into the second entry.
         f.resize(table + 84 + 10);
         setSize(f);
       },
       "s"},
      {"file cut inside the data", [&](Bytes& f) { f.pop_back(); }, "s"},
      {"file cut, size field fixed",
       [&](Bytes& f) {
         // With the size field fixed, the last member t overruns the file; reading s must still
         // fail, so the reader rejects the whole pack and not just the requested member.
         f.pop_back();
         setSize(f);
       },
       "s"},
      {"size field too large", [](Bytes& f) { PutLe32(f, 8, Le32(f, 8) + 1); }, "s"},
      {"size field too small", [](Bytes& f) { PutLe32(f, 8, Le32(f, 8) - 1); }, "s"},
      // 16 + 84 x 51130564 wraps to 96 in 32 bits.
      {"count whose table size overflows 32 bits", [](Bytes& f) { PutLe32(f, 4, 51130564); }, "s"},
      {"count far past the file", [](Bytes& f) { PutLe32(f, 4, 0xFFFFFFFF); }, "s"},
      {"count one too many", [](Bytes& f) { PutLe32(f, 4, 4); }, "s"},
      {"member offset past the end", [&](Bytes& f) { PutLe32(f, table + 76, Le32(f, 8)); }, "s"},
      {"member offset near 4 GiB", [&](Bytes& f) { PutLe32(f, table + 76, 0xFFFFFFF8); }, "s"},
      {"stored size past the end",
       [&](Bytes& f) {
         // Gives t five stored and five unpacked bytes while only four data bytes remain.
         PutLe32(f, table + 84 * 2 + 64, 5);
         PutLe32(f, table + 84 * 2 + 68, 5);
       },
       "t"},
      {"stored member whose sizes differ", [&](Bytes& f) { PutLe32(f, table + 68, 11); }, "s"},
      {"unknown method", [&](Bytes& f) { PutLe32(f, table + 72, 2); }, "s"},
      {"LZSS unpacked size beyond what its bytes can hold",
       [&](Bytes& f) { PutLe32(f, zEntry + 68, static_cast<uint32_t>(zStored * 8 + 1)); }, "z"},
      {"LZSS stream writes past its unpacked size",
       [&](Bytes& f) { PutLe32(f, zEntry + 68, 1999); }, "z"},
      {"LZSS stream ends short of its unpacked size",
       [&](Bytes& f) { PutLe32(f, zEntry + 68, 2001); }, "z"},
      {"LZSS stream ends inside a match",
       [&](Bytes& f) {
         // One literal then a lone match byte, in place of the stream.
         const size_t at = dataStart + Le32(f, zEntry + 76);
         // A flag byte, the literal 'a', then one byte that starts a match and has nothing after
         // it.
         f[at] = 0x01;
         f[at + 1] = 'a';
         f[at + 2] = 0xEF;
         // The stored size shrinks to these three bytes and the unpacked size becomes 1.
         PutLe32(f, zEntry + 64, 3);
         PutLe32(f, zEntry + 68, 1);
         // Moves t's offset back by the bytes about to be erased, so t still points at its own
         // data and only z is faulty.
         PutLe32(f, zEntry + 84 + 76,
                 Le32(f, zEntry + 84 + 76) - static_cast<uint32_t>(zStored - 3));
         // Removes the rest of the old compressed stream, and setSize then fixes the header.
         f.erase(f.begin() + static_cast<long>(at + 3),
                 f.begin() + static_cast<long>(at + zStored));
         setSize(f);
       },
       "z"},
  };
  for (const Case& c : cases) {
    Bytes file = good;
    c.damage(file);
    WriteAll(path, file);
    PackReader reader;
    // The size and the borrowed flag are preset so the check can see whether a failing read leaves
    // them stale. On failure PackReadInto must clear borrowed, so a caller never treats the stack
    // buffer as holding a member.
    size_t size = 777;
    EXPECT_FALSE(PackRead(reader, path, c.member, &size)) << c.what;
    EXPECT_FALSE(reader.error().empty()) << c.what;
    uint8_t buffer[64];
    bool borrowed = true;
    std::unique_ptr<uint8_t[]> owned;
    EXPECT_FALSE(
        PackReadInto(reader, path, c.member, &size, buffer, sizeof buffer, &borrowed, &owned))
        << c.what;
    EXPECT_FALSE(borrowed) << c.what;
  }
  // The intact pack reads, so every case above failed by its damage alone.
  WriteAll(path, good);
  PackReader reader;
  for (const char* m : {"s", "z", "t"}) EXPECT_TRUE(PackRead(reader, path, m, nullptr)) << m;
}

// A stored member that fits in the caller's buffer is read straight into it; a member too big, or
// any compressed one, comes back in owned. "packed" is 50 bytes and would fit, yet it is still
// owned.
TEST_F(PackTest, ReadIntoBorrowsTheBufferForStoredMembersThatFit) {
  std::string path = Write("i.mlz", {{"small", Text("0123456789"), false},
                                     {"big", Bytes(100, 7), false},
                                     {"packed", Bytes(50, 1), true}});
  uint8_t buffer[64];
  struct Case {
    const char* name;
    bool borrowed;
    size_t size;
  } const cases[] = {{"small", true, 10}, {"big", false, 100}, {"packed", false, 50}};
  PackReader reader;
  for (const Case& c : cases) {
    size_t size = 0;
    // Starts as the opposite of the expected value, so the check proves PackReadInto sets it.
    bool borrowed = !c.borrowed;
    std::unique_ptr<uint8_t[]> owned;
    const uint8_t* bytes =
        PackReadInto(reader, path, c.name, &size, buffer, sizeof buffer, &borrowed, &owned);
    ASSERT_TRUE(bytes) << c.name;
    EXPECT_EQ(borrowed, c.borrowed) << c.name;
    // The returned pointer is the caller's buffer exactly when borrowed, and otherwise the owned
    // allocation.
    EXPECT_EQ(bytes == buffer, c.borrowed) << c.name;
    EXPECT_EQ(owned.get() == bytes, !c.borrowed) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
  }
}

// The reader holds the table of one pack at a time; a request for another path loads that pack's
// table instead.
TEST_F(PackTest, SwitchingArchivesReloadsTheTable) {
  std::string first = Write("first.mlz", {{"a", Text("from first"), false}});
  std::string second = Write("second.mlz", {{"b", Text("from second"), false}});
  PackReader reader;
  size_t size = 0;
  ASSERT_TRUE(PackRead(reader, first, "a", &size));
  ASSERT_TRUE(PackRead(reader, second, "b", &size));
  // a is in the first pack only, so this fails against the table now held.
  EXPECT_FALSE(PackRead(reader, second, "a", &size)) << "the second's table is held";
  auto bytes = PackRead(reader, first, "a", &size);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes.get(), bytes.get() + size), "from first");
  // path() reports the pack read last.
  EXPECT_EQ(reader.path(), first);
}

TEST_F(PackTest, ARewrittenPackIsReloaded) {
  std::string path = Write("r.mlz", {{"a", Text("old"), false}});
  PackReader reader;
  ASSERT_TRUE(PackRead(reader, path, "a", nullptr));
  // Rewrites the same path with a different table and data while the reader still holds the old
  // table.
  Write("r.mlz", {{"a", Text("new, longer"), false}, {"b", Text("b"), false}});
  size_t size = 0;
  auto bytes = PackRead(reader, path, "a", &size);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes.get(), bytes.get() + size), "new, longer");
  fs::remove(path);
  // After removal the held table is not used: the read fails.
  EXPECT_FALSE(PackRead(reader, path, "a", nullptr)) << "a vanished pack is not read from memory";
}

TEST_F(PackTest, WriterRejectsWhatTheFormatCannotHold) {
  std::string path = Path("w.mlz");
  // Stands in for an older pack at the target path, which must survive until PackFinish.
  WriteAll(path, Text("previous pack"));
  auto pack = PackBegin(path, 2);
  ASSERT_TRUE(pack);
  const std::string name63(63, 'n'), name64(64, 'n');
  // A 64-byte name leaves no room in the entry for its NUL; 63 is the longest accepted.
  EXPECT_FALSE(PackAdd(*pack, name64.c_str(), nullptr, 0, false)) << "no room for the NUL";
  // An empty name would look like an unfilled entry, which readers never match.
  EXPECT_FALSE(PackAdd(*pack, "", nullptr, 0, false)) << "would read as an unfilled entry";
  EXPECT_TRUE(PackAdd(*pack, name63.c_str(), reinterpret_cast<const uint8_t*>("x"), 1, false));
  EXPECT_TRUE(PackAdd(*pack, "b", reinterpret_cast<const uint8_t*>("y"), 1, true));
  // PackBegin fixed the count at 2, so a third member is refused.
  EXPECT_FALSE(PackAdd(*pack, "c", reinterpret_cast<const uint8_t*>("z"), 1, false))
      << "the table is full";
  EXPECT_EQ(ReadAll(path), Text("previous pack")) << "nothing replaced before PackFinish";
  ASSERT_TRUE(PackFinish(*pack));
  PackReader reader;
  EXPECT_TRUE(PackRead(reader, path, name63.c_str(), nullptr));
  // The refused member c never reached the table.
  EXPECT_FALSE(PackRead(reader, path, "c", nullptr));
}

TEST_F(PackTest, AnAbandonedPackLeavesTheOldFileAndNoTemporary) {
  std::string path = Path("a.mlz");
  WriteAll(path, Text("previous pack"));
  {
    auto pack = PackBegin(path, 1);
    ASSERT_TRUE(pack);
    PackAdd(*pack, "a", reinterpret_cast<const uint8_t*>("x"), 1, false);
  }
  EXPECT_EQ(ReadAll(path), Text("previous pack"));
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) files += entry.is_regular_file();
  // Only the old pack is left in the folder, so the writer's working file was removed along with
  // it.
  EXPECT_EQ(files, 1u);
  // PackBegin fails when the target folder does not exist.
  EXPECT_FALSE(PackBegin(Path("no/such/folder/p.mlz"), 1));
}

}  // namespace
