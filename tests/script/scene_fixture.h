// A script harness whose display, sound and text commands are the real ones,
// over a scene of its own and a graphics pack of small made-up pictures: a
// picture's virtual size and trim are whatever a case needs, its pixels one
// colour.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/image_record.h"
#include "common/image_record_writer.h"
#include "common/pack_writer.h"
#include "player/imaging/screen_units.h"
#include "player/scene/scene.h"
#include "player/script/scene_commands.h"
#include "tests/script/script_harness.h"
#include "script/scene_connections_probe.h"

struct TestPicture {
  std::string name;  // as a script names it, e.g. "chara\\a"
  int16_t virtualWidth = 0;
  int16_t virtualHeight = 0;
  int16_t trim = 0;  // target pixels a side
  uint8_t r = 200, g = 120, b = 60;
  bool alpha = false;
};

// Writes the pictures as "AdvData\GRP\" + name + ".rbp" members, 16 x 16
// pixels each.
inline std::string MakeTestPicturePack(const std::string& tag,
                                       const std::vector<TestPicture>& pictures) {
  const auto dir = std::filesystem::path(testing::TempDir()) / tag;
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "grpack_v.mlz").string();
  auto pack = PackBegin(path, static_cast<uint32_t>(pictures.size()));
  EXPECT_NE(pack, nullptr);
  if (pack == nullptr) return path;
  for (const TestPicture& p : pictures) {
    const int bpp = p.alpha ? 4 : 3;
    std::vector<uint8_t> bytes(16 * 16 * static_cast<size_t>(bpp));
    for (size_t i = 0; i < 16 * 16; ++i) {
      bytes[i * bpp] = p.b, bytes[i * bpp + 1] = p.g, bytes[i * bpp + 2] = p.r;
      if (p.alpha) bytes[i * bpp + 3] = 255;
    }
    const std::vector<uint8_t> rec = MakeImageRecord({bytes.data(), 16, 16, p.alpha ? 32 : 24}, 1,
                                                     p.trim, p.virtualWidth, p.virtualHeight);
    char member[64];
    EXPECT_TRUE(ImageRecordName(("AdvData\\GRP\\" + p.name + ".tqz").c_str(), member));
    EXPECT_TRUE(PackAdd(*pack, member, rec.data(), rec.size(), false)) << p.name;
  }
  EXPECT_TRUE(PackFinish(*pack));
  return path;
}

struct SceneHarness : ScriptHarness {
  Scene scene;
  SceneConnectionsProbe sv;
  SceneCommands commands{sv};
  int snapshots = 0;
  int hides = 0;
  std::vector<std::string> voices;

  explicit SceneHarness(const std::string& pack) {
    engine.paths.imagePack = pack;
    sv.scene = [this](Engine&) { return &scene; };
    sv.takeSnapshot = [this](Engine&) { ++snapshots; };
    sv.hideMessageWindow = [this](Engine&) { ++hides; };
    sv.requestVoice = [this](Engine&, const char* name) { voices.push_back(name); };
    commands.Install(s.commands);
  }
  // A frame at that time (milliseconds).
  void FrameAt(uint32_t now) {
    engine.frameTime = now;
    Frame();
    RunLayerPass(scene, now);
  }
  const Layer* L(int32_t index) const { return scene.GetLayer(index); }
  // A layer's position and origin, in virtual pixels as far as they convert.
  static int64_t PosX(const Layer& l) { return l.virtualPosX / 1000; }
  static int64_t PosY(const Layer& l) { return l.virtualPosY / 1000; }
};
