// Graphics packs made from the sample game's own drawings, converted the way
// the converter does it for the 640 x 480 screen (scaled to 80 %, image
// records under ".rbp" names), and a scene with its own back buffer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/game_data.h"
#include "common/image_record.h"
#include "common/image_record_writer.h"
#include "common/pack_writer.h"
#include "common/sjis_string.h"
#include "player/scene/composition.h"
#include "player/script/ending_roll.h"
#include "player/script/weather.h"
#include "player/scene/scene.h"
#include "tools/samplegame/game_pictures.h"

// The picture scaled to 80 % (nearest pixel) as BGRA or BGR bytes.
inline std::vector<uint8_t> ScaledBytes(const Picture& p, bool alpha, uint32_t* w, uint32_t* h) {
  *w = static_cast<uint32_t>(p.width) * 4 / 5;
  *h = static_cast<uint32_t>(p.height) * 4 / 5;
  const size_t bpp = alpha ? 4 : 3;
  std::vector<uint8_t> out(size_t{*w} * *h * bpp);
  for (uint32_t y = 0; y < *h; ++y) {
    for (uint32_t x = 0; x < *w; ++x) {
      const Rgba& c = p.at(static_cast<int>(x * 5 / 4), static_cast<int>(y * 5 / 4));
      uint8_t* o = &out[(size_t{y} * *w + x) * bpp];
      o[0] = c.b, o[1] = c.g, o[2] = c.r;
      if (alpha) o[3] = c.a;
    }
  }
  return out;
}

// Writes a pack holding the named pictures of the sample game; the names are
// the game's (".tqz"), the members the converter's (".rbp").
inline std::string MakePicturePack(const std::string& tag, const std::vector<std::string>& names) {
  const auto dir = std::filesystem::path(testing::TempDir()) / tag;
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "grpack_v.mlz").string();
  const std::vector<PlannedPicture> planned = GamePictures(BuiltInGameData());
  auto pack = PackBegin(path, static_cast<uint32_t>(names.size()));
  EXPECT_NE(pack, nullptr);
  if (pack == nullptr) return path;
  for (const std::string& name : names) {
    const PlannedPicture* found = nullptr;
    for (const PlannedPicture& p : planned) {
      if (EqualNoCase(p.path.c_str(), name.c_str())) found = &p;
    }
    EXPECT_NE(found, nullptr) << name;
    if (found == nullptr) continue;
    const Picture pic = found->draw();
    const bool alpha = found->mode == TqzMode::k32;
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> bytes = ScaledBytes(pic, alpha, &w, &h);
    const std::vector<uint8_t> rec =
        MakeImageRecord({bytes.data(), w, h, alpha ? 32 : 24}, 2, 0,
                        static_cast<int16_t>(pic.width), static_cast<int16_t>(pic.height));
    char member[64];
    EXPECT_TRUE(ImageRecordName(name.c_str(), member));
    EXPECT_TRUE(PackAdd(*pack, member, rec.data(), rec.size(), false)) << name;
  }
  EXPECT_TRUE(PackFinish(*pack));
  return path;
}

// The five particle sheets.
inline const std::string& SheetPack() {
  static const std::string path = MakePicturePack(
      "weather_sheets",
      {WeatherSheetName(kWeatherPetals), WeatherSheetName(kWeatherPetals2),
       WeatherSheetName(kWeatherSnow), WeatherSheetName(kWeatherMixed),
       WeatherSheetName(kWeatherMixed2)});
  return path;
}

// The 31 pictures of ending series 1.
inline const std::string& RollPack() {
  static const std::string path = [] {
    std::vector<std::string> names;
    for (int n = 1; n <= kEndingPictureCount; ++n) {
      names.push_back(EndingPictureName(BuiltInGameData(), 1, n));
    }
    return MakePicturePack("ending_roll", names);
  }();
  return path;
}

// A scene composed into its own 640 x 480 back buffer.
struct ComposedScene {
  std::vector<uint16_t> back = std::vector<uint16_t>(640 * 480, 0);
  Scene scene;

  ComposedScene() {
    scene.backBuffer = {back.data(), 640, 640, 480};
    scene.dirty.width = 640;
    scene.dirty.height = 480;
  }
  void Frame(uint32_t now) {
    RunLayerPass(scene, now);
    ComposeDirtyRects(scene);
    ClearDirtyRects(scene.dirty);
  }
};
