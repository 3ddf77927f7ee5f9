// Saving and loading through the engine: the snapshot taken from the script
// state and the services, the save file and the system data written
// together, a load that restores the snapshot and refuses a bad file before
// releasing anything, and the quick-save rotation.
#include "tests/core/test_engine.h"
#include "player/persist/save_game.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "player/core/engine.h"
#include "player/persist/system_data_file.h"
#include "player/platform/headless/headless_platform.h"
#include "player/script/interpreter.h"
#include "player/script/script_state.h"
#include "player/game/running_game.h"
#include "player/persist/file_persistence.h"
#include "script/script_harness.h"
#include "tests/core/test_support.h"
#include "core/inert_hooks.h"
#include "persist/save_connections_probe.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Log {
  std::vector<std::string> calls;
  std::vector<std::string> statuses;
};

class StatusHooks : public InertHooks {
 public:
  explicit StatusHooks(Log* log) : log_(log) {}
  void ShowStatus(Engine&, const char* text) override { log_->statuses.push_back(text); }

 private:
  Log* log_;
};

// The folder and the log go before the engine, whose hooks write to the log.
struct SaveFolderAndLog {
  TempFolder temp;
  std::string folder = temp.path();
  Log log;
};

struct SaveHarness : SaveFolderAndLog, TestEngine {
  SaveHarness() : SaveHarness(PlatformOptions{}) {}
  ScriptHookLog scripts;
  ScriptState& s = *engine.script;
  SaveGames& saves = *engine.saves;
  SaveConnectionsProbe v;

  explicit SaveHarness(const PlatformOptions& options)
      : TestEngine(EngineParts{.hooks = std::make_unique<StatusHooks>(&log)}, options) {
    engine.paths.saveFolder = folder;
    SetScriptHooks(engine, std::make_unique<RecordingScriptHooks>(&scripts));
    InstallScriptEngine(engine);
    engine.persistence().ReadSystemData(engine);
    saves.Connect(v);
    v.voiceName = [](Engine&) { return std::string("v\\a0042"); };
    v.speakerName = [](Engine&) { return std::string("Aki"); };
    v.weather = [](Engine&, int32_t* kind, int32_t* strength) {
      *kind = 2;
      *strength = 3;
    };
    v.releaseScene = [this](Engine&) { log.calls.push_back("release"); };
    v.buildMessageWindow = [this](Engine&, bool shown, const char* speaker) {
      log.calls.push_back(std::string("window ") + (shown ? "shown " : "hidden ") + speaker);
    };
    v.restoreWeather = [this](Engine&, int32_t kind, int32_t strength) {
      log.calls.push_back("weather " + std::to_string(kind) + " " + std::to_string(strength));
    };
    v.restoreVoice = [this](Engine&, const char* name) { log.calls.push_back(std::string("voice ") + name); };
    v.refreshMenus = [this](Engine&) { log.calls.push_back("menus"); };
    // One-byte instructions after the pages, so that every position the
    // tests save at is an instruction a load can resume at.
    std::string source = "MessageNumber 1\nPageWait\nMessageNumber 2\nPageWait\nPageWait\n";
    for (int i = 0; i < 200; ++i) source += "Op 0x00\n";
    const MesAssembly a = AssembleMes(source);
    EXPECT_TRUE(a.ok) << a.error;
    scripts.files["AdvData\\mes\\ev\\day07.mes"] = a.bytes;
    s.gameData.scenes.push_back(SceneEntry{7, 4, "EV\\DAY07", "Eve"});
    StartNewGame(engine);
    EXPECT_EQ(LoadScript(engine, "ev\\day07"), 1);
    engine.mode = kModeScript;
  }
};

int32_t I32(const std::vector<uint8_t>& f, size_t at) {
  return static_cast<int32_t>(f.at(at) | f.at(at + 1) << 8 | f.at(at + 2) << 16 | uint32_t{f.at(at + 3)} << 24);
}
std::string Str(const std::vector<uint8_t>& f, size_t at) {
  return std::string(reinterpret_cast<const char*>(&f.at(at)));
}

TEST(SaveGame, SavesTheSnapshotAndLoadsItBack) {
  SaveHarness h;
  h.s.position = 9;
  h.s.repeatCount = 4;
  h.s.messageNumber = 2;
  h.s.windowShown = 1;
  h.s.dayPhase = 2;
  h.s.variables.cells[5] = 42;
  h.s.choice.active = 1;
  h.s.choice.count = 2;
  std::strcpy(h.s.choice.texts[1], "go home");
  h.engine.settings.saveMascotIcon = 6;
  h.saves.TakeSnapshot(h.engine);
  // The live state moves on after the snapshot; a save keeps the snapshot.
  h.s.position = 11;
  h.s.variables.cells[5] = 1;
  h.s.variables.cells[20000] = 77;  // a global: goes to the system data
  ASSERT_TRUE(h.saves.SaveGame(h.engine, 3));

  const std::vector<uint8_t> f = Slurp(h.folder + "save004.dat");
  ASSERT_EQ(f.size(), 26984u + 54 + 2 * 128 * 96);
  EXPECT_EQ(Str(f, 0).substr(0, 4), "YMN0");
  EXPECT_EQ(I32(f, 92), 6);
  EXPECT_EQ(I32(f, 96), 9);
  EXPECT_EQ(I32(f, 100), 4);
  EXPECT_EQ(f[104], 2);
  EXPECT_EQ(Str(f, 106), "ev\\day07");
  EXPECT_EQ(Str(f, 138), "v\\a0042");
  EXPECT_EQ(Str(f, 202), "Aki");
  EXPECT_EQ(f[234 + 10], 42);
  EXPECT_EQ(I32(f, 25836), 2);
  EXPECT_EQ(I32(f, 25840), 2);
  EXPECT_EQ(I32(f, 25844), 3);
  EXPECT_EQ(I32(f, 25852), 1);
  EXPECT_EQ(I32(f, 25860), -1);  // no sound: no track
  EXPECT_EQ(Str(f, 26380 + 28 + 48), "go home");
  // The heading from the scene table, matched without regard to case.
  EXPECT_EQ(Str(f, 28), "-7\x8c\x8e" "4\x93\xfa[Eve]-");
  // The time as digits and separators.
  const std::string time = Str(f, 8);
  ASSERT_EQ(time.size(), 19u) << time;
  for (size_t i = 0; i < time.size(); ++i) {
    const char sep = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : 0;
    if (sep) {
      EXPECT_EQ(time[i], sep) << time;
    } else {
      EXPECT_TRUE(time[i] >= '0' && time[i] <= '9') << time;
    }
  }
  // The system data went with it.
  const std::vector<uint8_t> sys = Slurp(h.folder + "system.dat");
  auto vars = std::make_unique<ScriptVariables>();
  auto data = std::make_unique<SystemData>();
  EXPECT_FALSE(DecodeSystemData(sys.data(), sys.size(), *vars, *data).damaged);
  EXPECT_EQ(vars->cells[20000], 77);

  // Loading brings back the snapshot: the release first, then the window
  // with the speaker, weather, voice and the menus.
  h.log.calls.clear();
  h.s.choice = ChoiceState();
  h.s.variables.cells[20000] = 78;
  h.engine.mode = kModeTitle;
  ASSERT_TRUE(h.saves.LoadGame(h.engine, 3));
  EXPECT_EQ(h.log.calls, (std::vector<std::string>{"release", "window shown Aki", "weather 2 3",
                                                    "voice v\\a0042", "menus"}));
  EXPECT_EQ(h.s.position, 9u);
  EXPECT_EQ(h.s.repeatCount, 0u);  // the snapshot's instruction runs anew
  EXPECT_EQ(h.s.dayPhase, 2);
  EXPECT_EQ(h.s.messageNumber, 2);
  EXPECT_EQ(h.s.variables.cells[5], 42);
  EXPECT_EQ(h.s.variables.cells[20000], 78);  // globals are not the save's
  EXPECT_EQ(h.s.choice.count, 2);
  EXPECT_STREQ(h.s.choice.texts[1], "go home");
  EXPECT_EQ(h.engine.mode, kModeScript);
  EXPECT_EQ(h.engine.subState, 0);
  EXPECT_TRUE(h.log.statuses.empty());
}

// A bad file is refused before anything of the running game goes.
TEST(SaveGame, RefusedLoadsLeaveTheGameAsItWas) {
  SaveHarness h;
  h.saves.TakeSnapshot(h.engine);
  ASSERT_TRUE(h.saves.SaveGame(h.engine, 0));
  const std::vector<uint8_t> good = Slurp(h.folder + "save001.dat");
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;  // empty: no file
    const char* why;
  } cases[] = {
      {"missing", {}, "missing"},
      {"short", std::vector<uint8_t>(good.begin(), good.begin() + 26983), "shorter"},
      {"no magic", [&] { auto f = good; f[1] = 'X'; return f; }(), "magic"},
      {"unterminated script name", [&] { auto f = good; std::memset(&f[106], 'A', 32); return f; }(), "terminating zero"},
      {"thumbnail outside", [&] { auto f = good; f[7] = 0x40; return f; }(), "outside"},
  };
  h.s.position = 3;
  h.s.variables.cells[1] = 5;
  for (const Case& c : cases) {
    fs::remove(h.folder + "save002.dat");
    if (!c.bytes.empty()) {
      std::ofstream(h.folder + "save002.dat", std::ios::binary)
          .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    }
    h.log.calls.clear();
    h.log.statuses.clear();
    EXPECT_FALSE(h.saves.LoadGame(h.engine, 1)) << c.name;
    EXPECT_TRUE(h.log.calls.empty()) << c.name;
    ASSERT_EQ(h.log.statuses.size(), 1u) << c.name;
    EXPECT_NE(h.log.statuses[0].find(c.why), std::string::npos) << c.name << ": " << h.log.statuses[0];
    EXPECT_EQ(h.s.position, 3u) << c.name;
    EXPECT_EQ(h.s.variables.cells[1], 5) << c.name;
    EXPECT_STREQ(h.s.name, "ev\\day07") << c.name;
  }
}

TEST(SaveGame, AFailedSaveIsReportedAndReturnedAsFailure) {
  SaveHarness h;
  h.saves.TakeSnapshot(h.engine);
  fs::create_directory(h.folder + "save005.dat");  // the name is taken by a folder
  EXPECT_FALSE(h.saves.SaveGame(h.engine, 4));
  ASSERT_EQ(h.log.statuses.size(), 1u);
  EXPECT_NE(h.log.statuses[0].find("not saved"), std::string::npos) << h.log.statuses[0];
  EXPECT_FALSE(h.saves.SaveGame(h.engine, 503));  // beyond the quick slots
}

// Quick saves in a row fill 501, 502, 503 and start again at 501, all within
// one second and with files the kernel stamped with one time (its clock moves
// in ticks); a quick load takes the newest.
TEST(SaveGame, QuickSavesRotateAndQuickLoadTakesTheNewest) {
  PlatformOptions options;
  options.fixedLocalTime = 1767225600;  // the clock does not move in this test
  SaveHarness h(options);
  EXPECT_FALSE(h.saves.QuickLoad(h.engine));
  const char* expected[] = {"save501.dat", "save502.dat", "save503.dat", "save501.dat", "save502.dat"};
  for (int i = 0; i < 5; ++i) {
    h.s.position = 100 + static_cast<uint32_t>(i);
    h.saves.TakeSnapshot(h.engine);
    ASSERT_TRUE(h.saves.QuickSave(h.engine)) << i;
    EXPECT_EQ(I32(Slurp(h.folder + expected[i]), 96), 100 + i) << i;
    for (const char* name : {"save501.dat", "save502.dat", "save503.dat"}) {
      const struct timespec times[2] = {{0, UTIME_OMIT}, {1767225600, 0}};
      utimensat(AT_FDCWD, (h.folder + name).c_str(), times, 0);
    }
  }
  h.s.position = 0;
  ASSERT_TRUE(h.saves.QuickLoad(h.engine));
  EXPECT_EQ(h.s.position, 104u);
}

// The thumbnail the quick-option panel takes shows the scene it opened over:
// a load or a new game that replaces the scene must not save it later.
TEST(SaveGame, APreparedThumbnailGoesWithItsScene) {
  SaveHarness h;
  h.saves.TakeSnapshot(h.engine);
  ASSERT_TRUE(h.saves.SaveGame(h.engine, 0));
  h.saves.PrepareThumbnail(h.engine);
  // A refused load keeps the scene, and its thumbnail.
  EXPECT_FALSE(h.saves.LoadGame(h.engine, 9));
  EXPECT_TRUE(h.saves.HasPreparedThumbnail());
  ASSERT_TRUE(h.saves.LoadGame(h.engine, 0));
  EXPECT_FALSE(h.saves.HasPreparedThumbnail());
  h.saves.PrepareThumbnail(h.engine);
  h.saves.Clear();
  EXPECT_FALSE(h.saves.HasPreparedThumbnail());
}

TEST(SaveGame, HeadingsByScene) {
  GameData data;
  data.scenes = {{7, 4, "DAY07", "Eve"}, {0, 1, "PRO", "Start"}, {0, 2, "EPI", "End"}, {0, 3, "ODD", "Odd"}};
  struct Case {
    const char* script;
    int32_t width;
    const char* heading;
  } cases[] = {
      {"day07", 640, "-7\x8c\x8e" "4\x93\xfa[Eve]-"},
      {"PRO", 640, "-\x83\x76\x83\x8d\x83\x8d\x81\x5b\x83\x4f[Start]-"},
      {"epi", 640, "-\x83\x47\x83\x73\x83\x8d\x81\x5b\x83\x4f[End]-"},
      {"ODD", 640, "-\x81\x48\x8c\x8e\x81\x48\x93\xfa[Odd]-"},
      {"none", 640, "-\x81\x48\x8c\x8e\x81\x48\x93\xfa[]-"},
      {"DAY07", 320, "-Eve-"},
  };
  for (const Case& c : cases) EXPECT_EQ(SceneHeading(data, c.script, c.width), c.heading) << c.script;
}

}  // namespace
