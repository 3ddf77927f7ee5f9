// The errors a reader can meet, met by the real velvin on the converted
// sample game: each says once on standard error what is at fault and what to
// do, ends with the right code (1 when the game cannot be played, 0 when it
// plays on), and leaves every file of the reader's (settings, system data,
// saves) as it was, or kept aside where a damaged one is replaced.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/little_endian.h"
#include "common/pack_writer.h"
#include "sample_game_run.h"

extern char** environ;

namespace {

using namespace sample_game;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A copy of the converted graphics pack with one member's name changed in its
// table, so that the member is no longer found.
void CopyPackWithout(const fs::path& to, const std::string& member) {
  std::string pack = ReadAll(fs::path(ConvertedHome()) / "data" / "grpack_v.mlz");
  const auto* bytes = reinterpret_cast<const uint8_t*>(pack.data());
  const uint32_t count = ReadU32(bytes + 4);
  bool found = false;
  for (uint32_t i = 0; i < count && !found; ++i) {
    char* name = pack.data() + 16 + 84 * static_cast<size_t>(i);
    if (strcasecmp(member.c_str(), name) == 0) {
      name[std::strlen(name) - 5] = '#';  // "...room.rbp" becomes "...roo#.rbp"
      found = true;
    }
  }
  ASSERT_TRUE(found) << member;
  fs::remove(to);
  WriteAll(to, pack);
}

// A pack of one picture scaled for the 320 x 240 screen: 32 pixels wide on
// the 80-pixel-wide virtual screen, 2/5 of it where 640 x 480 has 4/5.
void WriteSmallScreenPack(const fs::path& to) {
  std::vector<uint8_t> record(36 + 32 * 24 * 2, 0);
  std::memcpy(record.data(), "RBP5", 4);
  record[4] = 13;     // opaque RGB565
  record[8] = 32;     // width
  record[12] = 24;    // height
  record[16] = 36;    // pixel data offset
  record[20] = 80;    // virtual width
  record[22] = 60;    // virtual height
  fs::remove(to);
  std::unique_ptr<PackWriter> pack = PackBegin(to.string(), 1);
  ASSERT_TRUE(pack);
  ASSERT_TRUE(PackAdd(*pack, "AdvData\\grp\\system\\logo.rbp", record.data(), record.size(), false));
  ASSERT_TRUE(PackFinish(*pack));
}

// A home whose data folder links the converted game's entries one by one, so
// that a case can take one away or put its own file in its place.
struct ReaderHome {
  fs::path home, data, save;
  void Unlink(const std::string& entry) { fs::remove(data / entry); }
  void Replace(const std::string& entry, const std::string& bytes) {
    Unlink(entry);
    WriteAll(data / entry, bytes);
  }
};

// Pages read from --scene s01_start; a quick save with the centre key.
constexpr const char* kPages =
    "100 tap 320 200\n101 release 320 200\n180 tap 320 200\n181 release 320 200\n";
constexpr const char* kQuickKey = "250 press START\n253 release START\n";
// From the title: its menu, then "はじめから".
constexpr const char* kNewGame =
    "500 press C\n501 release C\n510 press DOWN\n511 release DOWN\n520 press C\n521 release C\n";

class ReaderErrors : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(testing::TempDir()) / "velvin-reader-errors";
    fs::remove_all(root_);
    fs::create_directories(root_);
    // The reader's own files, as a first run leaves them: the whole
    // configuration, the system data with the first pages read, and a quick
    // save on the third page.
    const ReaderHome first = MakeHome("first");
    WriteAll(first.home / "velvin.cfg", "[SYSTEM_CONFIG]\r\nKEY_CEN_CTRL=4\r\n");
    ASSERT_EQ(Run(first, "--scene s01_start", std::string(kPages) + kQuickKey, 270), 0) << stderr_;
    // A second run marks the scene as seen before, as every later run finds it.
    ASSERT_EQ(Run(first, "--scene s01_start", kPages, 200), 0) << stderr_;
    config_ = ReadAll(first.home / "velvin.cfg");
    systemData_ = ReadAll(first.save / "system.dat");
    save_ = ReadAll(first.save / "save501.dat");
    ASSERT_GT(config_.size(), 100u);
    ASSERT_EQ(systemData_.substr(0, 4), "YMS0");
    ASSERT_GE(save_.size(), 26984u);
  }

  ReaderHome MakeHome(const std::string& name) {
    ReaderHome h;
    h.home = root_ / name;
    h.data = h.home / "data";
    h.save = h.data / "save";
    fs::create_directories(h.save);
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(ConvertedHome()) / "data")) {
      if (e.path().filename() == "save") continue;
      fs::create_symlink(e.path(), h.data / e.path().filename());
    }
    if (!config_.empty()) {
      WriteAll(h.home / "velvin.cfg", config_);
      WriteAll(h.save / "system.dat", systemData_);
      WriteAll(h.save / "save501.dat", save_);
    }
    return h;
  }

  // Plays headless with the input; the last frame's screenshot shows whether
  // the run went on to its end.
  // With diskFull, no file the player writes may grow past 512 bytes, as on a
  // disk that is full (standard error goes through a pipe, which has no such
  // limit, and there is no screenshot).
  int Run(const ReaderHome& h, const std::string& args, const std::string& input, int frames,
          const std::string& program = kBin + "/velvin", bool diskFull = false) {
    WriteAll(h.home / "input.txt", input);
    const std::string command = program + " --home " + h.home.string() + " --headless --input " +
                                (h.home / "input.txt").string() + " --frames " +
                                std::to_string(frames) + " " + args;
    const std::string err = (h.home / "stderr.txt").string();
    const int code = diskFull ? RunCommand("(ulimit -f 1; trap '' XFSZ; " + command +
                                           " 2>&1 >/dev/null; echo $? >" + err + ".code) | cat >" +
                                           err + "; exit $(cat " + err + ".code)")
                              : RunCommand(command + " --screenshot " +
                                           (h.home / "last.png").string() + " >/dev/null 2>" + err);
    stderr_ = ReadAll(h.home / "stderr.txt");
    return code;
  }

  fs::path root_;
  std::string config_, systemData_, save_, stderr_;
};

// The reader's files under the home: regular files, not the links into the
// converted game, nor what the run itself makes.
std::map<std::string, std::string> ReaderFiles(const fs::path& home) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(home)) {
    if (!e.is_regular_file() || e.is_symlink()) continue;
    const std::string name = fs::relative(e.path(), home).string();
    if (name == "velvin.lock" || name == "stderr.txt" || name == "stderr.txt.code" ||
        name == "last.png" || name == "input.txt") {
      continue;
    }
    files[name] = ReadAll(e.path());
  }
  return files;
}

TEST_F(ReaderErrors, EachIsNamedOnceWithItsRemedyAndNothingOfTheReadersIsLost) {
  struct Case {
    const char* what;
    std::function<void(ReaderHome&)> setup;
    std::string args, input;
    int frames;
    int code;
    std::vector<std::string> messages;  // each once on standard error
    std::map<std::string, std::string> keptAs = {};  // a reader's file replaced, and where it went
    bool firstPlayerRunning = false;
    bool withoutPlugins = false;
    // A scene the first runs did not play: the system data gains its marks.
    bool newScene = false;
    // No file may grow past 512 bytes; the run leaves no file of its own.
    bool diskFull = false;
  };
  const std::string convert = "convert the game again with ferrule";
  const Case cases[] = {
      {"no data folder", [](ReaderHome& h) { fs::remove_all(h.data); }, "", "", 60, 1,
       {"No data folder was found: ", "Convert the game with ferrule into this player's folder"}},
      {"graphics pack damaged",
       [](ReaderHome& h) {
         std::string pack = ReadAll(fs::path(ConvertedHome()) / "data" / "grpack_v.mlz");
         pack.replace(0, 4, "ZZZZ");
         h.Replace("grpack_v.mlz", pack);
       },
       "", "", 60, 1, {"grpack_v.mlz is damaged (bad magic", convert}},
      {"graphics pack truncated",
       [](ReaderHome& h) {
         h.Replace("grpack_v.mlz",
                   ReadAll(fs::path(ConvertedHome()) / "data" / "grpack_v.mlz").substr(0, 100000));
       },
       "", "", 60, 1, {"grpack_v.mlz is damaged (header size field", convert}},
      {"only the 320 x 240 pack",
       [](ReaderHome& h) {
         h.Unlink("grpack_v.mlz");
         WriteSmallScreenPack(h.data / "grpack.mlz");
       },
       "", "", 60, 1, {"grpack.mlz, which was converted for the 320 x 240 screen", "--screen 1"}},
      {"a 320 x 240 pack under the 640 x 480 name",
       [](ReaderHome& h) {
         h.Unlink("grpack_v.mlz");
         WriteSmallScreenPack(h.data / "grpack_v.mlz");
       },
       "", "", 60, 1, {"grpack_v.mlz was converted for the 320 x 240 screen", "--screen 1"}},
      {"a missing picture ends the game",
       [](ReaderHome& h) {
         h.Unlink("grpack_v.mlz");
         CopyPackWithout(h.data / "grpack_v.mlz", "AdvData\\grp\\bg\\bg01_room.rbp");
       },
       "--scene s01_start", "", 120, 1,
       {"The picture \"AdvData\\GRP\\bg\\bg01_room.tqz\" cannot be read from the graphics pack",
        convert}},
      {"a missing script returns to the title",
       [](ReaderHome& h) {
         h.Unlink("grpack_v.mlz");
         CopyPackWithout(h.data / "grpack_v.mlz", "AdvData\\mes\\s01_start.mes");
       },
       "", kNewGame, 900, 0,
       {"The scene stopped: script \"s01_start\", position 0: the script "
        "\"AdvData\\mes\\s01_start.mes\" cannot be read",
        convert}},
      {"missing music plays on silent",
       [](ReaderHome& h) {
         h.Unlink("bgm");
         fs::create_directory(h.data / "bgm");
       },
       "--scene s01_start", kPages, 270, 0, {"the sound 001 (.mp3 or .ogg) is missing from", convert}},
      {"a missing voice pack plays on silent", [](ReaderHome& h) { h.Unlink("voice.mlz"); },
       "--scene s01_start", kPages, 270, 0,
       {"voice.mlz cannot be read (cannot open the file): the voices stay silent"}},
      {"a missing movie is passed over", [](ReaderHome& h) { h.Unlink("op.jmv2"); },
       "--scene s03_night:morning", "", 120, 0,
       {"no movie op in the data folder", "Copy the game's movie (op.jmv2 or op.jmv"},
       {},
       false,
       false,
       true},
      {"missing decoder plug-ins play on silent", nullptr, "--scene s01_start", kPages, 270, 0,
       {"needs the MP3 decoder plug-in Corvine.ovl, which was not found"}, {}, false, true},
      {"a save folder that cannot be written",
       [](ReaderHome& h) {
         fs::remove_all(h.save);
         WriteAll(h.save, "a file in the way\n");
       },
       "--scene s01_start", kPages, 270, 0,
       {"save/ cannot be written (Not a directory): its saves and system data will not be kept"}},
      {"velvin.cfg damaged",
       [](ReaderHome& h) {
         WriteAll(h.home / "velvin.cfg", ReadAll(h.home / "velvin.cfg") + std::string(64, '\0'));
       },
       "--scene s01_start", kPages, 270, 0,
       {"velvin.cfg is damaged (line", "repair or remove it to keep settings again"}},
      {"velvin.cfg unreadable",
       [](ReaderHome& h) {
         fs::remove(h.home / "velvin.cfg");
         fs::create_directory(h.home / "velvin.cfg");
       },
       "--scene s01_start", kPages, 270, 0, {"velvin.cfg cannot be read: settings"}},
      {"system.dat damaged",
       [](ReaderHome& h) { WriteAll(h.save / "system.dat", ReadAll(h.save / "system.dat").substr(0, 5000)); },
       "--scene s01_start", kPages, 270, 0,
       {"system.dat is damaged (", "kept as system.dat.damaged"},
       {{"data/save/system.dat", "data/save/system.dat.damaged"}}},
      {"a damaged save does not load",
       [](ReaderHome& h) {
         WriteAll(h.save / "save501.dat", std::string(3000, '\x5a'));
         std::string config = ReadAll(h.home / "velvin.cfg");
         const size_t at = config.find("KEY_CEN_CTRL=4");
         ASSERT_NE(at, std::string::npos);
         config[at + 13] = '5';  // the centre key loads the newest quick save
         WriteAll(h.home / "velvin.cfg", config);
       },
       "--scene s01_start", "30 press START\n33 release START\n", 120, 0,
       {"The game was not loaded: ", "save501.dat: shorter than a save (3000 of 26984 bytes)",
        "The file is left as it is"}},
      {"a damaged save is kept aside when saved over",
       [](ReaderHome& h) { WriteAll(h.save / "save501.dat", std::string(3000, '\x5a')); },
       "--scene s01_start", std::string(kPages) + kQuickKey, 270, 0,
       {"save501.dat was damaged (shorter than a save", "it is kept as"},
       {{"data/save/save501.dat", "data/save/save501.dat.damaged"}}},
      {"a second player on the same home", nullptr, "", "", 60, 0,
       {"a player already runs on", "give another --home to run a second one"}, {}, true},
      {"a full disk",
       [](ReaderHome& h) {
         // Settings the end of the run adds to, and a quick save to replace:
         // the two older quick saves come after the newest in turn.
         WriteAll(h.home / "velvin.cfg", "[SYSTEM_CONFIG]\r\nKEY_CEN_CTRL=4\r\n");
         std::string older = ReadAll(h.save / "save501.dat");
         older.replace(8, 19, "2001-01-01 00:00:00");
         WriteAll(h.save / "save502.dat", older);
         WriteAll(h.save / "save503.dat", older);
       },
       "--scene s01_start", std::string(kPages) + kQuickKey, 270, 0,
       {"The game was not saved: ",
        "/save502.dat could not be written (File too large); the file there is kept as it was",
        "/system.dat could not be written (File too large); the file there is kept as it was",
        "/velvin.cfg could not be written (File too large); the file there is kept as it was, "
        "and this run's setting changes are not kept"},
       {}, false, false, false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReaderHome h = MakeHome("case" + std::to_string(n++));
    if (c.setup) c.setup(h);
    const std::map<std::string, std::string> before = ReaderFiles(h.home);

    std::string program = kBin + "/velvin";
    if (c.withoutPlugins) {
      // The same program in a folder without the plug-ins beside it.
      const fs::path bin = h.home / "bin";
      fs::create_directory(bin);
      std::error_code ec;
      fs::create_hard_link(program, bin / "velvin", ec);
      if (ec) fs::copy_file(program, bin / "velvin");
      program = (bin / "velvin").string();
    }
    pid_t first = -1;
    if (c.firstPlayerRunning) {
      const std::string command = "exec " + program + " --home " + h.home.string() +
                                  " --headless --frames 100000000 >/dev/null 2>/dev/null";
      const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
      ASSERT_EQ(posix_spawn(&first, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
      // The first holds the lock once its process id is in it.
      for (int i = 0; i < 600 && ReadAll(h.home / "velvin.lock").empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      ASSERT_FALSE(ReadAll(h.home / "velvin.lock").empty());
    }
    const int code = Run(h, c.args, c.input, c.frames, program, c.diskFull);
    if (first > 0) {
      kill(first, SIGTERM);
      int status = 0;
      waitpid(first, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    EXPECT_EQ(code, c.code) << stderr_;
    for (const std::string& m : c.messages) EXPECT_EQ(Count(stderr_, m), 1u) << m << "\n" << stderr_;
    // Where the game plays on, the run reaches its end.
    if (c.code == 0 && !c.firstPlayerRunning && !c.diskFull) {
      EXPECT_TRUE(fs::exists(h.home / "last.png"));
    }
    for (const auto& [name, bytes] : before) {
      if (c.newScene && name == "data/save/system.dat") continue;
      const auto aside = c.keptAs.find(name);
      const fs::path now = h.home / (aside == c.keptAs.end() ? name : aside->second);
      EXPECT_TRUE(ReadAll(now) == bytes) << name << " is not kept as it was at " << now;
    }
    // Nothing half written is left beside them.
    if (c.diskFull) {
      EXPECT_EQ(ReaderFiles(h.home).size(), before.size());
    }
  }
}

}  // namespace
