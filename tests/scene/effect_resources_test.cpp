/*
 * These tests check how screen effects get their images. ParseShatterMask unpacks the LZSS alpha
 * plane of a type-32 image record and checks its size against the width and height.
 * UseGraphicsPackForEffects connects an EffectEnv to a graphics pack, so that loadShatterMask and
 * showBackground read records from that file. The records are built by hand: a 36-byte header
 * holding the magic, type, width, height and header size, then the payload.
 */
#include "player/scene/effect_resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/lzss.h"
#include "common/pack_reader.h"
#include "common/pack_writer.h"
#include "player/imaging/image_slots.h"
#include "player/scene/scene.h"
#include "player/scene/screen_effects.h"

namespace {

// Writes x little-endian at byte at; v must already hold at + 4 bytes.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// An image record with a 5-byte stand-in payload and the LZSS alpha plane.
std::vector<uint8_t> MaskRecord(uint32_t type, uint32_t w, uint32_t h,
                                const std::vector<uint8_t>& alpha) {
  // The buffer is sized to the encoder's bound, then cut to the length actually written.
  std::vector<uint8_t> packed(LzssEncodeBound(alpha.size()));
  packed.resize(LzssEncode(packed.data(), alpha.data(), alpha.size()));
  // The record is zero-filled, so header bytes this code never sets stay zero. Bytes 28 and 32
  // give the 5-byte payload length and the packed plane length, and the plane starts at 36 + 5 =
  // 41.
  std::vector<uint8_t> rec(36 + 5 + packed.size(), 0);
  rec[0] = 'R', rec[1] = 'B', rec[2] = 'P', rec[3] = '7';
  Put32(rec, 4, type);
  Put32(rec, 8, w);
  Put32(rec, 12, h);
  Put32(rec, 16, 36);
  Put32(rec, 28, 5);
  Put32(rec, 32, static_cast<uint32_t>(packed.size()));
  std::copy(packed.begin(), packed.end(), rec.begin() + 41);
  return rec;
}

TEST(ShatterMask, ParsesOnlyWholeType32Records) {
  std::vector<uint8_t> alpha(64 * 4);
  // i * 7 wraps modulo 256, so the plane is not uniform and a wrong byte order would fail the
  // comparison.
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<uint8_t>(i * 7);
  const auto good = MaskRecord(32, 64, 4, alpha);
  struct Case {
    const char* name;
    std::vector<uint8_t> record;
    bool ok;
  } cases[] = {
      {"type 32", good, true},
      {"type 30 has no alpha plane", MaskRecord(30, 64, 4, alpha), false},
      {"type 1", MaskRecord(1, 64, 4, alpha), false},
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 3), false},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 36), false},
      {"plane smaller than the picture", MaskRecord(32, 64, 8, alpha), false},
  };
  // The failing cases cover a wrong type, a plane cut by 3 bytes, a bare header, and height 8,
  // which needs 512 bytes where the plane holds 256.
  for (const auto& c : cases) {
    std::vector<uint8_t> mask;
    int32_t w = 0, h = 0;
    EXPECT_EQ(ParseShatterMask(c.record.data(), c.record.size(), &mask, &w, &h), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(w, 64);
      EXPECT_EQ(h, 4);
      EXPECT_EQ(mask, alpha);
    }
  }
}

// An uncompressed opaque record (type 13) of 640 x 480 black pixels.
std::vector<uint8_t> BlackRecord() {
  // Each pixel takes 2 bytes after the 36-byte header, all zero.
  std::vector<uint8_t> rec(36 + 2 * 640 * 480, 0);
  rec[0] = 'R', rec[1] = 'B', rec[2] = 'P', rec[3] = '5';
  Put32(rec, 4, 13);
  Put32(rec, 8, 640);
  Put32(rec, 12, 480);
  Put32(rec, 16, 36);
  rec[20] = 800 & 0xFF, rec[21] = 800 >> 8, rec[22] = 600 & 0xFF, rec[23] = 600 >> 8;
  return rec;
}

TEST(ShatterMask, LoadsFromTheGraphicsPack) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "shatter_mask_pack";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "grpack_v.mlz").string();
  std::vector<uint8_t> alpha(640 * 25, 1);
  const auto rec = MaskRecord(32, 640, 25, alpha);
  const auto black = BlackRecord();
  auto pack = PackBegin(path, 2);
  ASSERT_NE(pack, nullptr);
  ASSERT_TRUE(PackAdd(*pack, "AdvData\\grp\\SYSTEM\\eff.rbp", rec.data(), rec.size(), true));
  ASSERT_TRUE(PackAdd(*pack, "bg\\black.rbp", black.data(), black.size(), true));
  ASSERT_TRUE(PackFinish(*pack));

  PackReader reader;
  EffectEnv env;
  Scene scene;
  uint32_t errors = 0;
  // From here on, env reads its records from the pack at path through reader.
  UseGraphicsPackForEffects(env, scene, reader, path, errors);
  std::vector<uint8_t> mask;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(env.loadShatterMask(&mask, &w, &h));
  EXPECT_EQ(mask, alpha);
  // A pack file that does not exist gives false.
  EXPECT_FALSE(LoadShatterMask(reader, (dir / "missing.mlz").string(), &mask, &w, &h));

  // The fade to black's background: slot 28 on layer 28 at priority 48.
  env.showBackground("bg\\black");
  EXPECT_EQ(errors, 0u);
  ASSERT_NE(scene.images.Get(28), nullptr);
  EXPECT_EQ(scene.images.Get(28)->width, 640u);
  ASSERT_NE(scene.GetLayer(28), nullptr);
  EXPECT_EQ(scene.GetLayer(28)->priority, 48);
  EXPECT_EQ(scene.GetLayer(28)->area, (PixelRect{0, 0, 640, 480}));
  env.showBackground("bg\\missing");
  // A missing background sets kImageLoadErrorFlag in the counter handed to
  // UseGraphicsPackForEffects.
  EXPECT_EQ(errors, kImageLoadErrorFlag);
  std::filesystem::remove_all(dir);
}

}  // namespace
