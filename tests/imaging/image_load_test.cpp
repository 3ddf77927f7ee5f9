/*
 * Builds a pack holding two uncompressed one-colour picture records and loads them into image
 * slots by member name. Checks each load's result, error flags, width and trim, and that a second
 * load into a slot replaces its picture. The last test uses the keep list: KeepFreedPictures must
 * run before FreeAllImageSlots for a freed picture to come back, and DropKeptPictures empties the
 * list afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/pack_reader.h"
#include "common/pack_writer.h"
#include "player/imaging/image_ops.h"
#include "player/imaging/image_slots.h"

namespace {

// Writes x little-endian into the given number of bytes at offset at, lowest byte first, so
// Put(rec, 4, 13, 4) stores 0D 00 00 00; v must already be long enough.
void Put(std::vector<uint8_t>& v, size_t at, uint32_t x, int bytes) {
  for (int i = 0; i < bytes; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// An uncompressed opaque record (type 13) of w x h pixels of one colour.
std::vector<uint8_t> RawRecord(uint32_t w, uint32_t h, uint16_t colour, int16_t trim) {
  // The header takes 36 bytes and each RGB565 pixel two more, so an 8 x 4 record is 36 + 64 = 100
  // bytes; header bytes not set below stay zero.
  std::vector<uint8_t> rec(36 + 2 * w * h, 0);
  rec[0] = 'R', rec[1] = 'B', rec[2] = 'P', rec[3] = '5';
  Put(rec, 4, 13, 4);
  Put(rec, 8, w, 4);
  Put(rec, 12, h, 4);
  Put(rec, 16, 36, 4);
  // The pixel size scaled by 800/640 and 600/480, so the 8 x 4 record stores 10 and 5.
  Put(rec, 20, w * 800 / 640, 2);
  Put(rec, 22, h * 600 / 480, 2);
  Put(rec, 24, static_cast<uint16_t>(trim), 2);
  for (uint32_t i = 0; i < w * h; ++i) Put(rec, 36 + 2 * i, colour, 2);
  return rec;
}

struct PackFixture {
  std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "image_slot_pack";
  std::string path;
  PackFixture() {
    std::filesystem::create_directories(dir);
    path = (dir / "grpack_v.mlz").string();
    auto pack = PackBegin(path, 2);
    // The red member is 8 wide with trim 3 and the green one 16 x 16 with trim 0; the cases below
    // expect exactly these widths and trims.
    const auto a = RawRecord(8, 4, 0xF800, 3), b = RawRecord(16, 16, 0x07E0, 0);
    PackAdd(*pack, "bg\\red.rbp", a.data(), a.size(), true);
    PackAdd(*pack, "AdvData\\GRP\\SYSTEM\\green.rbp", b.data(), b.size(), false);
    PackFinish(*pack);
  }
  ~PackFixture() { std::filesystem::remove_all(dir); }
};

TEST(LoadImageSlot, LoadsByPictureNameAndReportsFailures) {
  PackFixture pack;
  struct Case {
    const char* name;
    int32_t slot;
    int result;
    uint32_t error;
    uint32_t width;
    int32_t trim;
  } cases[] = {
      {"bg\\red.tqz", 28, 1, 0, 8, 3},
      {"BG\\RED", 28, 1, 0, 8, 3},  // no extension; letter case ignored
      {"AdvData\\GRP\\SYSTEM\\green.tqz", 255, 1, 0, 16, 0},
      {"bg\\missing.tqz", 28, 0, kImageLoadErrorFlag, 0, 0},
      {"bg\\red.tqz", 256, 0, kImageSlotErrorFlag, 0, 0},
  };
  // A fresh slot table and reader for each case keeps one case's picture, loaded or failed, out of
  // the next.
  for (const auto& c : cases) {
    ImageSlots slots;
    PackReader reader;
    uint32_t errors = 0;
    // trimX starts at -1, so the trim check fails unless the load writes it; the missing-member
    // case expects 0, so a failed load must write 0 as well.
    int32_t trimX = -1, trimY = -1;
    EXPECT_EQ(LoadImageSlot(slots, c.slot, c.name, reader, pack.path, errors, &trimX, &trimY),
              c.result)
        << c.name;
    EXPECT_EQ(errors, c.error) << c.name;
    // An out-of-range slot holds no picture to inspect, so only its result and flag are checked.
    if (c.error == kImageSlotErrorFlag) continue;
    const Image* img = slots.Get(c.slot);
    ASSERT_NE(img, nullptr) << c.name;  // a failed load leaves a picture without pixels
    EXPECT_EQ(img->width, c.width) << c.name;
    EXPECT_EQ(img->HasPixels(), c.result == 1) << c.name;
    EXPECT_EQ(trimX, c.trim) << c.name;
  }
}

TEST(LoadImageSlot, ReplacesThePictureInTheSlot) {
  PackFixture pack;
  ImageSlots slots;
  PackReader reader;
  uint32_t errors = 0;
  // Slot 5 first holds the 8-wide red picture; the second load must swap in the 16-wide green one.
  ASSERT_EQ(LoadImageSlot(slots, 5, "bg\\red.tqz", reader, pack.path, errors, nullptr, nullptr), 1);
  ASSERT_EQ(LoadImageSlot(slots, 5, "AdvData\\GRP\\SYSTEM\\green.tqz", reader, pack.path, errors,
                          nullptr, nullptr),
            1);
  EXPECT_EQ(slots.Get(5)->pixels[0], 0x07E0);
  EXPECT_EQ(slots.Get(5)->width, 16u);
}

// While a scene is replaced, a freed picture comes back for a load of the
// same member (whatever slot, letter case aside) instead of being decoded
// again, with its trim, but only while its pixels are still the member's.
TEST(LoadImageSlot, TakesBackKeptPicturesThatAreUnchanged) {
  PackFixture pack;
  struct Case {
    const char* what;
    bool keeping;
    void (*change)(Image&);
    bool takenBack;
  } cases[] = {
      {"unchanged", true, [](Image&) {}, true},
      {"not keeping", false, [](Image&) {}, false},
      {"tinted", true, [](Image& i) { TintImage(i, 50u | 50u << 8 | 50u << 16); }, false},
      {"darkened", true, [](Image& i) { DarkenImage(i, 128); }, false},
      {"pasted onto",
       true,
       [](Image& i) {
         Image src;
         ASSERT_TRUE(src.Allocate(2, 2, kImageRgb565Alpha));
         std::fill_n(src.alpha, 4, uint8_t{255});
         OverlayImage(i, src, 0, 0, 0, 0, 2, 2);
       },
       false},
  };
  for (const auto& c : cases) {
    ImageSlots slots;
    PackReader reader;
    uint32_t errors = 0;
    // The red member goes into slot 28 here but is asked for again in slot 24 with other letter
    // case, so a take-back cannot depend on the slot or the case.
    ASSERT_EQ(LoadImageSlot(slots, 28, "bg\\red.tqz", reader, pack.path, errors, nullptr, nullptr), 1);
    c.change(*slots.Get(28));
    slots.Get(28)->virtualWidth = -7;  // tells the picture apart from a new decoding
    if (c.keeping) KeepFreedPictures(slots);
    FreeAllImageSlots(slots);
    int32_t trimX = -1, trimY = -1;
    ASSERT_EQ(LoadImageSlot(slots, 24, "BG\\RED.tqz", reader, pack.path, errors, &trimX, &trimY),
              1)
        << c.what;
    EXPECT_EQ(slots.Get(24)->virtualWidth == -7, c.takenBack) << c.what;
    // Either way the slot shows the member as the pack holds it.
    EXPECT_EQ(slots.Get(24)->pixels[0], 0xF800) << c.what;
    EXPECT_EQ(trimX, 3) << c.what;
    // The kept list must end empty whether or not its picture was taken back.
    DropKeptPictures(slots);
    EXPECT_TRUE(slots.kept.empty()) << c.what;
    EXPECT_EQ(errors, 0u) << c.what;
  }
}

}  // namespace
