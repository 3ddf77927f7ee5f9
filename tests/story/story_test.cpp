// The sample story played headless from its first scene, as a tester starts
// it with --scene: taps read through the first pages and take each branch of
// the first choice; screenshots at chosen frames show the background, the
// figures and the text; the recorded sound holds the voices on the pages that
// have them, and nothing with voices switched off.
#include <gtest/gtest.h>
#include <png.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kBin = VELVIN_BIN_DIR;

int RunCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The sample game, converted once for every test process of this build:
// CTest runs each test in a process of its own, possibly side by side, so the
// conversion is kept in the build tree under a lock and redone when the tools
// that made it change.
const std::string& Home() {
  static const std::string home = [] {
    const fs::path root = fs::path(VELVIN_BINARY_DIR) / "story-game";
    fs::create_directories(root);
    const int lock = open((root / "lock").c_str(), O_CREAT | O_RDWR, 0644);
    EXPECT_GE(lock, 0);
    if (lock >= 0) flock(lock, LOCK_EX);
    std::string stamp;
    for (const char* tool : {"/samplegame", "/ferrule"}) {
      std::error_code ec;
      stamp += std::to_string(fs::last_write_time(kBin + tool, ec).time_since_epoch().count()) +
               "\n";
    }
    const fs::path done = root / "done";
    std::ifstream in(done);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string out = (root / "home").string();
    if (before != stamp) {
      fs::remove(done);
      const std::string game = (root / "game").string();
      fs::remove_all(game);
      fs::remove_all(out);
      EXPECT_EQ(RunCommand(kBin + "/samplegame " + game + " >/dev/null 2>&1"), 0);
      EXPECT_EQ(RunCommand(kBin + "/ferrule convert --source " + game + " --output " + out +
                           " >/dev/null 2>&1"),
                0);
      std::ofstream(done) << stamp;
    }
    if (lock >= 0) close(lock);
    return out;
  }();
  return home;
}

// FNV-1a over the decoded RGB pixels of a PNG; 0 when it cannot be read.
uint64_t PixelChecksum(const std::string& path) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return 0;
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) return 0;
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : pixels) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The taps of a reader: three pages, then the option at that plate (two taps,
// the first highlights), then two more pages.
std::string Taps(int option) {
  // The plates of a two-option choice stand at virtual y 224 and 280, 40
  // high: target y 179..211 and 224..256.
  const int y = option == 0 ? 195 : 240;
  std::ostringstream s;
  for (int frame : {100, 180, 260}) {
    s << frame << " tap 320 200\n" << frame + 1 << " release 320 200\n";
  }
  for (int frame : {320, 340}) {
    s << frame << " tap 320 " << y << "\n" << frame + 1 << " release 320 " << y << "\n";
  }
  for (int frame : {560, 640}) {
    s << frame << " tap 320 200\n" << frame + 1 << " release 320 200\n";
  }
  return s.str();
}

struct Shot {
  int frame;
  uint64_t checksum;
  const char* shows;
};

class Story : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("velvin-story-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // Copies the converted game's data under a home of its own with that
  // configuration, and plays it.
  int Play(const std::string& config, const std::string& input, int frames,
           const std::vector<int>& shots, const std::string& extra = "") {
    const fs::path home = dir_ / "home";
    fs::create_directories(home);
    fs::create_directory_symlink(fs::path(Home()) / "data", home / "data");
    std::ofstream(home / "velvin.cfg") << config;
    std::ofstream(dir_ / "input.txt") << input;
    std::string args = "--home " + home.string() + " --headless --scene " + scene_ + " --input " +
                       (dir_ / "input.txt").string() + " --frames " + std::to_string(frames);
    for (int f : shots) args += " --screenshot " + ShotPath(f) + "@" + std::to_string(f);
    return RunCommand(kBin + "/velvin " + args + " " + extra + " >/dev/null 2>" +
               (dir_ / "stderr.txt").string());
  }
  std::string ShotPath(int frame) const {
    return (dir_ / ("frame" + std::to_string(frame) + ".png")).string();
  }
  void CheckShots(const std::vector<Shot>& shots) {
    for (const Shot& s : shots) {
      SCOPED_TRACE(testing::Message() << "frame " << s.frame << ": " << s.shows);
      const uint64_t sum = PixelChecksum(ShotPath(s.frame));
      EXPECT_NE(sum, 0u);
      EXPECT_EQ(sum, s.checksum) << std::hex << "0x" << sum << "ull";
    }
  }
  fs::path dir_;
  std::string scene_ = "s01_start";
};

// Without music and effects, only voices reach the recording.
constexpr const char* kVoicesOnly = "[MUSIC_CONFIG]\nPCM=0\n[SE_CONFIG]\nSE_PLAY=0\n";

TEST_F(Story, FirstBranchReadsOnToTheSlope) {
  const std::vector<Shot> shots = {
      {95, 0xf6980318c0b12d7dull, "the room, the protagonist's first line"},
      {250, 0x83767d70cda6a464ull, "Akari's figure with her overlay, two lines with ruby"},
      {310, 0x3359f714523326d4ull, "the two option plates over the last page"},
      {520, 0x1fb46795fc9bb8f0ull, "the slope: the night and the sunset tinted figures, the next line"},
  };
  std::vector<int> frames;
  for (const Shot& s : shots) frames.push_back(s.frame);
  ASSERT_EQ(Play(kVoicesOnly, Taps(0), 700, frames), 0);
  CheckShots(shots);
}

TEST_F(Story, SecondBranchIsWokenAgain) {
  const std::vector<Shot> shots = {
      {420, 0x18573f40d0b8c688ull, "the room again: Akari's third line after the flash and the shake"},
  };
  std::vector<int> frames;
  for (const Shot& s : shots) frames.push_back(s.frame);
  ASSERT_EQ(Play(kVoicesOnly, Taps(1), 500, frames), 0);
  CheckShots(shots);
}

TEST_F(Story, SceneOptionStartsAtALabelOrNamesWhatIsMissing) {
  struct Case {
    const char* scene;
    const char* message;  // on standard error, or "" for a start
    uint64_t checksum;    // frame 120, when it starts
  } const cases[] = {
      {"s01_start:after_choice", "", 0x9a695f9205cf7913ull},
      {"s01_start:AFTER_CHOICE", "", 0x9a695f9205cf7913ull},
      {"s99_none", "--scene: the scene s99_none cannot be loaded", 0},
      {"s01_start:nowhere", "--scene: the scene s01_start has no label nowhere", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    scene_ = c.scene;
    ASSERT_EQ(Play("", "", 130, {120}), 0);
    std::ifstream in(dir_ / "stderr.txt");
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (c.message[0] != 0) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
      EXPECT_FALSE(fs::exists(ShotPath(120)));
    } else {
      CheckShots({{120, c.checksum, "the slope: the night-tinted figure shown, the sunset-tinted one fading in"}});
    }
  }
}

// Peak sample of every 16 ms frame of a 16-bit WAVE recording.
std::vector<int> FramePeaks(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int> peaks;
  if (bytes.size() < 44) return peaks;
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
  };
  const uint32_t channels = static_cast<uint8_t>(bytes[22]);
  const uint32_t rate = u32(24);
  size_t at = 12;
  while (at + 8 <= bytes.size() && std::string(&bytes[at], 4) != "data") at += 8 + u32(at + 4);
  if (at + 8 > bytes.size()) return peaks;
  const size_t begin = at + 8;
  const size_t perFrame = rate * 16 / 1000 * channels * 2;
  for (size_t f = begin; f + perFrame <= bytes.size(); f += perFrame) {
    int peak = 0;
    for (size_t i = f; i < f + perFrame; i += 2) {
      const int v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                         static_cast<uint8_t>(bytes[i + 1]) << 8);
      peak = std::max(peak, std::abs(v));
    }
    peaks.push_back(peak);
  }
  return peaks;
}

int PeakIn(const std::vector<int>& peaks, int from, int to) {
  int peak = 0;
  for (int f = from; f < to && f < static_cast<int>(peaks.size()); ++f) peak = std::max(peak, peaks[f]);
  return peak;
}

TEST_F(Story, VoicesAreHeardOnTheirPagesAndNotWithVoicesOff) {
  struct Case {
    const char* config;
    bool voices;
  } const cases[] = {
      {"[MUSIC_CONFIG]\nPCM=0\n[SE_CONFIG]\nSE_PLAY=0\n[VOICE_CONFIG]\nVOICE_PLAY=2\n", true},
      {"[MUSIC_CONFIG]\nPCM=0\n[SE_CONFIG]\nSE_PLAY=0\n[VOICE_CONFIG]\nVOICE_PLAY=0\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string wav = (dir_ / "sound.wav").string();
    ASSERT_EQ(Play(c.config, Taps(0), 300, {}, "--audio-out " + wav), 0);
    const std::vector<int> peaks = FramePeaks(wav);
    ASSERT_GE(peaks.size(), 290u);
    // The first page has no voice; the second (from the tap at 100) and the
    // third (from the tap at 180) have Akari's.
    EXPECT_LT(PeakIn(peaks, 0, 100), 100);
    EXPECT_EQ(PeakIn(peaks, 100, 180) > 1000, c.voices);
    EXPECT_EQ(PeakIn(peaks, 180, 290) > 1000, c.voices);
    if (!c.voices) {
      EXPECT_LT(PeakIn(peaks, 0, 300), 100);
    }
  }
}

}  // namespace
