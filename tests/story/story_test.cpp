// The sample story played headless from its first scene, as a tester starts
// it with --scene: taps read through the first pages and take each branch of
// the first choice; screenshots at chosen frames show the background, the
// figures and the text; the recorded sound holds the voices on the pages that
// have them, and nothing with voices switched off.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "sample_game_run.h"

namespace fs = std::filesystem;

namespace {

using sample_game::FramePeaks;
using sample_game::PeakIn;
using sample_game::PixelChecksum;
using sample_game::kBin;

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
    sample_game::MakeHome(home);
    std::ofstream(home / "velvin.cfg", std::ios::trunc) << config;
    std::ofstream(dir_ / "input.txt") << input;
    std::string args = "--home " + home.string() + " --headless --scene " + scene_ + " --input " +
                       (dir_ / "input.txt").string() + " --frames " + std::to_string(frames);
    for (int f : shots) args += " --screenshot " + ShotPath(f) + "@" + std::to_string(f);
    return sample_game::RunCommand(kBin + "/velvin " + args + " " + extra + " >/dev/null 2>" +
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
      {95, 0x8441a639ed1a78b7ull, "the room, the protagonist's first line"},
      {250, 0x22aa7d303908d7b9ull, "Akari's figure with her overlay, two lines with ruby"},
      {310, 0xe6050198772c30fbull, "the two option plates over the last page"},
      {520, 0xe28a1a35b027f1d5ull, "the slope: the night and the sunset tinted figures, the next line"},
  };
  std::vector<int> frames;
  for (const Shot& s : shots) frames.push_back(s.frame);
  ASSERT_EQ(Play(kVoicesOnly, Taps(0), 700, frames), 0);
  CheckShots(shots);
}

TEST_F(Story, SecondBranchIsWokenAgain) {
  const std::vector<Shot> shots = {
      {420, 0x131a52c080a17aaull, "the room again: Akari's third line after the flash and the shake"},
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
    const char* also;     // a second part of the message ("" for none)
    uint64_t checksum;    // frame 120, when it starts
  } const cases[] = {
      {"s01_start:after_choice", "", "", 0x70187fb5a8a16216ull},
      {"s01_start:AFTER_CHOICE", "", "", 0x70187fb5a8a16216ull},
      // A scene that is not there is named with the scenes that are.
      {"s99_none", "grpack_v.mlz holds no scene s99_none; its scenes are: ", " s01_start", 0},
      {"s01_start:nowhere", "--scene: the scene s01_start has no label nowhere", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    scene_ = c.scene;
    // A scene that cannot be played is a failed run.
    ASSERT_EQ(Play("", "", 130, {120}), c.message[0] != 0 ? 1 : 0);
    std::ifstream in(dir_ / "stderr.txt");
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (c.message[0] != 0) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
      EXPECT_NE(err.find(c.also), std::string::npos) << err;
      EXPECT_FALSE(fs::exists(ShotPath(120)));
    } else {
      CheckShots({{120, c.checksum, "the slope: the night-tinted figure shown, the sunset-tinted one fading in"}});
    }
  }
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

// The text log plays a logged page's voice again: once the third page's
// voice has ended, the up key opens the log on the second page, and a tap on
// its text plays that page's voice again (Akari's, from the voice pack).
TEST_F(Story, TheLogReplaysALoggedPagesVoice) {
  const std::string wav = (dir_ / "sound.wav").string();
  const std::string input =
      "100 tap 320 200\n101 release 320 200\n"     // to the second page, voiced
      "180 tap 320 200\n181 release 320 200\n"     // the third, a long voice
      "950 press UP\n951 release UP\n"             // the log, on the second page
      "1000 tap 320 400\n1001 release 320 400\n";  // its text: the voice again
  ASSERT_EQ(Play(kVoicesOnly, input, 1200, {}, "--audio-out " + wav), 0);
  const std::vector<int> peaks = FramePeaks(wav);
  ASSERT_GE(peaks.size(), 1190u);
  EXPECT_LT(PeakIn(peaks, 900, 1000), 100);
  EXPECT_GT(PeakIn(peaks, 1000, 1100), 1000);
}

// Read from the file by its offsets, not by the player's own loader.
int32_t FileI32(const std::vector<uint8_t>& f, size_t at) {
  return static_cast<int32_t>(f.at(at) | f.at(at + 1) << 8 | f.at(at + 2) << 16 |
                              uint32_t{f.at(at + 3)} << 24);
}
std::string FileName(const std::vector<uint8_t>& f, size_t at) {
  return std::string(reinterpret_cast<const char*>(&f.at(at)));
}

// A quick save with the centre key in one run and a quick load in the next:
// the figures of the saved page are in the file and on the screen again, a
// figure that FigureMove had moved at its base.
TEST_F(Story, QuickSaveAndQuickLoadBringTheFiguresBack) {
  struct Case {
    const char* what;
    std::string input;  // ends with the quick save
    int frames;
    int slot;  // the figure slot looked at
    const char* main;
    const char* overlay;
    int32_t currentX, baseX;
    uint64_t loaded;  // frame 110 of the run that loads
  };
  std::ostringstream moved;
  moved << Taps(0).substr(0, Taps(0).find("640 tap")) << "700 press START\n703 release START\n";
  const Case cases[] = {
      {"Akari with her overlay on the third page",
       "100 tap 320 200\n101 release 320 200\n180 tap 320 200\n181 release 320 200\n"
       "250 press START\n253 release START\n",
       270, 0, "chara\\aki_01", "chara\\aki_face01", 200, 200, 0x4ae1691a7f6ef0bull},
      {"Ayumi moved from 60 to 300 before the slope's second page", moved.str(), 720, 1,
       "chara\\ayu_01@", "", 300, 60, 0x333347dccb189db2ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_EQ(Play(kVoicesOnly + std::string("[SYSTEM_CONFIG]\nKEY_CEN_CTRL=4\n"), c.input,
                   c.frames, {}),
              0);
    const fs::path file = dir_ / "home" / "data" / "save" / "save501.dat";
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(f.size(), 26984u) << file;
    const size_t at = 25876 + 116 * static_cast<size_t>(c.slot);
    EXPECT_EQ(FileI32(f, at), 1);
    EXPECT_EQ(FileName(f, at + 4), c.main);
    EXPECT_EQ(FileName(f, at + 36), c.overlay);
    EXPECT_EQ(FileI32(f, at + 68), c.currentX);
    EXPECT_EQ(FileI32(f, at + 104), c.baseX);

    ASSERT_EQ(Play(kVoicesOnly + std::string("[SYSTEM_CONFIG]\nKEY_CEN_CTRL=5\n"),
                   "30 press START\n33 release START\n", 120, {110}),
              0);
    CheckShots({{110, c.loaded, c.what}});
  }
}

// Saved while a message was typed or while a choice waited, loaded in the
// next run: the message starts again from its first character under its
// speaker's name with its voice heard again; the choice shows over its page.
TEST_F(Story, QuickLoadRestartsTheSavedMessageOrChoice) {
  const std::string pages =
      "100 tap 320 200\n101 release 320 200\n180 tap 320 200\n181 release 320 200\n";
  struct Case {
    const char* what;
    std::string input;  // ends with the quick save
    int frames;
    uint64_t typing;  // frame 36 of the run that loads, a few frames after the load
    uint64_t loaded;  // frame 110
    const char* voiceName;  // in the save: a page after an advance keeps none
    bool voice;             // heard again after the load
  };
  const Case cases[] = {
      {"Akari's first line, saved while typed",
       "100 tap 320 200\n101 release 320 200\n104 press START\n107 release START\n", 120,
       0x526582f0f7d7fde6ull, 0x81da4274c580d629ull, "VOICE\\aki\\aki_001", true},
      {"the first choice over the third page",
       pages + "260 tap 320 200\n261 release 320 200\n310 press START\n313 release START\n", 320,
       0xcf302c4e9731f708ull, 0xcbdbd2c61c784d1dull, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The voice plays on past an advance, yet its name goes with the page.
    ASSERT_EQ(Play(kVoicesOnly + std::string("[SYSTEM_CONFIG]\nKEY_CEN_CTRL=4\n"
                                             "[VOICE_CONFIG]\nVOICE_CUT_MODE=1\n"),
                   c.input, c.frames, {}),
              0);
    std::ifstream in(dir_ / "home" / "data" / "save" / "save501.dat", std::ios::binary);
    const std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(f.size(), 26984u);
    EXPECT_EQ(FileName(f, 138), c.voiceName);
    const std::string wav = (dir_ / "sound.wav").string();
    ASSERT_EQ(Play(kVoicesOnly + std::string("[SYSTEM_CONFIG]\nKEY_CEN_CTRL=5\n"),
                   "30 press START\n33 release START\n", 120, {36, 110}, "--audio-out " + wav),
              0);
    CheckShots({{36, c.typing, c.what}, {110, c.loaded, c.what}});
    const std::vector<int> peaks = FramePeaks(wav);
    EXPECT_EQ(PeakIn(peaks, 31, 120) > 1000, c.voice);
  }
}

}  // namespace

// Input lines of a reader: a tap on a point of the 640 x 480 picture, a key.
std::string TapLine(int frame, int x, int y) {
  return std::to_string(frame) + " tap " + std::to_string(x) + " " + std::to_string(y) + "\n" +
         std::to_string(frame + 1) + " release " + std::to_string(x) + " " + std::to_string(y) +
         "\n";
}

TEST_F(Story, TheNightEndsOnTheAlarmAndTheMiniGameLeadsToTheShore) {
  scene_ = "s03_night";
  // Points: a page; the alarm's last button; the mini-game's choices 1 and 3
  // and its one card.
  const std::string page = "320 200", late = "512 387", music = "371 380", roof = "456 115",
                    card = "320 217";
  struct Tap {
    int frame;
    std::string at;
  };
  const std::vector<Tap> taps = {
      {150, page},                 // the last page before the alarm
      {260, late},                 // confirms the button the up key highlighted
      {360, page},                 // stops the movie that follows the alarm
      {470, page},                 // the page after it, on to the mini-game
      {510, music}, {520, music},  // choice 1, then its card
      {550, card},  {560, card},
      {740, page},                 // its scene, back to the mini-game
      {780, roof},  {790, roof},   // choice 3, then card B
      {820, card},  {830, card},
      {1010, page},                // its scene; the third entry closes
      {1130, page},                // the closing scene, on to the shore
  };
  // The cancel key opens the quick-option panel over the alarm and closes it.
  std::string input = "225 press A\n226 release A\n234 press A\n235 release A\n";
  input += "240 press UP\n241 release UP\n";
  for (const Tap& t : taps) {
    const size_t space = t.at.find(' ');
    input += TapLine(t.frame, std::stoi(t.at.substr(0, space)), std::stoi(t.at.substr(space)));
  }
  const std::vector<Shot> shots = {
      {230, 0xa0853db44bab9c02ull, "the quick-option panel over the alarm, with the scene's date"},
      {238, 0x2352c5449c2f639ull, "the alarm again, nothing highlighted"},
      {250, 0x2a70dae810c9ed0dull, "up from nothing highlights the last button with its description"},
      {500, 0x7b1c3d3270a74e22ull, "the mini-game's four choices after the movie and the next page"},
      {540, 0x80a7ade112cd44d3ull, "the option panel of choice 1 with its one card and the back button"},
      {770, 0xc9da52aefd17e9c1ull, "the mini-game again without the choice just visited"},
      {810, 0xe2d793f0b3d9050full, "choice 3 in variant 0: card B alone"},
      {1120, 0x9487fc347a7b6120ull, "the third entry's closing scene"},
      {1220, 0xa6cacefd7a528046ull, "the shore after the closing scene"},
  };
  std::vector<int> frames;
  for (const Shot& s : shots) frames.push_back(s.frame);
  ASSERT_EQ(Play(kVoicesOnly, input, 1230, frames), 0);
  CheckShots(shots);
}
