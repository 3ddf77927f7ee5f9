// A velvin.cfg edited by hand, as badly as a reader can: every key at the
// ends of the 32-bit range, texts that are not numbers, overlong lines,
// doubled keys and sections, sections missing, no final line break, binary
// bytes and a very large file. The player program starts on it, types pages
// and waits on them, shows the configuration screen, and ends cleanly; the
// values it keeps as read are still in the file afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "../story/sample_game_run.h"

namespace fs = std::filesystem;
using sample_game::ReadText;

namespace {

struct Key {
  const char* section;
  const char* key;
};

// Every key the player reads from the file.
std::vector<Key> AllKeys() {
  std::vector<Key> keys = {
      {"MUSIC_CONFIG", "PCM"},
      {"MUSIC_CONFIG", "MASTER_VOL"},
      {"MUSIC_CONFIG", "MUSIC_VOL"},
      {"MUSIC_CONFIG", "SAOUND_QUALITY"},
      {"MUSIC_CONFIG", "OGG_USE_LEVEL"},
      {"MUSIC_CONFIG", "MEM_STREAM"},
      {"MUSIC_CONFIG", "DEVICE_VOL"},
      {"VOICE_CONFIG", "VOICE_PLAY"},
      {"VOICE_CONFIG", "VOICE_VOL"},
      {"VOICE_CONFIG", "VOICE_CUT_MODE"},
      {"SE_CONFIG", "SE_PLAY"},
      {"SE_CONFIG", "SE_VOL"},
      {"MOV_CONFIG", "MOV_VOL"},
      {"MOV_CONFIG", "VGA_QUALITY"},
      {"MESSAGE_CONFIG", "EFFECT_USE"},
      {"MESSAGE_CONFIG", "TRANS_MODE"},
      {"MESSAGE_CONFIG", "ANTIALIAS_LEVEL"},
      {"MESSAGE_CONFIG", "MESSAGE_SPEED"},
      {"MESSAGE_CONFIG", "READ_SKIP"},
      {"MESSAGE_CONFIG", "LOCK_SKIP"},
      {"MESSAGE_CONFIG", "MESSAGE_SADOW"},
      {"MESSAGE_CONFIG", "MESSAGE_AUTO"},
      {"MESSAGE_CONFIG", "MESSAGE_AUTO_BASE"},
      {"MESSAGE_CONFIG", "MESSAGE_AUTO_ONE"},
      {"MESSAGE_CONFIG", "TEXT_CUT_MODE"},
      {"MESSAGE_CONFIG", "WINDOW_TRANS"},
      {"MESSAGE_CONFIG", "VOICE_AUTOLOCK"},
      {"MESSAGE_CONFIG", "MES_LOG_START"},
      {"SYSTEM_CONFIG", "SACRA_MODE"},
      {"SYSTEM_CONFIG", "MAP_ANIME_USE"},
      {"SYSTEM_CONFIG", "LINER_MODE"},
      {"SYSTEM_CONFIG", "KEY_CEN_CTRL"},
      {"SYSTEM_CONFIG", "KET_CUR_MODE"},
      {"SYSTEM_CONFIG", "KET_DOUBLE_CLICK"},
      {"SYSTEM_CONFIG", "DISP_FREE_MODE"},
      {"SYSTEM_CONFIG", "MANA_VOICE_CUT"},
      {"SYSTEM_CONFIG", "MANA_FULL_CUT"},
      {"SYSTEM_CONFIG", "MASCOT_VOICE"},
      {"SYSTEM_CONFIG", "SAVE_MASCOT_ICON"},
      {"SYSTEM_CONFIG", "CG_MODE_CHAR"},
      {"SYSTEM_CONFIG", "CG_MODE_PAGE"},
      {"SYSTEM_CONFIG", "EV_MODE_CHAR"},
      {"SYSTEM_CONFIG", "EV_MODE_PAGE"},
      {"SYSTEM_CONFIG", "MESSAGE_FONT_NAME"},
      {"KEY_CONFIG", "KEY_UP"},
      {"KEY_CONFIG", "KEY_DOWN"},
      {"KEY_CONFIG", "KEY_LEFT"},
      {"KEY_CONFIG", "KEY_RIGHT"},
      {"KEY_CONFIG", "KEY_START"},
      {"KEY_CONFIG", "KEY_A"},
      {"KEY_CONFIG", "KEY_B"},
      {"KEY_CONFIG", "KEY_C"},
      {"KEY_CONFIG", "KEY_D"},
      {"KEY_CONFIG", "KEY_E"},
  };
  static const std::vector<std::string> numbered = [] {
    std::vector<std::string> names;
    char name[32];
    for (int i = 1; i <= 16; ++i) {
      std::snprintf(name, sizeof name, "CHAR_VOICE_USE_%02d", i);
      names.push_back(name);
    }
    for (int i = 0; i < 15; ++i) {
      std::snprintf(name, sizeof name, "PUT_LIST_%02d", i);
      names.push_back(name);
    }
    for (int i = 1; i <= 5; ++i) {
      std::snprintf(name, sizeof name, "DATA%02d", i);
      names.push_back(name);
    }
    return names;
  }();
  for (size_t i = 0; i < numbered.size(); ++i) {
    const char* section = i < 16   ? "SYSTEM_CONFIG"
                          : i < 31 ? "FONT_LIST_CONFIG"
                                   : "GAME_INST_FOLDER";
    keys.push_back({section, numbered[i].c_str()});
  }
  return keys;
}

// The keys whose values the player stores unchanged, whatever they are, and
// writes back.
const char* const kKeptAsRead[] = {
    "PCM",
    "VOICE_PLAY",
    "SE_PLAY",
    "EFFECT_USE",
    "SACRA_MODE",
    "MESSAGE_SPEED",
    "READ_SKIP",
    "LOCK_SKIP",
    "MESSAGE_AUTO_BASE",
    "MESSAGE_AUTO_ONE",
    "WINDOW_TRANS",
    "MASCOT_VOICE",
    "SAVE_MASCOT_ICON",
    "KEY_CEN_CTRL",
    "KET_CUR_MODE",
    "KET_DOUBLE_CLICK",
    "VOICE_AUTOLOCK",
    "DISP_FREE_MODE",
    "MANA_VOICE_CUT",
    "MANA_FULL_CUT",
    "ANTIALIAS_LEVEL",
    "MEM_STREAM",
    "DEVICE_VOL",
};

// Every key at one value, a section at a time, CR LF lines.
std::string EveryKey(const std::string& value) {
  std::string text, section;
  for (const Key& k : AllKeys()) {
    if (section != k.section) {
      section = k.section;
      text += "[" + section + "]\r\n";
    }
    text += std::string(k.key) + "=" + value + "\r\n";
  }
  return text;
}

std::vector<std::string> KeptLines(const std::string& value) {
  std::vector<std::string> lines;
  for (const char* key : kKeptAsRead) lines.push_back(std::string(key) + "=" + value);
  return lines;
}

struct HostileCase {
  const char* name;
  std::string config;
  // Whole lines the file must still hold after the runs.
  std::vector<std::string> kept;
  // The file is damaged: it must be left byte for byte.
  bool untouched = false;
};

// Test names and messages show the case's name, not its bytes.
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<HostileCase> Cases() {
  std::vector<HostileCase> cases;
  cases.push_back({"Largest", EveryKey("2147483647"), KeptLines("2147483647")});
  cases.push_back({"Smallest", EveryKey("-2147483648"), KeptLines("-2147483648")});
  // Read as numbers digit by digit, whatever else the text holds: "x9-y" is
  // -900, and the keys that are only read keep their text.
  {
    std::vector<std::string> kept;
    for (const char* key : kKeptAsRead) {
      const bool onlyRead = std::string(key) == "MEM_STREAM" || std::string(key) == "DEVICE_VOL";
      kept.push_back(std::string(key) + (onlyRead ? "=x9-y" : "=-900"));
    }
    cases.push_back({"NotNumbers", EveryKey("x9-y"), kept});
  }
  {
    const std::string huge(100000, '7');
    std::string text = EveryKey(std::string(600, '9'));
    text += "[FONT_LIST_CONFIG]\r\nPUT_LIST_00=" + std::string(5000, 'F') + "\r\n";
    text += "[" + std::string(3000, 'S') + "]\r\n" + huge + "=" + huge + "\r\n";
    cases.push_back(
        {"Overlong", text, {"PUT_LIST_00=" + std::string(5000, 'F'), huge + "=" + huge}});
  }
  cases.push_back({"DoubledKeysAndSections",
                   "[MESSAGE_CONFIG]\r\nMESSAGE_SPEED=30000000\r\nMESSAGE_SPEED=3\r\n"
                   "[SYSTEM_CONFIG]\r\nMASCOT_VOICE=-5\r\n"
                   "[MESSAGE_CONFIG]\r\nWINDOW_TRANS=2000000000\r\nMESSAGE_AUTO=1\r\n"
                   "MESSAGE_AUTO_BASE=2147483647\r\nMESSAGE_AUTO_ONE=2147483647\r\n",
                   {"MESSAGE_SPEED=30000000", "MESSAGE_SPEED=3", "MASCOT_VOICE=-5",
                    "WINDOW_TRANS=2000000000", "MESSAGE_AUTO_BASE=2147483647"}});
  cases.push_back({"OneSectionNoFinalLineBreak",
                   "[SYSTEM_CONFIG]\r\nMASCOT_VOICE=2147483647",
                   {"MASCOT_VOICE=2147483647", "[MUSIC_CONFIG]"}});
  {
    std::string text = EveryKey("2147483647");
    text += std::string("[BINARY]\r\n\x00\x01\x02\xff\xfe", 10) + std::string(64, '\0') + "\r\n";
    cases.push_back({"BinaryBytes", text, {}, true});
  }
  {
    // Some 24 MB of lines no key is read from, the keys after them.
    std::string filler;
    const std::string line = "; " + std::string(94, '-') + "\r\n";
    filler.reserve(line.size() * 250000);
    for (int i = 0; i < 250000; ++i) filler += line;
    cases.push_back(
        {"VeryLarge", "[NOTES]\r\n" + filler + EveryKey("30000000"), KeptLines("30000000")});
  }
  return cases;
}

class HostileConfig : public testing::TestWithParam<HostileCase> {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("velvin-hostile-config-" + std::string(GetParam().name));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    sample_game::MakeHome(dir_ / "home");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // One process of the player; its exit code, its messages in *err.
  int Play(const std::string& input, int frames, const std::string& extra, std::string* err) {
    ++runs_;
    const fs::path in = dir_ / ("input" + std::to_string(runs_) + ".txt");
    std::ofstream(in) << input;
    const fs::path errPath = dir_ / ("stderr" + std::to_string(runs_) + ".txt");
    const int code = sample_game::RunCommand(sample_game::kBin + "/velvin --home " +
                                             (dir_ / "home").string() + " --headless --input " +
                                             in.string() + " --frames " + std::to_string(frames) +
                                             " " + extra + " >/dev/null 2>" + errPath.string());
    *err = ReadText(errPath);
    return code;
  }

  fs::path dir_;
  int runs_ = 0;
};

// Taps on the message window's text from frame `from`, every 40 frames.
std::string Pages(int from, int to) {
  std::string s;
  for (int f = from; f < to; f += 40) {
    s += std::to_string(f) + " tap 60 440\n" + std::to_string(f + 1) + " release 60 440\n";
  }
  return s;
}

TEST_P(HostileConfig, ThePlayerPlaysAndKeepsTheValuesAsRead) {
  const HostileCase& c = GetParam();
  const fs::path config = dir_ / "home" / "velvin.cfg";
  std::ofstream(config, std::ios::binary | std::ios::trunc) << c.config;

  // A scene's pages, typed at the file's speed, advanced by taps, then left
  // to the automatic advance where the file switches it on.
  std::string err;
  EXPECT_EQ(Play(Pages(40, 300), 420, "--scene s01_start", &err), 0) << err;
  EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
  // The title's configuration screen: the sliders, the switches and the
  // system-voice character as the file sets them.
  EXPECT_EQ(Play("500 press C\n501 release C\n510 tap 320 264\n511 release 320 264\n"
                 "518 tap 320 264\n519 release 320 264\n",
                 620, "", &err),
            0)
      << err;
  EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;

  const std::string after = ReadText(config);
  if (c.untouched) {
    EXPECT_TRUE(after == c.config) << "the damaged file was changed";
    return;
  }
  for (const std::string& line : c.kept) {
    const size_t at = after.find("\n" + line + "\r\n");
    const bool first = after.compare(0, line.size() + 2, line + "\r\n") == 0;
    EXPECT_TRUE(at != std::string::npos || first) << line.substr(0, 80);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileConfig, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<HostileCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
