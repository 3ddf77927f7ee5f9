// Voices: member names, system voice names, the decision table (forced flag,
// VOICE_PLAY, the per-character switches, skipping, "SE\" voices) and the
// requests on a sound manager over a hand-played device with a voice pack
// and an effects folder, with the cut modes at a page advance.
#include "tests/core/test_engine.h"
#include "player/audio/voice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/game_data.h"
#include "common/pack_reader.h"
#include "common/pack_writer.h"
#include "player/audio/sound_manager.h"
#include "player/game/window_services.h"
#include "player/core/engine.h"
#include "player/platform/headless/headless_platform.h"
#include "player/core/settings.h"
#include "player/scene/scene.h"
#include "player/text/message_window.h"
#include "player/game/running_game.h"
#include "player/persist/file_persistence.h"
#include "tests/audio/manual_device.h"
#include "tests/audio/test_plugins.h"
#include "core/inert_hooks.h"

namespace {

TEST(Voice, MemberNamesEndInMp3) {
  struct Case {
    const char* name;
    const char* member;
  };
  const Case cases[] = {
      {"VOICE\\aki\\aki_001", "VOICE\\aki\\aki_001.mp3"},
      {"VOICE\\aki\\aki_001.wav", "VOICE\\aki\\aki_001.mp3"},
      {"VOICE\\aki\\aki_001.ogg", "VOICE\\aki\\aki_001.mp3"},
      {"VOICE\\a.b\\x", "VOICE\\a.b\\x.mp3"},  // a dot in a folder is no extension
      {"x.y.z", "x.y.mp3"},
      // A double-byte character whose trail byte is '\' is not a separator.
      {"VOICE\\aki\\\x83\x5C.ogg", "VOICE\\aki\\\x83\x5C.mp3"},
      {"SE\\012", "SE\\012.mp3"},
  };
  for (const Case& c : cases) EXPECT_EQ(VoiceMemberName(c.name), c.member) << c.name;

  struct System {
    int32_t character, number;
    const char* name;
  };
  const GameData& data = BuiltInGameData();
  for (const System& s : {System{0, 1, "VOICE\\sys\\sys_aki_01.mp3"},
                          System{8, 12, "VOICE\\sys\\sys_mio_12.mp3"},
                          System{15, 3, "VOICE\\sys\\sys_nar_03.mp3"}, System{16, 1, ""},
                          System{-1, 1, ""}}) {
    EXPECT_EQ(SystemVoiceName(data, s.character, s.number), s.name) << s.character;
  }
}

TEST(Voice, DecisionTable) {
  struct Case {
    const char* what;
    const char* name;
    bool forced;
    int32_t voicePlay;
    int32_t charOff;  // CHAR_VOICE_USE_(n + 1) off; -1 none, 99 all but 16
    bool skipping;
    VoiceSource source;
    const char* file;
    int32_t character;
  };
  const VoiceSource kNone = VoiceSource::kNone, kPack = VoiceSource::kVoicePack,
                    kSe = VoiceSource::kEffectFolder;
  const char* aki = "VOICE\\aki\\aki_001";
  const char* mio = "VOICE\\MIO\\mio_002";
  const char* other = "VOICE\\zzz\\zzz_001";
  const Case cases[] = {
      {"plays", aki, false, 1, -1, false, kPack, "VOICE\\aki\\aki_001.mp3", 0},
      {"voices off", aki, false, 0, -1, false, kNone, "", 0},
      {"forced with voices off", aki, true, 0, -1, false, kPack, "VOICE\\aki\\aki_001.mp3", 0},
      {"its character off", mio, false, 1, 8, false, kNone, "", 8},
      {"another character off", mio, false, 1, 0, false, kPack, "VOICE\\MIO\\mio_002.mp3", 8},
      {"forced, character off", mio, true, 1, 8, false, kPack, "VOICE\\MIO\\mio_002.mp3", 8},
      {"unknown folder, 16 off", other, false, 1, 15, false, kNone, "", 15},
      {"unknown folder, 16 on", other, false, 1, 99, false, kPack, "VOICE\\zzz\\zzz_001.mp3", 15},
      {"system folder counts as 16", "VOICE\\sys\\sys_aki_01", false, 1, 15, false, kNone, "",
       15},
      {"skipping", aki, false, 1, -1, true, kNone, "", 0},
      {"forced while skipping", aki, true, 1, -1, true, kPack, "VOICE\\aki\\aki_001.mp3", 0},
      {"effect voice, everything off", "SE\\012", false, 0, 99, true, kSe, "012.mp3", -1},
      {"effect voice, any case and extension", "se\\007.wav", false, 1, -1, false, kSe,
       "007.mp3", -1},
      {"effect voice without a number", "SE\\", false, 1, -1, false, kNone, "", -1},
      {"empty", "", false, 1, -1, false, kNone, "", -1},
      {"empty, forced", "", true, 1, -1, false, kNone, "", -1},
  };
  for (const Case& c : cases) {
    int32_t use[kCharVoiceCount];
    for (int32_t i = 0; i < kCharVoiceCount; ++i) {
      use[i] = c.charOff == i || (c.charOff == 99 && i < 15) ? 0 : 1;
    }
    VoiceConditions cond;
    cond.voicePlay = c.voicePlay;
    cond.voiceVol = 60;
    cond.masterVol = 50;
    cond.charVoiceUse = use;
    cond.skipping = c.skipping;
    const VoicePlan plan = PlanVoice(BuiltInGameData(), cond, c.name, c.forced);
    EXPECT_EQ(plan.source, c.source) << c.what;
    EXPECT_EQ(plan.file, c.file) << c.what;
    EXPECT_EQ(plan.character, c.character) << c.what;
    EXPECT_EQ(plan.stopFirst, !c.forced) << c.what;
    EXPECT_EQ(plan.setCurrent, !c.forced) << c.what;
    if (c.source != kNone) {
      EXPECT_EQ(plan.volume, 30) << c.what;
    }
  }

}

// Skipping is skip mode (in the settings or the key state) or the skip key
// (left) held this frame; the sources are the engine's data paths.
TEST(Voice, ConditionsAndSourcesFromTheEngine) {
  TestEngine t(EngineParts{});
  Engine& engine = t.engine;
  struct Case {
    int32_t settingsSkip, inputSkip, leftCount;
    bool skipping;
  };
  for (const Case& c : {Case{0, 0, 0, false}, Case{1, 0, 0, true}, Case{0, 1, 0, true},
                        Case{0, 0, 1, true}, Case{0, 0, 5, true}}) {
    engine.settings.skipMode = c.settingsSkip;
    engine.inputSettings.skipMode = c.inputSkip;
    engine.input.counts[kCountLeft] = c.leftCount;
    EXPECT_EQ(VoiceConditionsFor(engine).skipping, c.skipping)
        << c.settingsSkip << c.inputSkip << c.leftCount;
  }
  engine.settings.voicePlay = 0;
  engine.settings.voiceVol = 70;
  engine.settings.charVoiceUse[3] = 0;
  const VoiceConditions cond = VoiceConditionsFor(engine);
  EXPECT_EQ(cond.voicePlay, 0);
  EXPECT_EQ(cond.voiceVol, 70);
  EXPECT_EQ(cond.charVoiceUse[3], 0);

  const std::string data = testing::TempDir() + "voice_paths/";
  SetDataPaths(engine.paths, data, "grpack_v.mlz");
  SoundManager sound(Plugins(), nullptr, [] { return 0u; });
  PackReader reader;
  const VoiceSources src = VoiceSourcesFor(engine, sound, reader, engine.script->gameData);
  EXPECT_EQ(src.voicePack, data + "voice.mlz");
  EXPECT_EQ(src.effectFolder, data + "se/");
  EXPECT_EQ(src.pack, &reader);
  EXPECT_EQ(src.sound, &sound);
  EXPECT_EQ(src.gameData, &engine.script->gameData);
}

// A voice pack with an MP3 and an OGG voice and a system voice, and an
// effects folder with one effect. The sounds are stand-in bytes: a stream
// that cannot decode them is a silent channel, which is enough to see which
// file a request started.
struct VoiceData {
  std::string folder;
  VoiceData() {
    folder = (std::filesystem::path(testing::TempDir()) / "voice_data").string() + "/";
    std::filesystem::create_directories(folder + "se");
    const std::vector<uint8_t> bytes(3000, 0x5A);
    auto pack = PackBegin(folder + "voice.mlz", 3);
    PackAdd(*pack, "VOICE\\aki\\aki_001.mp3", bytes.data(), bytes.size(), false);
    PackAdd(*pack, "VOICE\\mio\\mio_002.ogg", bytes.data(), bytes.size(), false);
    PackAdd(*pack, "VOICE\\sys\\sys_aki_01.mp3", bytes.data(), bytes.size(), false);
    EXPECT_TRUE(PackFinish(*pack));
    FILE* f = std::fopen((folder + "se/012.mp3").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
};

class VoiceRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    static VoiceData data;
    folder_ = data.folder;
    ASSERT_TRUE(Plugins().mp3().loaded());
    ASSERT_TRUE(Plugins().ogg().loaded());
    sound_ = std::make_unique<SoundManager>(Plugins(), &device_, [this] { return now_; });
    sound_->OpenOutput(22050);
    sources_.sound = sound_.get();
    sources_.voicePack = data.folder + "voice.mlz";
    sources_.pack = &reader_;
    sources_.effectFolder = data.folder + "se/";
    sources_.gameData = &BuiltInGameData();
    cond_.voiceVol = 80;
    cond_.masterVol = 50;
  }
  void TearDown() override { sound_.reset(); }

  int Request(const char* name, bool forced) {
    return RequestVoice(sources_, cond_, &current_, name, forced);
  }
  bool Playing() const { return sound_->HasChannel(kVoiceSlot); }
  StreamKind Kind() const {
    StreamKind k = StreamKind::kMp3;
    EXPECT_TRUE(sound_->ChannelKind(kVoiceSlot, &k));
    return k;
  }

  std::string folder_;
  ManualDevice device_;
  uint32_t now_ = 1000;
  std::unique_ptr<SoundManager> sound_;
  PackReader reader_;
  VoiceSources sources_;
  VoiceConditions cond_;
  std::string current_;
};

TEST_F(VoiceRequests, UnforcedRequestsStopFirstAndBecomeTheCurrentVoice) {
  EXPECT_EQ(Request("VOICE\\aki\\aki_001", false), 1);
  EXPECT_TRUE(Playing());
  EXPECT_EQ(Kind(), StreamKind::kMp3);
  EXPECT_EQ(sound_->ChannelVolume(kVoiceSlot), 40);
  EXPECT_EQ(current_, "VOICE\\aki\\aki_001");

  // The second voice is missing: the first was stopped before the look-up,
  // so there is silence, and the name stays current.
  EXPECT_EQ(Request("VOICE\\aki\\aki_999", false), 0);
  EXPECT_FALSE(Playing());
  EXPECT_EQ(current_, "VOICE\\aki\\aki_999");

  // Only the OGG exists: found under the other extension.
  EXPECT_EQ(Request("voice\\mio\\MIO_002", false), 1);
  EXPECT_EQ(Kind(), StreamKind::kOgg);

  // Voices off: the slot is stopped, the name still recorded.
  cond_.voicePlay = 0;
  EXPECT_EQ(Request("VOICE\\aki\\aki_001", false), 0);
  EXPECT_FALSE(Playing());
  EXPECT_EQ(current_, "VOICE\\aki\\aki_001");

  // A name longer than a save keeps is cut to 63 bytes.
  const std::string longName = "VOICE\\aki\\" + std::string(70, 'a');
  Request(longName.c_str(), false);
  EXPECT_EQ(current_, longName.substr(0, 63));
  Request("", false);
  EXPECT_EQ(current_, "");
}

TEST_F(VoiceRequests, ForcedRequestsPlayWithVoicesOffAndKeepTheCurrentName) {
  cond_.voicePlay = 0;
  current_ = "VOICE\\mio\\mio_002";
  EXPECT_EQ(Request("VOICE\\aki\\aki_001", true), 1);
  EXPECT_TRUE(Playing());
  EXPECT_EQ(current_, "VOICE\\mio\\mio_002");

  // A system voice, through the system-voice table; out of range plays nothing.
  sound_->StopChannel(kVoiceSlot);
  EXPECT_EQ(RequestSystemVoice(sources_, cond_, 0, 1), 1);
  EXPECT_TRUE(Playing());
  EXPECT_EQ(RequestSystemVoice(sources_, cond_, 16, 1), 0);
  EXPECT_TRUE(Playing());  // a bad request leaves what plays
  EXPECT_EQ(current_, "VOICE\\mio\\mio_002");

  // An effect as a voice comes from the effects folder, settings or not.
  cond_.skipping = true;
  EXPECT_EQ(Request("SE\\012", false), 1);
  EXPECT_TRUE(Playing());
  EXPECT_EQ(sound_->ChannelVolume(kVoiceSlot), 40);
  EXPECT_EQ(current_, "SE\\012");
  EXPECT_EQ(Request("SE\\013", false), 0);
  EXPECT_FALSE(Playing());
}

TEST_F(VoiceRequests, CutModesAtThePageAdvance) {
  struct Case {
    int32_t mode;
    bool afterCut;   // the voice slot right after the advance
    bool afterFade;  // and after 1500 ms and one mix
  };
  for (const Case& c : {Case{0, false, false}, Case{1, true, true}, Case{2, true, false},
                        Case{7, true, true}}) {
    ASSERT_EQ(Request("VOICE\\aki\\aki_001", false), 1);
    CutVoiceAtAdvance(*sound_, c.mode, &current_);
    EXPECT_EQ(current_, "") << c.mode;
    EXPECT_EQ(Playing(), c.afterCut) << c.mode;
    now_ += 1499;
    device_.PlayOne();
    EXPECT_EQ(Playing(), c.afterCut) << c.mode;
    now_ += 1;
    device_.PlayOne();
    EXPECT_EQ(Playing(), c.afterFade) << c.mode;
    sound_->StopChannel(kVoiceSlot);
  }
}

// The message window's services: the text log's forced replay plays with
// voices off and leaves the window's current voice; an unforced request
// becomes it.
TEST_F(VoiceRequests, TheMessageWindowsRequestsGoThroughTheVoiceRules) {
  TestEngine t(EngineParts{});
  Engine& engine = t.engine;
  SetDataPaths(engine.paths, folder_, "grpack_v.mlz");
  Scene scene;
  MessageWindow window(engine, scene, nullptr);
  engine.messageWindow = &window;
  GameWindowServices services(sound_.get(), reader_);

  services.RequestVoice(engine, "VOICE\\mio\\mio_002", false);
  EXPECT_TRUE(Playing());
  EXPECT_EQ(engine.messageWindow->voiceName, "VOICE\\mio\\mio_002");

  engine.settings.voicePlay = 0;
  services.RequestVoice(engine, "VOICE\\aki\\aki_001", true);
  EXPECT_TRUE(Playing());
  EXPECT_EQ(Kind(), StreamKind::kMp3);
  EXPECT_EQ(engine.messageWindow->voiceName, "VOICE\\mio\\mio_002");

  // Holding the skip key: an unforced voice is recorded but not heard.
  engine.settings.voicePlay = 1;
  engine.input.counts[kCountLeft] = 3;
  services.RequestVoice(engine, "VOICE\\aki\\aki_001", false);
  EXPECT_FALSE(Playing());
  EXPECT_EQ(engine.messageWindow->voiceName, "VOICE\\aki\\aki_001");
  engine.messageWindow = nullptr;
}

}  // namespace
