#include "tests/core/test_engine.h"
#include "player/persist/configuration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/profile.h"
#include "player/audio/sound_manager.h"
#include "player/core/engine.h"
#include "player/platform/headless/headless_platform.h"
#include "player/game/running_game.h"
#include "player/persist/file_persistence.h"
#include "core/inert_hooks.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An output device that may refuse 44100 Hz and remembers the volume set.
class FakeDevice : public AudioDevice {
 public:
  bool Open(int rate, AudioDeviceClient*) override {
    open_ = rate != 44100 || accept44100;
    return open_;
  }
  void Queue(int, const uint8_t*, size_t) override {}
  void Reset() override {}
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  uint64_t BytePosition() const override { return 0; }
  void SetVolume(uint32_t v) override { volume = v; }
  bool PlaysOnItsOwn() const override { return false; }

  bool accept44100 = true;
  uint32_t volume = 0xFFFF;

 private:
  bool open_ = false;
};

// A font engine with a fixed list of installed families.
class FakeFonts : public FontEngine {
 public:
  FontId CreateFont(const FontDescription& d) override {
    made.push_back(d.face);
    return static_cast<FontId>(made.size());
  }
  void DeleteFont(FontId) override {}
  int32_t DrawCharacter(FontId, uint16_t, uint8_t*, int32_t, int32_t, int32_t) override {
    return -1;
  }
  std::vector<FontFamily> ListFamilies() override {
    return {{"Alpha Sans", true}, {"Bitmap Fixed", false}, {"Beta Serif", true}};
  }
  std::string FamilyOf(FontId) override { return {}; }
  std::vector<std::string> made;
};

class FontPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  FontEngine& Fonts() override { return fonts; }
  FakeFonts fonts;
};

// Records every menu mark the configuration pass asks for.
class MarkHooks : public InertHooks {
 public:
  explicit MarkHooks(std::map<int32_t, std::vector<int32_t>>* marks) : marks_(marks) {}
  void MarkSetting(Engine&, SettingKey key, int32_t value) override {
    (*marks_)[key].push_back(value);
  }

 private:
  std::map<int32_t, std::vector<int32_t>>* marks_;
};

class Configuration : public ::testing::Test {
 protected:
  void SetUp() override {
    ProfileDiscard();
    std::string pattern = (fs::temp_directory_path() / "velvin-config-XXXXXX").string();
    home_ = ::mkdtemp(pattern.data());
    home_ += '/';
    path_ = home_ + "velvin.cfg";
  }
  void TearDown() override {
    ProfileDiscard();
    fs::remove_all(home_);
  }
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

  // One run of the player as far as the configuration goes: the engine is
  // built, the settings are loaded, anything else is done to them, and
  // they are saved and flushed as on the way out.
  struct Run {
    explicit Run(const std::string& home, bool accept44100 = true,
                 const std::function<void(Engine&)>& between = nullptr) {
      PlatformOptions options;
      options.home = home;
      device.accept44100 = accept44100;
      DecoderPlugins plugins;
      SoundManager sound(plugins, &device, [] { return 0u; });
      TestEngineOn<FontPlatform> t(EngineParts{.hooks = std::make_unique<MarkHooks>(&marks)},
                                   options);
      Engine& engine = t.engine;
      engine.sound = &sound;
      LoadSettings(engine);
      if (between) between(engine);
      settings = engine.settings;
      input = engine.inputSettings;
      keys = engine.keyMap;
      face = engine.messageFont->face();
      SaveSettings(engine);
      flushed = ProfileFlush();
      sound.CloseOutput();
    }
    FakeDevice device;
    std::map<int32_t, std::vector<int32_t>> marks;
    Settings settings;
    InputSettings input;
    KeyMap keys;
    std::string face;
    bool flushed = false;
  };

  std::string home_, path_;
};

// What a first run writes with every setting at its default: the sections in
// the order their first keys are written, each section's keys in the reverse
// of the order written (new keys go first), TRANS_MODE holding the window's
// transparency flag with the antialiasing level's own key beside it.
constexpr char kMadeFromNothing[] =
    "[MUSIC_CONFIG]\r\n"
    "OGG_USE_LEVEL=0\r\n"
    "SAOUND_QUALITY=0\r\n"
    "MUSIC_VOL=100\r\n"
    "MASTER_VOL=100\r\n"
    "PCM=2\r\n"
    "[VOICE_CONFIG]\r\n"
    "VOICE_CUT_MODE=0\r\n"
    "VOICE_VOL=100\r\n"
    "VOICE_PLAY=2\r\n"
    "[SE_CONFIG]\r\n"
    "SE_VOL=100\r\n"
    "SE_PLAY=2\r\n"
    "[MOV_CONFIG]\r\n"
    "VGA_QUALITY=1\r\n"
    "MOV_VOL=100\r\n"
    "[SYSTEM_CONFIG]\r\n"
    "MANA_FULL_CUT=0\r\n"
    "MANA_VOICE_CUT=0\r\n"
    "DISP_FREE_MODE=0\r\n"
    "KET_DOUBLE_CLICK=0\r\n"
    "KET_CUR_MODE=0\r\n"
    "KEY_CEN_CTRL=1\r\n"
    "SAVE_MASCOT_ICON=0\r\n"
    "MASCOT_VOICE=0\r\n"
    "EV_MODE_PAGE=0\r\n"
    "EV_MODE_CHAR=0\r\n"
    "CG_MODE_PAGE=0\r\n"
    "CG_MODE_CHAR=0\r\n"
    "CHAR_VOICE_USE_16=1\r\n"
    "CHAR_VOICE_USE_15=1\r\n"
    "CHAR_VOICE_USE_14=1\r\n"
    "CHAR_VOICE_USE_13=1\r\n"
    "CHAR_VOICE_USE_12=1\r\n"
    "CHAR_VOICE_USE_11=1\r\n"
    "CHAR_VOICE_USE_10=1\r\n"
    "CHAR_VOICE_USE_09=1\r\n"
    "CHAR_VOICE_USE_08=1\r\n"
    "CHAR_VOICE_USE_07=1\r\n"
    "CHAR_VOICE_USE_06=1\r\n"
    "CHAR_VOICE_USE_05=1\r\n"
    "CHAR_VOICE_USE_04=1\r\n"
    "CHAR_VOICE_USE_03=1\r\n"
    "CHAR_VOICE_USE_02=1\r\n"
    "CHAR_VOICE_USE_01=1\r\n"
    "MAP_ANIME_USE=1\r\n"
    "LINER_MODE=0\r\n"
    "SACRA_MODE=1\r\n"
    "MESSAGE_FONT_NAME=Alpha Sans\r\n"
    "[MESSAGE_CONFIG]\r\n"
    "MESSAGE_SADOW=0\r\n"
    "WINDOW_TRANS=5\r\n"
    "TEXT_CUT_MODE=0\r\n"
    "MESSAGE_AUTO_ONE=0\r\n"
    "MESSAGE_AUTO_BASE=0\r\n"
    "MESSAGE_AUTO=0\r\n"
    "MESSAGE_SPEED=1\r\n"
    "ANTIALIAS_LEVEL=0\r\n"
    "TRANS_MODE=1\r\n"
    "VOICE_AUTOLOCK=0\r\n"
    "LOCK_SKIP=0\r\n"
    "READ_SKIP=0\r\n"
    "EFFECT_USE=1\r\n"
    "MES_LOG_START=0\r\n";

TEST_F(Configuration, AFileMadeFromNothingHoldsEveryKeyInItsPlace) {
  Run first(home_);
  EXPECT_TRUE(first.flushed);
  EXPECT_EQ(Slurp(path_), kMadeFromNothing);

  // The next run reads back what the first one had and leaves the file as it
  // is: same bytes, same inode.
  struct stat before {};
  ASSERT_EQ(::stat(path_.c_str(), &before), 0);
  Run second(home_);
  EXPECT_STREQ(second.settings.messageFontName, "Alpha Sans");  // the first run chose it
  std::strcpy(first.settings.messageFontName, "Alpha Sans");
  EXPECT_EQ(std::memcmp(&first.settings, &second.settings, sizeof(Settings)), 0);
  struct stat after {};
  ASSERT_EQ(::stat(path_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(Slurp(path_), kMadeFromNothing);

  // Every setting the menu shows got its mark once, with the stored value.
  EXPECT_EQ(second.marks.size(), static_cast<size_t>(kSettingKeyCount));
  for (const auto& [key, values] : second.marks) EXPECT_EQ(values.size(), 1u) << key;
  EXPECT_EQ(second.marks[kSettingMasterVol], std::vector<int32_t>{100});
  EXPECT_EQ(second.marks[kSettingKeyCenCtrl], std::vector<int32_t>{1});
}

TEST_F(Configuration, ValuesOutsideTheirSetsBecomeTheirFallbacks) {
  struct Case {
    const char* line;  // in its section
    const char* section;
    int32_t Settings::*field;
    int32_t expected;
  } cases[] = {
      {"MASTER_VOL=5", "MUSIC_CONFIG", &Settings::masterVol, 100},
      {"MASTER_VOL=101", "MUSIC_CONFIG", &Settings::masterVol, 100},
      {"MASTER_VOL=10", "MUSIC_CONFIG", &Settings::masterVol, 10},
      {"SE_VOL=0", "SE_CONFIG", &Settings::seVol, 100},
      {"MOV_VOL=55", "MOV_CONFIG", &Settings::movVol, 55},
      {"PCM=0", "MUSIC_CONFIG", &Settings::pcm, 0},
      {"PCM=7", "MUSIC_CONFIG", &Settings::pcm, 7},  // as read
      {"VOICE_CUT_MODE=3", "VOICE_CONFIG", &Settings::voiceCutMode, 0},
      {"VOICE_CUT_MODE=2", "VOICE_CONFIG", &Settings::voiceCutMode, 2},
      {"VGA_QUALITY=5", "MOV_CONFIG", &Settings::vgaQuality, 1},
      {"VGA_QUALITY=0", "MOV_CONFIG", &Settings::vgaQuality, 0},
      {"MES_LOG_START=2", "MESSAGE_CONFIG", &Settings::mesLogStart, 0},
      {"MESSAGE_SADOW=9", "MESSAGE_CONFIG", &Settings::messageSadow, 1},
      {"MESSAGE_SPEED=12", "MESSAGE_CONFIG", &Settings::messageSpeed, 12},  // as read
      {"MESSAGE_SPEED=", "MESSAGE_CONFIG", &Settings::messageSpeed, 1},     // empty: default
      {"WINDOW_TRANS=0x0A", "MESSAGE_CONFIG", &Settings::windowTrans, 10},
      {"TRANS_MODE=0", "MESSAGE_CONFIG", &Settings::transparency, 0},
      {"TRANS_MODE=3", "MESSAGE_CONFIG", &Settings::transparency, 1},
      {"TRANS_MODE=3", "MESSAGE_CONFIG", &Settings::antialiasLevel, 3},
      {"MAP_ANIME_USE=4", "SYSTEM_CONFIG", &Settings::mapAnimeUse, 1},
      {"KEY_CEN_CTRL=-2", "SYSTEM_CONFIG", &Settings::keyCenCtrl, -2},  // as read
      {"CG_MODE_CHAR=7", "SYSTEM_CONFIG", &Settings::cgModeChar, 0},
      {"CG_MODE_PAGE=2", "SYSTEM_CONFIG", &Settings::cgModePage, 0},
      {"EV_MODE_CHAR=6", "SYSTEM_CONFIG", &Settings::evModeChar, 6},
      {"EV_MODE_PAGE=7", "SYSTEM_CONFIG", &Settings::evModePage, 7},
      {"EV_MODE_PAGE=8", "SYSTEM_CONFIG", &Settings::evModePage, 0},
      {"SAOUND_QUALITY=2", "MUSIC_CONFIG", &Settings::saoundQuality, 0},
      {"OGG_USE_LEVEL=2", "MUSIC_CONFIG", &Settings::oggUseLevel, 0},
      {"OGG_USE_LEVEL=1", "MUSIC_CONFIG", &Settings::oggUseLevel, 1},
      {"DEVICE_VOL=0", "MUSIC_CONFIG", &Settings::deviceVol, 0},
      {"MEM_STREAM=1", "MUSIC_CONFIG", &Settings::memStream, 1},
      // A key in the wrong section is not seen.
      {"MASTER_VOL=50", "VOICE_CONFIG", &Settings::masterVol, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " " + c.line);
    ProfileDiscard();
    Write(std::string("[") + c.section + "]\r\n" + c.line + "\r\n");
    Settings s;
    ReadSettingsKeys(s, path_.c_str());
    EXPECT_EQ(s.*c.field, c.expected);
  }

  // The per-character voices: nonzero is 1, a missing one stays on.
  ProfileDiscard();
  Write("[SYSTEM_CONFIG]\r\nCHAR_VOICE_USE_03=0\r\nCHAR_VOICE_USE_16=5\r\n");
  Settings s;
  ReadSettingsKeys(s, path_.c_str());
  for (int32_t i = 0; i < kCharVoiceCount; ++i) EXPECT_EQ(s.charVoiceUse[i], i == 2 ? 0 : 1) << i;
}

TEST_F(Configuration, MasterVolumeFiveStartsAtAHundredAndIsWrittenSo) {
  Write("[MUSIC_CONFIG]\r\nMASTER_VOL=5\r\n");
  Run run(home_);
  EXPECT_EQ(run.settings.masterVol, 100);
  EXPECT_EQ(run.marks[kSettingMasterVol], std::vector<int32_t>{100});
  EXPECT_NE(Slurp(path_).find("\r\nMASTER_VOL=100\r\n"), std::string::npos);
  // A file without the music section keeps the music, voices and effects on.
  EXPECT_EQ(run.settings.pcm, 2);
  EXPECT_EQ(run.settings.voicePlay, 2);
  EXPECT_EQ(run.settings.sePlay, 2);
}

TEST_F(Configuration, SoundQualityIsWhatTheOutputReallyOpened) {
  struct Case {
    const char* file;
    bool accept44100;
    int rate;
    int32_t stored;
  } cases[] = {
      {"SAOUND_QUALITY=1", true, 44100, 1},
      {"SAOUND_QUALITY=1", false, 22050, 0},  // the device refused 44100 Hz
      {"SAOUND_QUALITY=0", true, 22050, 0},
      {"SAOUND_QUALITY=3", true, 22050, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.accept44100 ? "" : ", 44100 Hz refused"));
    fs::remove(path_);
    Write(std::string("[MUSIC_CONFIG]\r\n") + c.file + "\r\n");
    int rate = 0;
    Run run(home_, c.accept44100, [&](Engine& e) { rate = e.sound->outputRate(); });
    EXPECT_EQ(rate, c.rate);
    EXPECT_EQ(run.settings.saoundQuality, c.stored);
    EXPECT_EQ(run.marks[kSettingSaoundQuality], std::vector<int32_t>{c.stored});
    EXPECT_NE(Slurp(path_).find("\r\nSAOUND_QUALITY=" + std::to_string(c.stored) + "\r\n"),
              std::string::npos);
  }
}

TEST_F(Configuration, DeviceVolumeIsAnOutputGainWithinItsRange) {
  struct Case {
    const char* value;
    uint32_t gain;
  } cases[] = {{"1", 1}, {"32768", 32768}, {"65534", 65534},
               {"0", 0xFFFF}, {"65535", 0xFFFF}, {"70000", 0xFFFF}, {"-3", 0xFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    fs::remove(path_);
    Write(std::string("[MUSIC_CONFIG]\r\nDEVICE_VOL=") + c.value + "\r\n");
    Run run(home_);
    EXPECT_EQ(run.device.volume, c.gain);
    // Read only: the key is never written back.
    EXPECT_NE(Slurp(path_).find(std::string("DEVICE_VOL=") + c.value), std::string::npos);
  }
}

TEST_F(Configuration, AFontThatIsNotInstalledSelectsTheFirstOfTheList) {
  struct Case {
    const char* name;
    int32_t index;
    const char* face;
  } cases[] = {
      {"Gamma Mono", 0, "Alpha Sans"},  // not installed
      {"", 0, "Alpha Sans"},
      {"beta serif", 1, "Beta Serif"},  // names compare without regard to case
      {"Bitmap Fixed", 0, "Alpha Sans"},  // not an outline font: not listed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path_);
    Write(std::string("[SYSTEM_CONFIG]\r\nMESSAGE_FONT_NAME=") + c.name + "\r\n");
    Run run(home_);
    EXPECT_EQ(run.settings.messageFontIndex, c.index);
    EXPECT_EQ(run.marks[kSettingMessageFont], std::vector<int32_t>{c.index});
    EXPECT_EQ(run.face, c.face);
    EXPECT_NE(Slurp(path_).find(std::string("\r\nMESSAGE_FONT_NAME=") + c.face + "\r\n"),
              std::string::npos);
  }

  // The preferred names come first; an empty PUT_LIST_00 disables them.
  fs::remove(path_);
  Write("[FONT_LIST_CONFIG]\r\nPUT_LIST_00=Beta Serif\r\n");
  EXPECT_EQ(Run(home_).face, "Beta Serif");
  fs::remove(path_);
  Write("[FONT_LIST_CONFIG]\r\nPUT_LIST_00=\r\nPUT_LIST_01=Beta Serif\r\n");
  EXPECT_EQ(Run(home_).face, "Alpha Sans");
}

TEST_F(Configuration, TheAntialiasingLevelSurvivesARestart) {
  // TRANS_MODE carries the transparency flag once written, which once reset
  // every chosen level to the flag's value at the next start. Each level
  // with each flag comes back as it was; a file from before the level had
  // its own key reads as it always did.
  for (int32_t level = 0; level <= 3; ++level) {
    for (int32_t transparency = 0; transparency <= 1; ++transparency) {
      SCOPED_TRACE(std::to_string(level) + "/" + std::to_string(transparency));
      fs::remove(path_);
      Run(home_, true, [&](Engine& e) {
        e.settings.antialiasLevel = level;
        e.settings.transparency = transparency;
      });
      const std::string file = Slurp(path_);
      EXPECT_NE(file.find("\r\nTRANS_MODE=" + std::to_string(transparency) + "\r\n"),
                std::string::npos);
      Run next(home_);
      EXPECT_EQ(next.settings.antialiasLevel, level);
      EXPECT_EQ(next.settings.transparency, transparency);
      EXPECT_EQ(next.marks[kSettingAntialiasLevel], std::vector<int32_t>{level});
    }
  }
  fs::remove(path_);
  Write("[MESSAGE_CONFIG]\r\nTRANS_MODE=1\r\n");
  Run old(home_);
  EXPECT_EQ(old.settings.antialiasLevel, 1);
  EXPECT_EQ(old.settings.transparency, 1);
}

TEST_F(Configuration, KeysAndInputSettingsReachTheInput) {
  Write(
      "[SYSTEM_CONFIG]\r\nKEY_CEN_CTRL=3\r\nKET_CUR_MODE=2\r\nKET_DOUBLE_CLICK=1\r\n"
      "[MESSAGE_CONFIG]\r\nLOCK_SKIP=1\r\n"
      "[KEY_CONFIG]\r\nKEY_START=41\r\nKEY_E=RIGHT\r\n");
  Run run(home_);
  EXPECT_EQ(run.input.centreKey, 3);
  EXPECT_EQ(run.input.cursorMode, 2);
  EXPECT_EQ(run.input.doublePress, 1);
  EXPECT_EQ(run.input.lockSkip, 1);
  EXPECT_EQ(run.keys.codes[kKeyStart], 0x41);
  EXPECT_EQ(run.keys.codes[kKeyE], run.keys.defaults[kKeyRight]);
}

TEST_F(Configuration, HandEditedLinesAndOtherSectionsAreKept) {
  // Keys already in the file keep their places; what the player never
  // writes stays untouched.
  const std::string text =
      "[GAME_INST_FOLDER]\r\nDATA01=..\\data\r\n"
      "[MUSIC_CONFIG]\r\nmaster_vol = 50\r\nMEM_STREAM=1\r\n";
  Write(text);
  Run run(home_, true, [](Engine& e) { e.settings.musicVol = 40; });
  EXPECT_EQ(run.settings.masterVol, 50);
  const std::string file = Slurp(path_);
  EXPECT_EQ(file.rfind("[GAME_INST_FOLDER]\r\nDATA01=..\\data\r\n[MUSIC_CONFIG]\r\n", 0), 0u)
      << file;
  EXPECT_NE(file.find("\r\nMUSIC_VOL=40\r\n"), std::string::npos);
  EXPECT_NE(file.find("\r\nMASTER_VOL=50\r\nMEM_STREAM=1\r\n"), std::string::npos);
}

}  // namespace
