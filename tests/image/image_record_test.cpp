// Image records: the member name rule, every record type, the writer's forms,
// records that disagree with their length, and reading through a pack.
#include "common/image_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/image_record_writer.h"
#include "common/jbp_decoder.h"
#include "common/lzss.h"
#include "common/pack_reader.h"
#include "converter/pipeline/chip_record.h"
#include "jbp_test_util.h"

namespace {

using jbptest::MakePicture;
using jbptest::Pattern;

// Writes x little-endian into bytes [at, at+4), which must already exist: 36 becomes 0x24 0 0 0.
void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
uint32_t GetU32(const std::vector<uint8_t>& v, size_t at) {
  return static_cast<uint32_t>(v[at] | v[at + 1] << 8 | v[at + 2] << 16 | v[at + 3] << 24);
}

// A record header with the given magic, type and size, followed by data.
std::vector<uint8_t> Record(const char* magic, uint32_t type, uint32_t w, uint32_t h,
                            const std::vector<uint8_t>& data, uint32_t payload = 0,
                            uint32_t alpha = 0) {
  // The 36-byte header holds the magic at 0, type at 4, width at 8 and height at 12. The data
  // offset at 16 is 36, so data follows at once. The payload size is at 28 and the alpha size at
  // 32. Bytes 26 and 27 stay zero; FormAndHeaderFields reads them as the vertical trim.
  std::vector<uint8_t> r(36, 0);
  std::memcpy(r.data(), magic, 4);
  PutU32(r, 4, type);
  PutU32(r, 8, w);
  PutU32(r, 12, h);
  PutU32(r, 16, 36);
  // The 16-bit fields are little-endian: 0x0320 is 800, 0x0258 is 600 and 0xFFFE is -2 as a signed
  // 16-bit value.
  r[20] = 0x20, r[21] = 0x03;  // virtual width 800
  r[22] = 0x58, r[23] = 0x02;  // virtual height 600
  r[24] = 0xFE, r[25] = 0xFF;  // trim -2
  PutU32(r, 28, payload);
  PutU32(r, 32, alpha);
  r.insert(r.end(), data.begin(), data.end());
  return r;
}

// An LZSS stream of literals only: a flag byte of all ones before every eight.
std::vector<uint8_t> LiteralLzss(const std::vector<uint8_t>& bytes) {
  // For 10 input bytes this gives FF b0..b7 FF b8 b9, which is 12 bytes.
  std::vector<uint8_t> out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 8 == 0) out.push_back(0xFF);
    out.push_back(bytes[i]);
  }
  return out;
}

TEST(ImageRecordName, ReplacesTheLastExtension) {
  // In this table, results longer than 63 characters fail, leaving room for the terminator in the
  // 64-byte buffer. 59 x's plus ".rbp" is 63 and fits, while 60 x's would be 64. 58 characters
  // plus ".q" becomes 62. An existing ".RBP" is kept as written. A dot before a separator is no
  // extension, so ".rbp" is appended.
  const std::string long62(58, 'a');
  const struct {
    std::string in;
    bool ok;
    std::string out;
  } cases[] = {
      {"AdvData\\GRP\\SYSTEM\\Messwin.tqz", true, "AdvData\\GRP\\SYSTEM\\Messwin.rbp"},
      {"bg\\Sky.RBP", true, "bg\\Sky.RBP"},
      {"a.b.bmp", true, "a.b.rbp"},
      {"dir.v2\\name", true, "dir.v2\\name.rbp"},
      // 0x95 0x5C is one double-byte character whose second byte looks like
      // a separator: the extension is still the one after "a".
      {"a.b\x95\x5C", true, "a.rbp"},
      {std::string(59, 'x'), true, std::string(59, 'x') + ".rbp"},
      {std::string(60, 'x'), false, ""},
      {std::string(59, 'x') + ".tqz", true, std::string(59, 'x') + ".rbp"},
      {std::string(64, 'x'), false, ""},
      {long62 + ".q", true, long62 + ".rbp"},
      {std::string(60, 'x') + ".q", false, ""},
  };
  for (const auto& c : cases) {
    char out[64] = {};
    ASSERT_EQ(ImageRecordName(c.in.c_str(), out), c.ok) << c.in;
    // The output is checked only on success, since the test does not depend on the buffer after a
    // failure.
    if (c.ok) {
      EXPECT_EQ(std::string(out), c.out) << c.in;
    }
  }
}

TEST(ImageRecord, RawTypes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> record;
    int32_t format;
    std::vector<uint16_t> pixels;
    std::vector<uint8_t> alpha;
  };
  // Type 13 is two bytes of RGB565 per pixel. Type 1 is a 16-bit colour followed by an alpha byte,
  // giving format 24. Under ZBP1 that alpha is widened: 1 becomes 7, and 63 or more becomes 255.
  // Under RBP5 the alpha byte is kept as it is. Type 90 is one grey byte expanded to 5/6/5 bits:
  // 100 gives 12<<11 | 25<<5 | 12 = 0x632C.
  const Case cases[] = {
      {"type 13",
       Record("RBP5", 13, 3, 1, {0x1F, 0xF8, 0x34, 0x12, 0xFF, 0xFF}),
       16,
       {0xF81F, 0x1234, 0xFFFF},
       {}},
      {"type 1, 6-bit alpha widened",
       Record("ZBP1", 1, 4, 1, {1, 0, 0, 2, 0, 1, 3, 0, 63, 4, 0, 64}),
       24,
       {1, 2, 3, 4},
       {0, 7, 255, 255}},
      {"type 1, 8-bit alpha kept",
       Record("RBP5", 1, 3, 1, {1, 0, 0, 2, 0, 1, 3, 0, 63}),
       24,
       {1, 2, 3},
       {0, 1, 63}},
      {"type 90 grey",
       Record("RBP5", 90, 3, 1, {0, 255, 100}),
       16,
       {0, 0xFFFF, (100 >> 3) << 11 | (100 >> 2) << 5 | (100 >> 3)},
       {}},
  };
  for (const Case& c : cases) {
    Image img;
    // The out values are seeded with 0 and 7, so the test sees both overwritten: -2 from the trim
    // bytes, and 0 from the zero bytes 26 and 27.
    int16_t ht = 0, vt = 7;
    ASSERT_EQ(DecodeImageRecordBytes(img, c.record.data(), c.record.size(), &ht, &vt), 1) << c.what;
    EXPECT_EQ(img.format, c.format) << c.what;
    EXPECT_EQ(img.virtualWidth, 800);
    EXPECT_EQ(img.virtualHeight, 600);
    EXPECT_EQ(ht, -2);
    EXPECT_EQ(vt, 0);
    // The pixel count is checked first, so the comparison below reads only pixels the image has.
    ASSERT_EQ(img.width * img.height, c.pixels.size());
    EXPECT_EQ(std::vector<uint16_t>(img.pixels, img.pixels + c.pixels.size()), c.pixels) << c.what;
    if (!c.alpha.empty()) {
      EXPECT_EQ(std::vector<uint8_t>(img.alpha, img.alpha + c.alpha.size()), c.alpha) << c.what;
    }
  }
}

TEST(ImageRecord, UnknownTypesGiveNoPixels) {
  for (uint32_t type : {80u, 2u, 31u}) {
    // The 2000 data bytes are more than any size check could need, so success with no pixels comes
    // from the type alone. The header fields are still filled in.
    std::vector<uint8_t> r = Record("RBP5", type, 4, 4, std::vector<uint8_t>(2000, 7));
    Image img;
    EXPECT_EQ(DecodeImageRecordBytes(img, r.data(), r.size(), nullptr, nullptr), 1) << type;
    EXPECT_FALSE(img.HasPixels());
    EXPECT_EQ(img.width, 4u);
    EXPECT_EQ(img.virtualWidth, 800);
  }
}

// A compact record decodes to the payload's picture cut to the record's size,
// whether the decoder's rows are the image's (width 32) or wider (100 -> 112).
TEST(ImageRecord, CompactRecordsKeepTheirOwnWidth) {
  for (uint32_t w : {32u, 100u}) {
    auto pic = MakePicture(Pattern::kPhoto, w, 50);
    // The arguments after the picture are the quality type, trim and virtual size, as in
    // FormAndHeaderFields. A 24-bit compact record is type 30.
    std::vector<uint8_t> rec = MakeImageRecord({pic.bytes.data(), w, 50, 24}, 2, 0, 250, 125);
    ASSERT_EQ(GetU32(rec, 4), 30u);
    JbpDecoder dec;
    ASSERT_TRUE(JbpOpen(dec, rec.data() + 36, GetU32(rec, 28)));
    std::unique_ptr<uint16_t[]> want = JbpDecode(dec);
    Image img;
    ASSERT_EQ(DecodeImageRecordBytes(img, rec.data(), rec.size(), nullptr, nullptr), 1);
    ASSERT_EQ(img.width, w);
    ASSERT_EQ(img.height, 50u);
    EXPECT_EQ(img.format, 16);
    // Expected rows are read at the decoder's padded stride, so for width 100 they are 112 pixels
    // apart. Image rows are w pixels apart.
    for (uint32_t y = 0; y < 50; ++y) {
      ASSERT_EQ(0, std::memcmp(img.pixels + y * w, want.get() + y * dec.paddedWidth, w * 2)) << y;
    }
  }
}

TEST(ImageRecord, AlphaPlaneIsForcedToKeepItsLowBits) {
  auto pic = MakePicture(Pattern::kFlat, 4, 1);
  std::vector<uint8_t> payload = MakeJbp1({pic.bytes.data(), 4, 1, 24}, 90);
  // Stored alpha 0, 1, 4 and 255 come back as 0, 3, 7 and 255. Nonzero values get their two low
  // bits set, and 0 stays 0.
  std::vector<uint8_t> plane = LiteralLzss({0, 1, 4, 255});
  std::vector<uint8_t> data = payload;
  data.insert(data.end(), plane.begin(), plane.end());
  // Type 32 under RBP7 is a compact payload followed by an LZSS alpha plane. The two size fields
  // are set to the real lengths so that only the alpha rule is tested.
  std::vector<uint8_t> r = Record("RBP7", 32, 4, 1, data, static_cast<uint32_t>(payload.size()),
                                  static_cast<uint32_t>(plane.size()));
  Image img;
  ASSERT_EQ(DecodeImageRecordBytes(img, r.data(), r.size(), nullptr, nullptr), 1);
  ASSERT_EQ(img.format, 24);
  EXPECT_EQ(std::vector<uint8_t>(img.alpha, img.alpha + 4), (std::vector<uint8_t>{0, 3, 7, 255}));
}

// Records whose sizes disagree with their length, or whose payload is not a
// payload of their size, fail and leave no pixels.
TEST(ImageRecord, InconsistentRecordsFail) {
  auto pic = MakePicture(Pattern::kGradient, 16, 16, 32);
  const std::vector<uint8_t> good = MakeImageRecord({pic.bytes.data(), 16, 16, 32}, 2, 0, 16, 16);
  // Read back from the good record so the patches below can push sizes just past what it holds.
  const uint32_t payload = GetU32(good, 28), alpha = GetU32(good, 32);
  struct Case {
    const char* what;
    std::vector<uint8_t> record;
  };
  // Copies the good record and overwrites one 32-bit header field.
  auto patched = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> r = good;
    PutU32(r, at, v);
    return r;
  };
  // Width 15 and height 17 disagree with the 16 x 16 payload's own header. A raw 2 x 2 record
  // needs 8, 12 or 4 data bytes for types 13, 1 and 90, and each case gives one byte fewer. The
  // last case's pixel count, 2^32, wraps to zero in 32-bit arithmetic, and that record is still
  // expected to fail.
  const Case cases[] = {
      {"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 35)},
      {"data offset past the end", patched(16, static_cast<uint32_t>(good.size()) + 1)},
      {"data offset inside the header", patched(16, 8)},
      {"alpha plane cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"payload size past the end", patched(28, payload + alpha + 1)},
      {"payload of another width", patched(8, 15)},
      {"payload of another height", patched(12, 17)},
      {"payload too short for its header", patched(28, 40)},
      {"type 13 one byte short", Record("RBP5", 13, 2, 2, std::vector<uint8_t>(7))},
      {"type 1 one byte short", Record("RBP5", 1, 2, 2, std::vector<uint8_t>(11))},
      {"type 90 one byte short", Record("RBP5", 90, 2, 2, std::vector<uint8_t>(3))},
      {"type 13 of absurd size", Record("RBP5", 13, 0x10000, 0x10000, std::vector<uint8_t>(8))},
  };
  for (const Case& c : cases) {
    Image img;
    EXPECT_EQ(DecodeImageRecordBytes(img, c.record.data(), c.record.size(), nullptr, nullptr), 0)
        << c.what;
    EXPECT_FALSE(img.HasPixels()) << c.what;
  }
}

// Cut and bit-flipped records of every type decode or fail without touching
// memory outside the record (the address sanitizer watches).
TEST(ImageRecord, DamagedRecordsStayInBounds) {
  auto pic = MakePicture(Pattern::kPhoto, 24, 16, 32);
  // The first record is compact with alpha, and the second is raw type 1 because width 7 is under
  // 8. The third is type 90 grey.
  const std::vector<uint8_t> records[] = {
      MakeImageRecord({pic.bytes.data(), 24, 16, 32}, 1, 0, 30, 20),
      MakeImageRecord({pic.bytes.data(), 7, 5, 32}, 1, 0, 7, 5),
      Record("RBP5", 90, 5, 3, std::vector<uint8_t>(15, 9)),
  };
  // A fixed seed makes the same bytes damaged on every run.
  std::mt19937 rng(11);
  for (const auto& good : records) {
    auto decode = [](const std::vector<uint8_t>& bytes) {
      // Exactly as long as the record (none at all when it is empty), so a
      // read even one byte past the end is caught.
      std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
      if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
      Image img;
      // The result is ignored, since only the memory accesses matter here.
      DecodeImageRecordBytes(img, copy.get(), bytes.size(), nullptr, nullptr);
    };
    // Tries every prefix, from empty to one byte short, so each length check in the header and the
    // data is reached.
    for (size_t n = 0; n < good.size(); ++n) {
      decode(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)));
    }
    for (int t = 0; t < 300; ++t) {
      std::vector<uint8_t> bad = good;
      // Flips one random bit anywhere, header included.
      bad[rng() % bad.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
      decode(bad);
    }
  }
}

TEST(ImageRecordWriter, FormAndHeaderFields) {
  struct Case {
    uint32_t w, h;
    int bpp;
    int qualityType;
    const char* magic;
    uint32_t type;
    uint32_t quality;  // in the payload header; 0 for a raw record
  };
  // Quality types 1 to 4 give payload quality 100, 90, 80 and 90. A width or height of 7 gives a
  // raw RBP5 record: type 13 for 24-bit pictures and type 1 for 32-bit ones.
  const Case cases[] = {
      {8, 8, 24, 1, "RBP7", 30, 100},  {8, 8, 32, 2, "RBP7", 32, 90},
      {40, 30, 24, 3, "RBP7", 30, 80}, {40, 30, 24, 4, "RBP7", 30, 90},
      {7, 8, 24, 2, "RBP5", 13, 0},    {8, 7, 32, 2, "RBP5", 1, 0},
  };
  for (const Case& c : cases) {
    auto pic = MakePicture(Pattern::kGradient, c.w, c.h, c.bpp);
    std::vector<uint8_t> r =
        MakeImageRecord({pic.bytes.data(), c.w, c.h, c.bpp}, c.qualityType, 3, 100, -5);
    ASSERT_GE(r.size(), 36u);
    EXPECT_EQ(std::string(r.begin(), r.begin() + 4), c.magic);
    EXPECT_EQ(GetU32(r, 4), c.type);
    EXPECT_EQ(GetU32(r, 8), c.w);
    EXPECT_EQ(GetU32(r, 12), c.h);
    EXPECT_EQ(GetU32(r, 16), 36u);
    // The low half is width 100, and the high half is -5 as the 16-bit value 0xFFFB.
    EXPECT_EQ(GetU32(r, 20), 100u | 0xFFFBu << 16);  // virtual 100 x -5
    EXPECT_EQ(GetU32(r, 24), 3u);                    // trim 3, vertical trim 0
    if (c.quality != 0) {
      // The payload header's quality field sits 12 bytes into the payload.
      EXPECT_EQ(GetU32(r, 36 + 12), c.quality);
      // Payload and alpha together account for every byte after the header. An alpha plane is
      // present only for 32-bit pictures.
      EXPECT_EQ(36 + GetU32(r, 28) + GetU32(r, 32), r.size());
      EXPECT_EQ(GetU32(r, 32) != 0, c.bpp == 32);
    } else {
      EXPECT_EQ(GetU32(r, 28), 0u);
      EXPECT_EQ(GetU32(r, 32), 0u);
      // 7 x 8 x 2 + 36 = 148 bytes, and 8 x 7 x 3 + 36 = 204.
      EXPECT_EQ(r.size(), 36 + c.w * c.h * (c.bpp == 32 ? 3 : 2));
    }
  }
}

// Raw records carry truncated RGB565 and, with alpha, the alpha byte as it is.
TEST(ImageRecordWriter, RawPixels) {
  // In BGRA order, pixel 0 (R 255, B 255, A 0) becomes 0xF81F with alpha 0. Pixel 1 (R 9, G 3, B
  // 7) keeps only 9>>3 = 1 in red, giving 0x0800 with alpha 1. White becomes 0xFFFF with alpha
  // 200. Width 3 makes this a raw type 1 record.
  const uint8_t bgra[] = {255, 0, 255, 0, 7, 3, 9, 1, 255, 255, 255, 200};
  std::vector<uint8_t> r = MakeImageRecord({bgra, 3, 1, 32}, 2, 0, 3, 1);
  EXPECT_EQ(std::vector<uint8_t>(r.begin() + 36, r.end()),
            (std::vector<uint8_t>{0x1F, 0xF8, 0, 0x00, 0x08, 1, 0xFF, 0xFF, 200}));
}

// Writer to reader for 32-bit pictures: the alpha comes back exactly (nonzero
// values with their low bits set), the colour within a PSNR floor.
TEST(ImageRecordWriter, RoundTripWithAlpha) {
  for (auto [w, h] : {std::pair{100u, 50u}, std::pair{16u, 16u}, std::pair{7u, 5u}}) {
    auto pic = MakePicture(Pattern::kPhoto, w, h, 32);
    std::vector<uint8_t> r = MakeImageRecord({pic.bytes.data(), w, h, 32}, 2, 0, 0, 0);
    Image img;
    ASSERT_EQ(DecodeImageRecordBytes(img, r.data(), r.size(), nullptr, nullptr), 1);
    ASSERT_EQ(img.format, 24);
    // Only pictures at least 8 in both dimensions get a compact record. The 7 x 5 picture is raw,
    // with exact alpha and a colour that only truncates, hence the 99 dB floor.
    const bool compact = w >= 8 && h >= 8;
    for (uint32_t i = 0; i < w * h; ++i) {
      uint8_t a = pic.bytes[i * 4 + 3];
      ASSERT_EQ(img.alpha[i], compact && a != 0 ? (a | 3) : a) << i;
    }
    EXPECT_GE(jbptest::Psnr565(pic, img.pixels, w), compact ? 30.0 : 99.0);
  }
}

TEST(ChipRecord, BuiltInPictures) {
  for (int target : {320, 640}) {
    const ChipPicture& chip = BuiltInChipPicture(target);
    std::vector<uint8_t> r = MakeChipRecord(chip);
    // The record is a raw type 13 record of 128 x 128. Its header gives virtual size 128 x 128 and
    // zero trims.
    ASSERT_EQ(r.size(), 36u + 128 * 128 * 2);
    const uint8_t header[36] = {'Z', 'B', 'P', '1', 13, 0, 0, 0, 128, 0, 0,   0,
                                128, 0,   0,   0,   36, 0, 0, 0, 128, 0, 128, 0};
    EXPECT_EQ(0, std::memcmp(r.data(), header, 36)) << target;
    Image img;
    ASSERT_EQ(DecodeImageRecordBytes(img, r.data(), r.size(), nullptr, nullptr), 1);
    ASSERT_EQ(img.format, 16);
    // The corners are transparent key colour; at most the palette's eight
    // colours appear.
    EXPECT_EQ(img.pixels[0], 0xF81F);
    EXPECT_EQ(img.pixels[128 * 128 - 1], 0xF81F);
    // Sorting and then unique leaves one entry per distinct colour.
    std::vector<uint16_t> seen(img.pixels, img.pixels + 128 * 128);
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_LE(seen.size(), 8u) << target;
    EXPECT_GE(seen.size(), 4u) << target;
  }
  EXPECT_NE(MakeChipRecord(BuiltInChipPicture(320)), MakeChipRecord(BuiltInChipPicture(640)));
}

// A pack written by hand: a stored record under an upper-case name and an
// LZSS-compressed one.
class ImageRecordPack : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pack starts with a 16-byte header: "RLZ2", member count at 4, file size at 8. 84-byte
    // entries follow, with the name at 0 and stored size at 64. Unpacked size is at 68, method at
    // 72 (0 stored, 1 LZSS) and offset at 76. Offsets count from the first byte after the entry
    // table, so the second member's offset equals the first member's size.
    path_ = ::testing::TempDir() + "image_record_test.mlz";
    std::vector<uint8_t> stored = Record("RBP5", 13, 2, 1, {1, 0, 2, 0});
    std::vector<uint8_t> plain = Record("RBP5", 90, 3, 1, {0, 128, 255});
    std::vector<uint8_t> packed = LiteralLzss(plain);
    const struct {
      const char* name;
      const std::vector<uint8_t>* bytes;
      uint32_t unpacked, method;
    } members[] = {{"ADVDATA\\GRP\\SYSTEM\\MESSWIN.RBP", &stored, 0, 0},
                   {"bg\\packed.rbp", &packed, static_cast<uint32_t>(plain.size()), 1}};
    // Zero-filled, so each name is NUL-padded within its entry.
    std::vector<uint8_t> file(16 + 84 * 2, 0);
    std::memcpy(file.data(), "RLZ2", 4);
    PutU32(file, 4, 2);
    uint32_t offset = 0;
    for (int i = 0; i < 2; ++i) {
      size_t e = 16 + 84 * static_cast<size_t>(i);
      std::strcpy(reinterpret_cast<char*>(&file[e]), members[i].name);
      uint32_t size = static_cast<uint32_t>(members[i].bytes->size());
      PutU32(file, e + 64, size);
      // A stored member's unpacked size is its stored size.
      PutU32(file, e + 68, members[i].method ? members[i].unpacked : size);
      PutU32(file, e + 72, members[i].method);
      PutU32(file, e + 76, offset);
      offset += size;
    }
    for (const auto& m : members) file.insert(file.end(), m.bytes->begin(), m.bytes->end());
    // The file size is written only after the data is appended.
    PutU32(file, 8, static_cast<uint32_t>(file.size()));
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<long>(file.size()));
  }
  std::string path_;
};

TEST_F(ImageRecordPack, ReadsTheRecordMemberOfAPictureName) {
  PackReader reader;
  Image img;
  // The mixed-case ".tqz" name finds the upper-case member. img.name holds the converted name, not
  // the name stored in the pack.
  ASSERT_EQ(
      DecodeImageRecord(img, "AdvData\\GRP\\SYSTEM\\Messwin.tqz", path_, reader, nullptr, nullptr),
      1);
  EXPECT_STREQ(img.name, "AdvData\\GRP\\SYSTEM\\Messwin.rbp");
  ASSERT_EQ(img.width, 2u);
  // Pixel 1 comes from the stored bytes 2, 0.
  EXPECT_EQ(img.pixels[1], 2);

  // The ".bmp" name maps to the LZSS member. Its grey 255 decodes to 0xFFFF.
  ASSERT_EQ(DecodeImageRecord(img, "bg\\packed.bmp", path_, reader, nullptr, nullptr), 1);
  ASSERT_EQ(img.width, 3u);
  EXPECT_EQ(img.pixels[2], 0xFFFF);

  EXPECT_EQ(DecodeImageRecord(img, "bg\\missing.tqz", path_, reader, nullptr, nullptr), 0);
  EXPECT_FALSE(img.HasPixels());
  // The converted name would not fit in 64 bytes, so the lookup fails.
  EXPECT_EQ(DecodeImageRecord(img, std::string(64, 'x').c_str(), path_, reader, nullptr, nullptr),
            0);
}

}  // namespace
