/*
 * Tests the save file's writer, checker and readers against a layout pinned down by byte offsets.
 * A file is written from a SaveImage whose fields all hold different values, then read back field
 * by field with the test's own little-endian helpers, so a shift or a wrong width shows even if
 * encoder and decoder agree. Further tests cover the summary (icon, script, packed time, upright
 * thumbnail), time packing, slot file names, the reasons damaged files are refused, how quick
 * slots 500 to 502 are ranked by time, modification time and sequence, and failed writes. Slurp
 * and Spit move whole files; Le and Text read fields; Distinct and Ramp build the inputs.
 */
#include "player/persist/save_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "tests/core/test_support.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; the save tests compare these against offsets and against
// fresh encodings.
std::vector<uint8_t> Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Truncates first, so the file ends up holding exactly these bytes; used to plant a damaged quick
// save.
void Spit(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The test's own reading of the file, independent of the player's decoder.
int64_t Le(const std::vector<uint8_t>& f, size_t at, int bytes, bool sign) {
  // Assembles the value byte by byte, lowest first; f.at throws on a short file, so a bad offset
  // fails the test instead of reading past the end.
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t{f.at(at + i)} << (8 * i);
  // Sign extension: when the top bit of the field is set, every higher bit is filled with ones,
  // e.g. two bytes FE FF give 0xFFFE, then -2, which is dayPhase at offset 104.
  if (sign && (v >> (8 * bytes - 1))) v |= ~uint64_t{0} << (8 * bytes);
  return static_cast<int64_t>(v);
}
// Takes cap bytes from the field and cuts at the first zero; a field with no zero comes back at
// full width. The caller keeps at+cap within f.
std::string Text(const std::vector<uint8_t>& f, size_t at, size_t cap) {
  std::string s(reinterpret_cast<const char*>(f.data() + at), cap);
  return s.substr(0, s.find('\0'));
}

// Every field set to a value of its own, so a field written at the wrong
// place or with the wrong width shows.
SaveImage Distinct() {
  SaveImage s;
  std::strcpy(s.time, "2031-07-04 09:05:59");
  std::strcpy(s.heading, "-7\x8c\x8e" "4\x93\xfa[Title]-");
  s.mascotIcon = 3;
  s.position = 0x01020304;
  s.repeatCount = 7;
  s.dayPhase = -2;
  std::strcpy(s.script, "SC0101");
  std::strcpy(s.voice, "v\\a0001");
  std::strcpy(s.speaker, "Speaker");
  // Each cell gets a different value; for the indices checked below (up to 12799) they run from
  // -20000 to 18397, all within int16.
  for (int i = 0; i < kSceneVariableCount; ++i) s.cells[i] = static_cast<int16_t>(i * 3 - 20000);
  s.messageNumber = 511;
  s.weatherKind = 2;
  s.weatherStrength = 4;
  s.conditionFlag = 1;
  s.windowShown = 1;
  s.clickMark = 1;
  s.musicTrack = 12;
  s.musicLoop = 1;
  s.effect = -1;
  s.effectLoop = 0;
  for (int k = 0; k < kSavedFigureCount; ++k) {
    SavedFigure& f = s.figures[k];
    f.shown = k & 1;
    std::snprintf(f.main, sizeof f.main, "fig%d", k);
    std::snprintf(f.overlay, sizeof f.overlay, "ovl%d", k);
    int32_t* ints[] = {&f.x, &f.y, &f.mainTrimX, &f.mainTrimY, &f.overlayTrimX, &f.overlayTrimY,
                       &f.zoom, &f.centreX, &f.centreY, &f.baseX, &f.baseY, &f.tall};
    // Every figure integer differs from every other, e.g. figure 2's fourth field (i = 3) is 2000
    // + 3 - 5 = 1998.
    for (int i = 0; i < 12; ++i) *ints[i] = 1000 * k + i - 5;
  }
  std::strcpy(s.background, "bg\\room");
  s.backgroundX = -40;
  s.backgroundY = 16;
  ChoiceState& c = s.choice;
  c.active = 1;
  c.count = 3;
  c.selected = 2;
  c.left = 100;
  c.top = 200;
  c.layoutWord = 0;
  c.spacing = 48;
  for (int i = 0; i < kChoiceOptionMax; ++i) {
    std::snprintf(c.texts[i], kChoiceTextSize, "option %d", i);
    std::snprintf(c.labels[i], kChoiceLabelSize, "L%d", i);
  }
  std::strcpy(c.lastText, "the page under the choice");
  std::strcpy(c.lastSpeaker, "Who");
  return s;
}

// Every pixel in a small picture gets a different value, so rows stored in the wrong order or the
// wrong place show up.
std::vector<uint16_t> Ramp(int32_t w, int32_t h) {
  std::vector<uint16_t> p(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint16_t>(i * 0x0841 + 1);
  return p;
}

TEST(SaveFile, WrittenFileHasEveryFieldAtItsOffset) {
  TempFolder dir;
  const SaveImage s = Distinct();
  const std::vector<uint16_t> pixels = Ramp(4, 3);
  std::string why;
  ASSERT_TRUE(WriteSaveFile(dir.path() + "save001.dat", s, EncodeThumbnail(pixels.data(), 4, 3), &why)) << why;
  const std::vector<uint8_t> f = Slurp(dir.path() + "save001.dat");
  // 26984 bytes of image, then a 54-byte bitmap header, then 4 x 3 pixels at two bytes each, which
  // is 24 bytes.
  ASSERT_EQ(f.size(), 26984u + 54 + 24);

  EXPECT_EQ(Text(f, 0, 4), "YMN0");
  struct Int {
    size_t at;
    int bytes;
    int64_t value;
  };
  // Offset 4 holds where the thumbnail starts (26984). The two bytes at 25834 come right after the
  // 12800 cells and read 0 here. The choice block starts at 26380.
  const Int ints[] = {{4, 4, 26984},     {92, 4, 3},       {96, 4, 0x01020304}, {100, 4, 7},
                      {104, 2, -2},      {25834, 2, 0},    {25836, 4, 511},     {25840, 4, 2},
                      {25844, 4, 4},     {25848, 4, 1},    {25852, 4, 1},       {25856, 4, 1},
                      {25860, 4, 12},    {25864, 4, 1},    {25868, 4, -1},      {25872, 4, 0},
                      {26372, 4, -40},   {26376, 4, 16},   {26380, 4, 1},       {26384, 4, 3},
                      {26388, 4, 2},     {26392, 4, 100},  {26396, 4, 200},     {26400, 4, 0},
                      {26404, 4, 48}};
  for (const Int& i : ints) EXPECT_EQ(Le(f, i.at, i.bytes, true), i.value) << "offset " << i.at;
  struct Str {
    size_t at;
    size_t cap;
    const char* value;
  };
  // Choice block layout: seven integers (28 bytes), four 48-byte texts, labels of 24 bytes at
  // +220, page text at +316 and speaker at +572. That is 604 bytes, ending at the thumbnail's
  // 26984.
  const Str texts[] = {{8, 20, "2031-07-04 09:05:59"}, {106, 32, "SC0101"},
                       {138, 64, "v\\a0001"},           {202, 32, "Speaker"},
                       {26340, 32, "bg\\room"},         {26380 + 28 + 48, 48, "option 1"},
                       {26380 + 220 + 72, 24, "L3"},     {26380 + 316, 256, "the page under the choice"},
                       {26380 + 572, 32, "Who"}};
  for (const Str& t : texts) EXPECT_EQ(Text(f, t.at, t.cap), t.value) << "offset " << t.at;
  // Compared with the field itself rather than a literal, since the heading holds raw bytes.
  EXPECT_EQ(Text(f, 28, 64), s.heading);
  // Cells start at 234, right after the 32-byte speaker at 202. This checks the first, second,
  // middle and last of 12800 two-byte cells.
  for (int i : {0, 1, 6399, 12799}) EXPECT_EQ(Le(f, 234 + 2 * i, 2, true), i * 3 - 20000);
  for (int k = 0; k < 4; ++k) {
    // Each figure takes 116 bytes: shown (4), main (32), overlay (32) and twelve integers (48).
    // Four figures end at 26340, where the background name starts.
    const size_t at = 25876 + 116 * k;
    EXPECT_EQ(Le(f, at, 4, true), k & 1);
    EXPECT_EQ(Text(f, at + 4, 32), "fig" + std::to_string(k));
    EXPECT_EQ(Text(f, at + 36, 32), "ovl" + std::to_string(k));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Le(f, at + 68 + 4 * i, 4, true), 1000 * k + i - 5);
  }

  // The thumbnail: bitmap headers, then rows bottom-up in RGB565.
  const size_t b = 26984;
  EXPECT_EQ(Text(f, b, 2), "BM");
  // File size 78, pixel data at 54, a 40-byte info header, width 4, positive height 3 (rows
  // bottom-up), one plane, 16 bits per pixel, compression 0 and 24 bytes of pixels.
  const Int bmp[] = {{b + 2, 4, 54 + 24}, {b + 6, 4, 0},  {b + 10, 4, 54}, {b + 14, 4, 40},
                     {b + 18, 4, 4},      {b + 22, 4, 3}, {b + 26, 2, 1},  {b + 28, 2, 16},
                     {b + 30, 4, 0},      {b + 34, 4, 24}};
  for (const Int& i : bmp) EXPECT_EQ(Le(f, i.at, i.bytes, false), i.value) << "offset " << i.at;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      // File row y holds picture row 2 - y, so the file's first row is the picture's last.
      EXPECT_EQ(Le(f, b + 54 + 2 * (y * 4 + x), 2, false), pixels[(2 - y) * 4 + x]);
    }
  }

  SaveImage back;
  DecodeSaveImage(f.data(), &back);
  // Decoding and encoding again gives back the same 26984 bytes, so the round trip through
  // SaveImage loses no field.
  EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 26984), [&] {
    std::vector<uint8_t> again(26984);
    EncodeSaveImage(back, again.data());
    return again;
  }());
}

TEST(SaveFile, SummaryGivesIconScriptPackedTimeAndUprightThumbnail) {
  TempFolder dir;
  const std::vector<uint16_t> pixels = Ramp(5, 2);
  ASSERT_TRUE(WriteSaveFile(dir.path() + "save002.dat", Distinct(), EncodeThumbnail(pixels.data(), 5, 2), nullptr));
  SaveSummary summary;
  ASSERT_TRUE(ReadSaveSummary(dir.path() + "save002.dat", &summary));
  EXPECT_EQ(summary.mascotIcon, 3u);
  EXPECT_STREQ(summary.script, "SC0101");
  // Packed as year - 2000, month, day, hour, minute and seconds halved, at shifts 25, 21, 16, 11
  // and 5; 59 seconds become 29.
  EXPECT_EQ(summary.packedTime, (31u << 25) | (7u << 21) | (4u << 16) | (9u << 11) | (5u << 5) | 29u);
  ASSERT_EQ(summary.thumbnail.width, 5u);
  ASSERT_EQ(summary.thumbnail.height, 2u);
  // The summary turns the rows upright again: the pixels match Ramp's order.
  EXPECT_EQ(std::vector<uint16_t>(summary.thumbnail.pixels, summary.thumbnail.pixels + 10), pixels);
  // A slot with no file gives false.
  EXPECT_FALSE(ReadSaveSummary(dir.path() + "save003.dat", &summary));
}

TEST(SaveFile, PackedTime) {
  struct Case {
    const char* text;
    uint32_t packed;
  } cases[] = {
      {"2000-01-01 00:00:00", (0u << 25) | (1u << 21) | (1u << 16)},
      {"2099-12-31 23:59:59", (99u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u},
      {"2026-06-15 12:30:01", (26u << 25) | (6u << 21) | (15u << 16) | (12u << 11) | (30u << 5) | 0u},
      // Text that is not a time packs what digits it has and nothing beyond.
      {"", 0},
      {"20x6-99-99 99:99:99", (20u << 25) | ((99u & 15) << 21) | ((99u & 31) << 16) |
                                   ((99u & 31) << 11) | ((99u & 63) << 5) | (49u & 31)},
  };
  // In the garbled case each field is masked to its width, e.g. month 99 keeps its low four bits
  // and second 99 becomes 49, then 17.
  for (const Case& c : cases) EXPECT_EQ(PackSaveTime(c.text), c.packed) << c.text;
}

TEST(SaveFile, FileNames) {
  // Names count from 1 with three digits: index n is save(n+1). Quick slots 500 to 502 are save501
  // to save503.
  EXPECT_EQ(SaveFileName(0), "save001.dat");
  EXPECT_EQ(SaveFileName(47), "save048.dat");
  EXPECT_EQ(SaveFileName(499), "save500.dat");
  EXPECT_EQ(SaveFileName(500), "save501.dat");
  EXPECT_EQ(SaveFileName(502), "save503.dat");
}

// A valid file, then each fault that must keep the loader from using it.
TEST(SaveFile, RefusesDamagedFiles) {
  // Built straight from the encoders rather than through WriteSaveFile, so each case damages a
  // buffer in memory.
  std::vector<uint8_t> good(26984);
  EncodeSaveImage(Distinct(), good.data());
  const std::vector<uint16_t> pixels = Ramp(4, 3);
  const std::vector<uint8_t> thumb = EncodeThumbnail(pixels.data(), 4, 3);
  good.insert(good.end(), thumb.begin(), thumb.end());
  std::string why;
  ThumbnailPlace place;
  ASSERT_TRUE(CheckSaveFile(good.data(), good.size(), &place, &why)) << why;
  EXPECT_EQ(place.offset, 26984u);

  // Fills the whole field with 'A', so no terminating zero is left inside it.
  auto unterminated = [](size_t at, size_t n) {
    return [at, n](std::vector<uint8_t>& f) { std::memset(f.data() + at, 'A', n); };
  };
  // Writes a 32-bit little-endian value, e.g. the thumbnail offset at 4 or the bitmap width at b +
  // 18.
  auto putU32 = [](size_t at, uint32_t v) {
    return [at, v](std::vector<uint8_t>& f) {
      for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
  };
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* why;
  } cases[] = {
      {"empty", [](std::vector<uint8_t>& f) { f.clear(); }, "shorter"},
      {"one byte short of the image", [](std::vector<uint8_t>& f) { f.resize(26983); }, "shorter"},
      {"no magic", [](std::vector<uint8_t>& f) { f[0] = 'X'; }, "magic"},
      {"magic without digit", [](std::vector<uint8_t>& f) { f[3] = 'A'; }, "magic"},
      {"save time", unterminated(8, 20), "terminating zero"},
      {"scene heading", unterminated(28, 64), "terminating zero"},
      {"script name", unterminated(106, 32), "terminating zero"},
      {"voice name", unterminated(138, 64), "terminating zero"},
      {"speaker name", unterminated(202, 32), "terminating zero"},
      {"last figure's overlay", unterminated(25876 + 3 * 116 + 36, 32), "terminating zero"},
      {"background name", unterminated(26340, 32), "terminating zero"},
      {"a choice label", unterminated(26380 + 220 + 24, 24), "terminating zero"},
      {"the choice's page text", unterminated(26380 + 316, 256), "terminating zero"},
      {"the choice's speaker", unterminated(26380 + 572, 32), "terminating zero"},
      {"thumbnail offset past the end", putU32(4, 0xFFFFFFF0u), "outside the file"},
      {"thumbnail header cut", [](std::vector<uint8_t>& f) { f.resize(26984 + 53); }, "outside the file"},
      {"thumbnail pixels cut", [](std::vector<uint8_t>& f) { f.pop_back(); }, "outside the file"},
      {"thumbnail of absurd size", putU32(26984 + 18, 0x7FFFFFFF), "thumbnail"},
      {"thumbnail pixel offset wraps", putU32(26984 + 10, 0xFFFFFFFF), "outside the file"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = good;
    c.damage(f);
    why.clear();
    // Every damage must be refused, with a reason containing the expected phrase; in the last case
    // the pixel offset added to the thumbnail's start goes past 32 bits.
    EXPECT_FALSE(CheckSaveFile(f.data(), f.size(), nullptr, &why)) << c.name;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
  }
  // Another digit after "YMN" is still a save.
  std::vector<uint8_t> other = good;
  // Only the magic's last byte is free: any digit is accepted, a letter is not.
  other[3] = '7';
  EXPECT_TRUE(CheckSaveFile(other.data(), other.size(), nullptr, nullptr));
}

// Quick saves: which are on disk and how new, and where the next one goes.
TEST(SaveFile, QuickSaveRotationFromTheFilesOnDisk) {
  // newest is the slot index (0 to 2) or -1; next is the slot that follows the newest, wrapping,
  // or 500 when there are none. For example, newest 2 gives (2 + 1) % 3 = 0, which is slot 500.
  struct Case {
    const char* name;
    const char* times[3];  // nullptr: no file
    int32_t newest;
    int32_t next;
  } cases[] = {
      {"none", {nullptr, nullptr, nullptr}, -1, 500},
      {"one, the first", {"2026-01-01 10:00:00", nullptr, nullptr}, 0, 501},
      {"one, the last", {nullptr, nullptr, "2026-01-01 10:00:00"}, 2, 500},
      {"two, the second newer", {"2026-01-01 10:00:00", "2026-01-01 10:00:01", nullptr}, 1, 502},
      {"two, the first newer", {"2026-01-02 00:00:00", "2026-01-01 23:59:59", nullptr}, 0, 501},
      {"three, the third newest", {"2026-01-01 10:00:00", "2026-01-01 10:00:01", "2026-01-01 10:00:02"}, 2, 500},
      {"three, the second newest", {"2026-03-01 10:00:00", "2026-03-02 10:00:00", "2026-02-28 10:00:00"}, 1, 502},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    for (int i = 0; i < 3; ++i) {
      if (!c.times[i]) continue;
      SaveImage s;
      std::strcpy(s.time, c.times[i]);
      const uint16_t px = 0;
      ASSERT_TRUE(WriteSaveFile(dir.path() + SaveFileName(500 + i), s, EncodeThumbnail(&px, 1, 1), nullptr));
    }
    EXPECT_EQ(NewestQuickSave(dir.path()), c.newest) << c.name;
    EXPECT_EQ(NextQuickSave(dir.path()).slot, c.next) << c.name;
  }
  // A damaged quick save does not count; saves of the same second are told
  // apart by which file was written last.
  TempFolder dir;
  SaveImage s;
  std::strcpy(s.time, "2026-01-01 10:00:00");
  const uint16_t px = 0;
  // Both files carry the same second. Slot 1 gets modification time 1000 and slot 0 gets 1001, so
  // slot 0, written last, is the newest.
  for (int i : {1, 0}) {
    ASSERT_TRUE(WriteSaveFile(dir.path() + SaveFileName(500 + i), s, EncodeThumbnail(&px, 1, 1), nullptr));
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1000 + (1 - i), 0}};
    utimensat(AT_FDCWD, (dir.path() + SaveFileName(500 + i)).c_str(), times, 0);
  }
  EXPECT_EQ(NewestQuickSave(dir.path()), 0);
  // Four bytes are only a magic, so slot 502 is not counted; the next slot after newest 0 is still
  // 501.
  Spit(dir.path() + SaveFileName(502), {'Y', 'M', 'N', '0'});
  EXPECT_EQ(NextQuickSave(dir.path()).slot, 501);
}

// Quick saves of one second that carry sequences are ordered by them, across
// the wrap and whatever the files' times say; the next one carries the
// newest's sequence plus one, never 0.
TEST(SaveFile, QuickSavesOfOneSecondAreOrderedBySequence) {
  // In "across the wrap" the order is -2, -1, 1: 0 is skipped, so 1 is the newest and the next is
  // 2. After -1 the next is 1, never 0.
  struct Case {
    const char* name;
    int16_t sequences[3];
    int32_t newest;
    int16_t next;
  } cases[] = {
      {"in a row", {4, 5, 3}, 1, 6},
      {"across the wrap", {-2, 1, -1}, 1, 2},
      {"the next wraps past 0", {-3, -2, -1}, 2, 1},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    for (int i = 0; i < 3; ++i) {
      SaveImage s;
      std::strcpy(s.time, "2026-01-01 10:00:00");
      s.quickSequence = c.sequences[i];
      const uint16_t px = 0;
      const std::string path = dir.path() + SaveFileName(500 + i);
      ASSERT_TRUE(WriteSaveFile(path, s, EncodeThumbnail(&px, 1, 1), nullptr));
      // The oldest file gets the latest time: only the sequence may decide.
      const struct timespec times[2] = {{0, UTIME_OMIT}, {1000 - c.sequences[i], 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    EXPECT_EQ(NewestQuickSave(dir.path()), c.newest) << c.name;
    // The next slot follows the newest, e.g. newest 1 gives 500 + 2 = 502.
    EXPECT_EQ(NextQuickSave(dir.path()).slot, 500 + (c.newest + 1) % 3) << c.name;
    EXPECT_EQ(NextQuickSave(dir.path()).sequence, c.next) << c.name;
  }
}

TEST(SaveFile, FailedWriteIsReportedAndLeavesNothingBehind) {
  TempFolder dir;
  std::string why;
  const uint16_t px = 0;
  // The folder "missing" does not exist, so the write fails and the reason names the file.
  EXPECT_FALSE(WriteSaveFile(dir.path() + "missing/save001.dat", SaveImage(), EncodeThumbnail(&px, 1, 1), &why));
  EXPECT_NE(why.find("save001.dat"), std::string::npos) << why;
  // The name is taken by a folder: the rename fails, the folder stays and no
  // temporary file is left.
  fs::create_directory(dir.path() + "save002.dat");
  why.clear();
  EXPECT_FALSE(WriteSaveFile(dir.path() + "save002.dat", SaveImage(), EncodeThumbnail(&px, 1, 1), &why));
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(fs::is_directory(dir.path() + "save002.dat"));
  // Only the blocking folder remains in the directory: no temporary file was left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace

namespace {

// The fuzz seed was made by hand from the layout, apart from the writer.
TEST(SaveFile, AFileMadeFromTheLayoutAloneIsReadAsLaidOut) {
  // VELVIN_SOURCE_DIR locates the hand-built 2 x 2 file in the source tree. Its fields are checked
  // against the values laid into it.
  const std::vector<uint8_t> f = Slurp(std::string(VELVIN_SOURCE_DIR) + "/fuzz/corpus/fuzz_save/save_2x2.dat");
  std::string why;
  ASSERT_TRUE(CheckSaveFile(f.data(), f.size(), nullptr, &why)) << why;
  SaveImage s;
  DecodeSaveImage(f.data(), &s);
  EXPECT_STREQ(s.script, "SC0101");
  EXPECT_STREQ(s.speaker, "Aki");
  EXPECT_EQ(s.position, 120u);
  EXPECT_EQ(s.dayPhase, 2);
  EXPECT_EQ(s.messageNumber, 3);
  EXPECT_EQ(s.musicTrack, 4);
  EXPECT_EQ(s.effect, -1);
  EXPECT_EQ(s.figures[0].shown, 1);
  EXPECT_STREQ(s.figures[0].main, "fig01");
  EXPECT_STREQ(s.background, "bg01");
  SaveSummary summary;
  // Parses from bytes in memory rather than a path; the thumbnail comes back with its rows
  // upright.
  ASSERT_TRUE(ParseSaveSummary(f.data(), f.size(), &summary));
  // Bottom-up rows: the file's second row is the picture's first.
  EXPECT_EQ(std::vector<uint16_t>(summary.thumbnail.pixels, summary.thumbnail.pixels + 4),
            (std::vector<uint16_t>{0x001F, 0xFFFF, 0xF800, 0x07E0}));
}

}  // namespace
