/*
 * Checks the system data codec and the file wrapper around it. EncodeSystemData turns the global
 * script cells 12800 to 65535 and the SystemData lists into bytes. DecodeSystemData reads those
 * bytes back and reports in a SystemDataReport whether they were damaged and why. The tests trace
 * the layout byte by byte, then cut and alter a sound file to show how far a damaged one is still
 * read. They also drive SystemDataFile's Read and Write in a temporary folder to show when a
 * damaged file is kept aside.
 */
#include "player/persist/system_data_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "tests/core/test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Spit(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads four bytes, lowest first. The last byte is widened to uint32_t first because a byte
// promoted to int and shifted by 24 could overflow a signed int when it is 0x80 or above. at()
// throws on a short file, so a check past the end fails the test instead of reading outside the
// vector.
uint32_t U32(const std::vector<uint8_t>& f, size_t at) {
  return f.at(at) | f.at(at + 1) << 8 | f.at(at + 2) << 16 | uint32_t{f.at(at + 3)} << 24;
}

void PutU32(std::vector<uint8_t>& f, uint32_t v) {
  for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The cells array reaches index 65535, so both records are held on the heap rather than on the
// test's stack.
struct Records {
  std::unique_ptr<ScriptVariables> vars = std::make_unique<ScriptVariables>();
  std::unique_ptr<SystemData> data = std::make_unique<SystemData>();
};

// Two pictures, one script, two read-flag records with scattered bits.
Records Sample() {
  Records r;
  r.vars->cells[12800] = -1;
  r.vars->cells[40000] = 1234;
  r.vars->cells[65535] = 7;
  r.vars->cells[12799] = 99;  // a scene cell: not in the file
  r.data->AddSeenName(SeenList::kPictures, "bg01");
  r.data->AddSeenName(SeenList::kScripts, "SC01");
  r.data->AddSeenName(SeenList::kPictures, "ev02");
  // Bits 1, 8, 255 and 511 fall in flag bytes 0, 1, 31 and 63, so both ends of a byte and both
  // ends of the record are covered.
  for (int n : {1, 8, 255, 511}) r.data->MarkRead("SC01", n);
  r.data->MarkRead("SC02", 0);
  return r;
}

TEST(SystemDataFile, LayoutWrittenAndReadBack) {
  Records r = Sample();
  const std::vector<uint8_t> f = EncodeSystemData(*r.vars, *r.data);
  // Cells follow the four-byte magic as 16-bit little-endian values from 12800 up, so cell c sits
  // at 4 + 2 × (c − 12800). For example, -1 gives 0xFF 0xFF at 4 and 5, and cell 65535 lands at 4
  // + 105470 = 105474.
  ASSERT_EQ(std::string(f.begin(), f.begin() + 4), "YMS0");
  EXPECT_EQ(f[4], 0xFF);
  EXPECT_EQ(f[5], 0xFF);
  EXPECT_EQ(f[4 + 2 * (40000 - 12800)], 1234 & 0xFF);
  EXPECT_EQ(f[4 + 2 * (40000 - 12800) + 1], 1234 >> 8);
  EXPECT_EQ(f[105474], 7);

  // The 52736 cells end at 4 + 2 × 52736 = 105476, where the lists begin. Each list starts with a
  // u32 count and a u32 byte total, then its NUL-ended names in the order they were added.
  size_t at = 105476;
  EXPECT_EQ(U32(f, at), 2u);
  EXPECT_EQ(U32(f, at + 4), 10u);
  EXPECT_EQ(std::memcmp(&f[at + 8], "bg01\0ev02\0", 10), 0);
  at += 18;
  EXPECT_EQ(U32(f, at), 1u);
  EXPECT_EQ(U32(f, at + 4), 5u);
  EXPECT_EQ(std::memcmp(&f[at + 8], "SC01\0", 5), 0);
  // The read-flag records follow. Each is a NUL-ended script name and 64 flag bytes holding 512
  // bits, so SC01 and SC02 make 2 × (5 + 64) bytes.
  at += 13;
  EXPECT_EQ(U32(f, at), 2u);
  EXPECT_EQ(U32(f, at + 4), 2u * (5 + 64));
  EXPECT_EQ(std::memcmp(&f[at + 8], "SC01\0", 5), 0);
  const uint8_t* flags = &f[at + 13];
  // Bit n is bit n % 8 of byte n / 8. Bit 1 gives 0x02 in byte 0, bit 8 gives 0x01 in byte 1, and
  // bits 255 and 511 give 0x80 in bytes 31 and 63.
  EXPECT_EQ(flags[0], 0x02);
  EXPECT_EQ(flags[1], 0x01);
  EXPECT_EQ(flags[31], 0x80);
  EXPECT_EQ(flags[63], 0x80);
  EXPECT_EQ(f.size(), at + 8 + 2 * 69);

  Records back;
  // Cell 12799 lies below the file's range and must survive decoding; cell 20000 lies inside it
  // and must take the file's zero.
  back.vars->cells[12799] = 5;
  back.vars->cells[20000] = 5;  // a global left from before is replaced
  const SystemDataReport report = DecodeSystemData(f.data(), f.size(), *back.vars, *back.data);
  EXPECT_FALSE(report.damaged) << report.why;
  EXPECT_EQ(back.vars->cells[12799], 5);
  EXPECT_EQ(back.vars->cells[20000], 0);
  EXPECT_EQ(back.vars->cells[12800], -1);
  EXPECT_EQ(back.vars->cells[65535], 7);
  EXPECT_EQ(back.data->SeenNames(SeenList::kPictures), (std::vector<std::string>{"bg01", "ev02"}));
  EXPECT_EQ(back.data->SeenNames(SeenList::kScripts), (std::vector<std::string>{"SC01"}));
  // Every bit of every record as it was: set only where the file says.
  for (const char* script : {"SC01", "SC02", "SC03"}) {
    for (int n = 0; n < 512; ++n) {
      EXPECT_EQ(back.data->IsRead(script, n), r.data->IsRead(script, n)) << script << " " << n;
    }
  }
  // Re-encoding what was decoded gives the same bytes, so decoding drops nothing the encoder
  // writes.
  EXPECT_EQ(EncodeSystemData(*back.vars, *back.data), f);
}

// Damaged files are read as far as they are valid.
TEST(SystemDataFile, DamagedFilesReadAsFarAsValid) {
  Records r = Sample();
  const std::vector<uint8_t> good = EncodeSystemData(*r.vars, *r.data);
  // This is the offset of the record list's count: the two records' 138 bytes and their 8-byte
  // header, counted back from the end.
  const size_t recordsAt = good.size() - 8 - 2 * 69;

  // A file with count names in the first list and count records.
  auto many = [](uint32_t names, uint32_t records) {
    std::vector<uint8_t> f = {'Y', 'M', 'S', '0'};
    f.resize(105476, 0);
    PutU32(f, names);
    PutU32(f, names * 6);
    // snprintf writes five characters and a NUL, and all six bytes are inserted, so each name
    // counts 6 bytes in the byte total.
    for (uint32_t i = 0; i < names; ++i) {
      char n[8];
      std::snprintf(n, sizeof n, "p%04u", i);
      f.insert(f.end(), n, n + 6);
    }
    PutU32(f, 0);
    PutU32(f, 0);
    PutU32(f, records);
    PutU32(f, records * (6 + 64));
    for (uint32_t i = 0; i < records; ++i) {
      char n[8];
      std::snprintf(n, sizeof n, "s%04u", i);
      f.insert(f.end(), n, n + 6);
      f.insert(f.end(), 64, 0x01);
    }
    return f;
  };

  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
    bool damaged;
    int16_t cell12800;
    size_t pictures, scripts, records;
  } cases[] = {
      {"whole", [&] { return good; }, false, -1, 2, 1, 2},
      {"empty file", [] { return std::vector<uint8_t>(); }, true, 0, 0, 0, 0},
      {"wrong magic", [&] { auto f = good; f[0] = 'X'; return f; }, true, 0, 0, 0, 0},
      {"cut in the cells", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + 1001); }, true, -1, 0, 0, 0},
      {"cut before the lists", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + 105476); }, true, -1, 0, 0, 0},
      {"cut in the second picture", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + 105476 + 8 + 7); }, true, -1, 1, 0, 0},
      {"cut in the second record's flags", [&] { return std::vector<uint8_t>(good.begin(), good.end() - 10); }, true, -1, 2, 1, 1},
      {"wrong byte total", [&] { auto f = good; f[105480] = 11; return f; }, true, -1, 2, 1, 2},
      {"bytes after the records", [&] { auto f = good; f.push_back(0); return f; }, true, -1, 2, 1, 2},
      {"record count beyond", [&] { auto f = good; f[recordsAt] = 3; return f; }, true, -1, 2, 1, 2},
      {"a full pool of names", [&] { return many(4096, 0); }, false, 0, 4096, 0, 0},
      {"more names than the pool", [&] { return many(4100, 3); }, true, 0, 4096, 0, 3},
      {"more records than the pool", [&] { return many(1, 2050); }, true, 0, 1, 0, 2048},
  };
  // A cut at 1001 bytes still sets cell 12800, a cut 7 bytes into the names keeps bg01 alone, and
  // a cut 10 bytes before the end keeps SC01's record alone. A byte total of 11 instead of 10, a
  // trailing byte, or a count of 3 over two records all mark the file damaged yet keep every
  // entry. Names beyond 4096 are dropped without losing the records after them, and records stop
  // at 2048.
  for (const Case& c : cases) {
    const std::vector<uint8_t> f = c.make();
    Records back;
    const SystemDataReport report = DecodeSystemData(f.data(), f.size(), *back.vars, *back.data);
    EXPECT_EQ(report.damaged, c.damaged) << c.name << ": " << report.why;
    EXPECT_EQ(back.vars->cells[12800], c.cell12800) << c.name;
    EXPECT_EQ(back.data->SeenNames(SeenList::kPictures).size(), c.pictures) << c.name;
    EXPECT_EQ(back.data->SeenNames(SeenList::kScripts).size(), c.scripts) << c.name;
    EXPECT_EQ(back.data->RecordsUsed(), c.records) << c.name;
  }
}

TEST(SystemDataFile, DamagedOriginalKeptAsideBeforeTheFirstWrite) {
  TempFolder dir;
  Records r = Sample();
  std::vector<uint8_t> damaged = EncodeSystemData(*r.vars, *r.data);
  // Dropping the last 10 bytes cuts into SC02's flags, so Read reports damage.
  damaged.erase(damaged.end() - 10, damaged.end());
  Spit(dir.path() + "system.dat", damaged);

  SystemDataFile file;
  Records live;
  file.Read(dir.path(), *live.vars, *live.data);
  EXPECT_TRUE(file.damaged());
  EXPECT_FALSE(fs::exists(dir.path() + "system.dat.damaged"));  // nothing written by reading
  live.data->MarkRead("SC09", 3);
  std::string why;
  // The first Write after a damaged Read copies the file as it was read to system.dat.damaged,
  // then writes the live records.
  ASSERT_TRUE(file.Write(dir.path(), *live.vars, *live.data, &why)) << why;
  EXPECT_EQ(Slurp(dir.path() + "system.dat.damaged"), damaged);
  EXPECT_EQ(Slurp(dir.path() + "system.dat"), EncodeSystemData(*live.vars, *live.data));

  // Later writes leave the copy alone; a sound file makes none.
  Spit(dir.path() + "system.dat.damaged", {'k', 'e', 'p', 't'});
  ASSERT_TRUE(file.Write(dir.path(), *live.vars, *live.data, &why));
  EXPECT_EQ(Slurp(dir.path() + "system.dat.damaged"), (std::vector<uint8_t>{'k', 'e', 'p', 't'}));
  SystemDataFile again;
  again.Read(dir.path(), *live.vars, *live.data);
  EXPECT_FALSE(again.damaged());
  EXPECT_TRUE(live.data->IsRead("SC09", 3));

  // Damaged a second time: the first copy stays, the next name is taken.
  Spit(dir.path() + "system.dat", damaged);
  // With system.dat.damaged taken, the copy goes to system.dat.damaged2 and the earlier copy is
  // not overwritten.
  SystemDataFile third;
  third.Read(dir.path(), *live.vars, *live.data);
  ASSERT_TRUE(third.Write(dir.path(), *live.vars, *live.data, &why)) << why;
  EXPECT_EQ(Slurp(dir.path() + "system.dat.damaged"), (std::vector<uint8_t>{'k', 'e', 'p', 't'}));
  EXPECT_EQ(Slurp(dir.path() + "system.dat.damaged2"), damaged);
}

TEST(SystemDataFile, MissingFileIsNoFaultAndAFailedWriteIsReported) {
  TempFolder dir;
  SystemDataFile file;
  Records live = Sample();
  file.Read(dir.path(), *live.vars, *live.data);
  EXPECT_FALSE(file.damaged());
  EXPECT_TRUE(live.data->IsRead("SC01", 511));  // nothing cleared when there is no file
  std::string why;
  // Write fails for a folder that does not exist, and the reason names the file.
  EXPECT_FALSE(file.Write(dir.path() + "gone/", *live.vars, *live.data, &why));
  EXPECT_NE(why.find("system.dat"), std::string::npos) << why;
}

}  // namespace
