// The player program as a user starts it: exit codes, headless runs with
// screenshots, both builds, the single-instance rule and, with a display, the
// SDL window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <memory>
#include <vector>

#include "common/game_data.h"
#include "own_x_server.h"
#include "common/image_record_writer.h"
#include "common/pack_writer.h"
#include "player/persist/system_data_file.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = VELVIN_BIN_DIR;

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    std::string pattern = (fs::temp_directory_path() / "velvin-program-XXXXXX").string();
    home_ = mkdtemp(pattern.data());
    home_ += '/';
  }
  ~ProgramTest() override {
    std::error_code ec;
    fs::remove_all(home_, ec);
  }
  // A data folder whose graphics pack holds what the title shows (plain grey
  // pictures): the player opens on it.
  void AddDataFolder() {
    fs::create_directories(home_ + "data");
    const TitleVariant& v = BuiltInGameData().titleVariants[0];
    const struct {
      std::string name;
      int16_t width, height;
    } pictures[] = {{"logo", 800, 600},         {v.scroll, 800, 1200},
                    {v.main, 800, 600},         {v.overlay, 800, 600},
                    {"title_chip01", 480, 480}, {"title_chip02", 748, 334},
                    {"Messwin", 800, 512}};
    auto pack = PackBegin(home_ + "data/grpack_v.mlz", std::size(pictures));
    ASSERT_NE(pack, nullptr);
    for (const auto& p : pictures) {
      const uint32_t w = static_cast<uint32_t>(p.width) * 4 / 5;
      const uint32_t h = static_cast<uint32_t>(p.height) * 4 / 5;
      const std::vector<uint8_t> bytes(size_t{w} * h * 3, 0x80);
      const std::vector<uint8_t> record =
          MakeImageRecord({bytes.data(), w, h, 24}, 2, 0, p.width, p.height);
      const std::string member = "AdvData\\grp\\system\\" + p.name + ".rbp";
      ASSERT_TRUE(PackAdd(*pack, member.c_str(), record.data(), record.size(), false));
    }
    ASSERT_TRUE(PackFinish(*pack));
  }
  // Runs the program with the arguments; returns its exit code, stderr in *err;
  // environment is put before the command ("NAME=value ").
  int Run(const std::string& program, const std::string& args, std::string* err = nullptr,
          const std::string& environment = "") {
    const std::string errPath = home_ + "stderr.txt";
    const std::string command =
        environment + kBin + "/" + program + " " + args + " >/dev/null 2>" + errPath;
    const int status = std::system(command.c_str());
    if (err != nullptr) *err = Slurp(errPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Width and height from a PNG's header; false when it is not a PNG.
  static bool PngSize(const std::string& path, uint32_t* width, uint32_t* height) {
    const std::string bytes = Slurp(path);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
    auto be32 = [&](size_t at) {
      return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
             static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
             static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 |
             static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
    };
    *width = be32(16);
    *height = be32(20);
    return true;
  }

  std::string home_;
};

TEST_F(ProgramTest, BadCommandLinesEndWithCodeTwoAndAMessage) {
  std::ofstream(home_ + "bad.txt") << "1 press NOKEY\n";
  const struct {
    std::string args;
    const char* message;
  } cases[] = {
      {"--bogus", "unknown option '--bogus'"},
      {"--scale 0", "--scale wants a whole number"},
      {"--version --bogus", "unknown option '--bogus'"},
      {"--headless --input " + home_ + "missing.txt", "cannot read the input script"},
      {"--headless --input " + home_ + "bad.txt", "line 1: unknown key 'NOKEY'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    std::string err;
    EXPECT_EQ(Run("velvin", c.args, &err), 2);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(err.find("usage: velvin"), std::string::npos);
  }
}

// A game that cannot start ends with 1, so a launcher or script sees it.
TEST_F(ProgramTest, WithoutADataFolderItSaysSoAndEnds) {
  std::string err;
  EXPECT_EQ(Run("velvin", "--headless --frames 5 --home " + home_, &err), 1);
  EXPECT_NE(err.find("No data folder was found: " + home_ + "data/"), std::string::npos) << err;
}

TEST_F(ProgramTest, BothBuildsRunHeadlessAndWriteUprightScreenshots) {
  AddDataFolder();
  std::ofstream(home_ + "input.txt") << "1 press C\n2 tap 10 10\n3 release 10 10\n";
  for (const char* program : {"velvin", "velvin-tick"}) {
    for (const char* panel : {"", "--portrait"}) {
      SCOPED_TRACE(std::string(program) + " " + panel);
      const std::string mid = home_ + "mid.png", end = home_ + "end.png";
      fs::remove(mid);
      fs::remove(end);
      std::string err;
      EXPECT_EQ(
          Run(program,
              std::string("--headless ") + panel + " --home " + home_ + " --frames 6 --input " +
                  home_ + "input.txt --screenshot " + mid + "@3 --screenshot " + end,
              &err),
          0)
          << err;
      for (const std::string& shot : {mid, end}) {
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(PngSize(shot, &w, &h)) << shot;
        EXPECT_EQ(w, 640u);
        EXPECT_EQ(h, 480u);
      }
    }
  }
}

// A screenshot asked for and not written fails the run, so that a script
// relying on it sees why it is missing.
TEST_F(ProgramTest, AScreenshotNotWrittenEndsWithOne) {
  AddDataFolder();
  const struct {
    std::string shot;
    const char* message;
  } cases[] = {
      {home_ + "no-such-folder/end.png", "cannot write the screenshot"},
      {home_ + "late.png@50", "the run ended before frame 50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shot);
    std::string err;
    EXPECT_EQ(Run("velvin", "--headless --home " + home_ + " --frames 6 --screenshot " + c.shot,
                  &err),
              1);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST_F(ProgramTest, HeadlessRunRecordsItsSoundOutputAtTheConfiguredRate) {
  AddDataFolder();
  struct Case {
    const char* configuration;
    uint32_t rate;
  } cases[] = {{nullptr, 22050}, {"[MUSIC_CONFIG]\r\nSAOUND_QUALITY=1\r\n", 44100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    std::remove((home_ + "velvin.cfg").c_str());
    if (c.configuration) std::ofstream(home_ + "velvin.cfg", std::ios::binary) << c.configuration;
    const std::string wav = home_ + "out.wav";
    std::string err;
    EXPECT_EQ(
        Run("velvin", "--headless --frames 60 --home " + home_ + " --audio-out " + wav, &err), 0)
        << err;
    std::ifstream in(wav, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 44u) << err;
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "WAVE");
    uint32_t rate = 0;
    for (int i = 3; i >= 0; --i) rate = rate << 8 | static_cast<uint8_t>(bytes[24 + i]);
    EXPECT_EQ(rate, c.rate);
    // Sixty 16 ms frames of output, give or take the three buffers queued
    // ahead.
    EXPECT_GT(bytes.size(), 44u + c.rate * 4u / 2u);
  }
}

TEST_F(ProgramTest, EveryWayAUserEndsTheRunWritesTheConfiguration) {
  // The frame limit stands for the close button; the signals are a Ctrl+C
  // and a kill in the terminal. Each ends the run normally, with a
  // configuration file made from nothing, after the system data read at
  // start was written back.
  AddDataFolder();
  fs::create_directories(home_ + "data/save");
  const std::string systemData = home_ + "data/save/system.dat";
  auto vars = std::make_unique<ScriptVariables>();
  auto records = std::make_unique<SystemData>();
  vars->cells[30000] = 5;
  records->MarkRead("SC01", 3);
  const std::vector<uint8_t> seeded = EncodeSystemData(*vars, *records);
  for (int signal : {0, SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    fs::remove(home_ + "velvin.cfg");
    std::ofstream(systemData, std::ios::binary)
        .write(reinterpret_cast<const char*>(seeded.data()), static_cast<std::streamsize>(seeded.size()));
    fs::last_write_time(systemData, fs::file_time_type::clock::now() - std::chrono::hours(1));
    int code = -1;
    if (signal == 0) {
      code = Run("velvin", "--headless --frames 3 --home " + home_);
    } else {
      const pid_t player = fork();
      ASSERT_GE(player, 0);
      if (player == 0) {
        const std::string command = "exec " + kBin + "/velvin --headless --home " + home_ +
                                    " >/dev/null 2>/dev/null";
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      // Its id in the lock file: the handlers are in place by then.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (Slurp(home_ + "velvin.lock") != std::to_string(player) + "\n" &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      kill(player, signal);
      int status = 0;
      waitpid(player, &status, 0);
      code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    EXPECT_EQ(code, 0);
    const std::string cfg = Slurp(home_ + "velvin.cfg");
    EXPECT_EQ(cfg.compare(0, 16, "[MUSIC_CONFIG]\r\n"), 0) << cfg;
    EXPECT_NE(cfg.find("[MESSAGE_CONFIG]\r\n"), std::string::npos);
    const std::string written = Slurp(systemData);
    auto backVars = std::make_unique<ScriptVariables>();
    auto back = std::make_unique<SystemData>();
    EXPECT_FALSE(DecodeSystemData(reinterpret_cast<const uint8_t*>(written.data()), written.size(),
                                  *backVars, *back)
                     .damaged);
    EXPECT_EQ(backVars->cells[30000], 5);
    EXPECT_TRUE(back->IsRead("SC01", 3));
    // Written on the way out, before the configuration.
    EXPECT_GT(fs::last_write_time(systemData), fs::file_time_type::clock::now() - std::chrono::minutes(5));
    EXPECT_LE(fs::last_write_time(systemData), fs::last_write_time(home_ + "velvin.cfg"));
  }
}

TEST_F(ProgramTest, ASecondStartCallsTheFirstToTheFrontAndEnds) {
  AddDataFolder();
  const std::string firstErr = home_ + "first.txt";
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    const std::string command =
        "exec " + kBin + "/velvin --headless --home " + home_ + " 2>" + firstErr;
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Wait until the first player holds the folder (its id in the lock file).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Slurp(home_ + "velvin.lock") != std::to_string(first) + "\n" &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(Run("velvin", "--headless --frames 1000000000 --home " + home_), 0);
  bool asked = false;
  while (!asked && std::chrono::steady_clock::now() < deadline) {
    asked = Slurp(firstErr).find("another start asked for the window") != std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(asked);
  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0);  // the first one still runs
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
}

TEST_F(ProgramTest, SdlWindowRunsAndTakesAScreenshot) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  AddDataFolder();
  // Only in a window does the tick-counter build take its clock from the tick
  // counter, so both builds run here.
  for (const char* program : {"velvin", "velvin-tick"}) {
    SCOPED_TRACE(program);
    const std::string shot = home_ + "window.png";
    fs::remove(shot);
    std::string err;
    EXPECT_EQ(Run(program, "--scale 1 --home " + home_ + " --frames 4 --screenshot " + shot, &err),
              0)
        << err;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(PngSize(shot, &w, &h));
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
  }
}

// A machine whose sound cannot be opened (here: ALSA asked for a device that
// is not there) gets one line from the player, not the sound libraries' own
// diagnostics.
TEST_F(ProgramTest, WithoutASoundDeviceOneLineSaysTheGamePlaysSilently) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  AddDataFolder();
  std::string err;
  EXPECT_EQ(Run("velvin", "--scale 1 --home " + home_ + " --frames 4", &err,
                "SDL_AUDIODRIVER=alsa AUDIODEV=no_such_card "),
            0)
      << err;
  EXPECT_EQ(err, "velvin: no sound output could be opened: the game plays silently\n");
}

// A start that fails in a window says why in a box of the player's own: on a
// small screen it fits whole, and Ctrl+C or a kill in the terminal ends the
// program while it is open, as a failed start.
TEST_F(ProgramTest, AStartErrorBoxFitsTheScreenAndEndsOnATerminationSignal) {
  constexpr int kWidth = 800, kHeight = 600;
  OwnXServer server(kWidth, kHeight, true);
  if (!server.ok()) GTEST_SKIP() << server.why();
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    const pid_t player = fork();
    ASSERT_GE(player, 0);
    if (player == 0) {
      setenv("DISPLAY", server.name().c_str(), 1);
      const std::string command =
          "exec " + kBin + "/velvin --home " + home_ + " >/dev/null 2>/dev/null";
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int x = 0, y = 0, width = 0, height = 0;
    bool shown = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!shown && std::chrono::steady_clock::now() < deadline &&
           waitpid(player, nullptr, WNOHANG) == 0) {
      shown = server.FindWindow("Error", &x, &y, &width, &height);
      if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(shown);
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + width, kWidth);
    EXPECT_LE(y + height, kHeight);

    kill(player, signal);
    int status = 0;
    pid_t ended = 0;
    while (ended == 0 && std::chrono::steady_clock::now() < deadline) {
      ended = waitpid(player, &status, WNOHANG);
      if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended == 0) {
      ADD_FAILURE() << "the player still waits on its box";
      kill(player, SIGKILL);
      waitpid(player, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  }
}

}  // namespace
