// The sample game played whole by the player program, the way a reader plays
// it: from a cold start through the title into the story, along its branches
// to the end and back to the title, with saves loaded again in a fresh
// process, settings found again after a restart and skipping over what was
// read before. Each run is a test of its own so CTest can run them side by
// side; screenshots at the turns of a run are compared with checksums of
// renders that were looked at, and the recorded sound is checked where the
// story plays music, effects and voices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../story/sample_game_run.h"

namespace fs = std::filesystem;
using sample_game::FramePeaks;
using sample_game::PeakIn;
using sample_game::PixelChecksum;
using sample_game::ReadText;

namespace {

// A reader's input script, written out in frame order.
class Reader {
 public:
  // A tap at (x, y) of the 640 x 480 picture, released on the next frame.
  Reader& Tap(int frame, int x, int y) {
    Add(frame, "tap " + std::to_string(x) + " " + std::to_string(y));
    Add(frame + 1, "release " + std::to_string(x) + " " + std::to_string(y));
    return *this;
  }
  // Two taps on one item: the first selects it, the second confirms.
  Reader& Pick(int frame, int x, int y) { return Tap(frame, x, y).Tap(frame + 8, x, y); }
  Reader& Key(int frame, const std::string& key, int held = 2) {
    Add(frame, "press " + key);
    Add(frame + held, "release " + key);
    return *this;
  }
  // Reads on: a tap on the message window's text every `every` frames of
  // [from, to), where it hits no button, plate or screen item.
  Reader& Pages(int from, int to, int every = 50) {
    for (int f = from; f < to; f += every) Tap(f, 60, 440);
    return *this;
  }
  // Moves the frames of the events added after this call by `frames`; a
  // second call with the opposite amount ends it.
  Reader& Shift(int frames) {
    shift_ += frames;
    return *this;
  }
  // Adds another reader's events.
  Reader& Append(const Reader& other) {
    for (const auto& e : other.events_) Add(std::get<0>(e), std::get<2>(e));
    return *this;
  }
  std::string Text() const {
    std::vector<std::tuple<int, int, std::string>> sorted = events_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    std::ostringstream s;
    for (const auto& e : sorted) s << std::get<0>(e) << " " << std::get<2>(e) << "\n";
    return s.str();
  }

 private:
  void Add(int frame, std::string event) {
    events_.emplace_back(frame + shift_, static_cast<int>(events_.size()), std::move(event));
  }
  std::vector<std::tuple<int, int, std::string>> events_;
  int shift_ = 0;
};

// From the cold start to the story: the start prompt confirmed, then the
// title menu's first item ("はじめから") tapped twice. The first page is
// typed from about frame 720.
Reader FromTitle() {
  Reader r;
  r.Key(500, "C", 1).Pick(510, 320, 168);
  return r;
}

struct Shot {
  int frame;
  uint64_t checksum;
  const char* shows;
};

// What the recording must hold: loud (peak above 1000) or silent (below
// 100) over the frames [from, to).
struct Heard {
  int from, to;
  bool loud;
  const char* what;
};

class Playthrough : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           ("velvin-playthrough-" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    sample_game::MakeHome(dir_ / "home");
  }

  // One process of the player on this test's home. The configuration is
  // written first unless it is null (then the one the last run left stays).
  int Play(const char* config, const Reader& input, int frames, const std::vector<Shot>& shots,
           const std::string& extra = "") {
    ++runs_;
    if (config != nullptr) std::ofstream(dir_ / "home" / "velvin.cfg", std::ios::trunc) << config;
    const fs::path in = dir_ / ("input" + std::to_string(runs_) + ".txt");
    std::ofstream(in) << input.Text();
    std::string args = "--home " + (dir_ / "home").string() + " --headless --input " + in.string() +
                       " --frames " + std::to_string(frames) + " --audio-out " + Wav();
    for (const Shot& s : shots) {
      args += " --screenshot " + ShotPath(s.frame) + "@" + std::to_string(s.frame);
    }
    return sample_game::RunCommand(sample_game::kBin + "/velvin " + args + " " + extra +
                                   " >/dev/null 2>" + (dir_ / "stderr.txt").string());
  }
  std::string ShotPath(int frame) const {
    return (dir_ / ("run" + std::to_string(runs_) + "-frame" + std::to_string(frame) + ".png"))
        .string();
  }
  std::string Wav() const { return (dir_ / ("run" + std::to_string(runs_) + ".wav")).string(); }

  void Check(const std::vector<Shot>& shots, const std::vector<Heard>& heard) {
    for (const Shot& s : shots) {
      SCOPED_TRACE(testing::Message()
                   << "run " << runs_ << " frame " << s.frame << ": " << s.shows);
      const uint64_t sum = PixelChecksum(ShotPath(s.frame));
      EXPECT_NE(sum, 0u);
      EXPECT_EQ(sum, s.checksum) << std::hex << "0x" << sum << "ull";
    }
    const std::vector<int> peaks = FramePeaks(Wav());
    for (const Heard& h : heard) {
      SCOPED_TRACE(testing::Message()
                   << "run " << runs_ << " frames " << h.from << "-" << h.to << ": " << h.what);
      ASSERT_GE(static_cast<int>(peaks.size()), h.to - 1);
      const int peak = PeakIn(peaks, h.from, h.to);
      if (h.loud) {
        EXPECT_GT(peak, 1000);
      } else {
        EXPECT_LT(peak, 100);
      }
    }
  }

  fs::path dir_;
  int runs_ = 0;
};

}  // namespace

namespace {

// The window's third button, tapped twice, switches skip mode on.
constexpr int kSkipX = 616, kSkipY = 409;
// The plates of a two-option choice and of a three-option one.
constexpr int kPlateX = 320;
constexpr int kTwoPlates[2] = {195, 240};
constexpr int kThreePlates[3] = {158, 202, 246};

constexpr const char* kReadSkip = "[MESSAGE_CONFIG]\nREAD_SKIP=1\n";

// Skipping with READ_SKIP: in a first run nothing was read, so skip mode
// stops on the first page; that run reads the prologue into the school.
// The next process, on the same system data, skips through everything the
// first one read, past the choice and into the next script, and stops on the
// school's second page, the first one that run left unread.
TEST_F(Playthrough, ReadSkipStopsAtTheFirstUnreadPage) {
  Reader first = FromTitle();
  first.Pick(800, kSkipX, kSkipY)
      .Pages(900, 1060)
      .Pick(1060, kPlateX, kTwoPlates[0])
      .Pages(1100, 1650);
  const std::vector<Shot> firstShots = {
      {850, 0x735ae2e558c2958cull, "skip mode on, yet the first page stays: it was never read"},
      {1640, 0x18408bf4d7fc0197ull, "the school's second page, typed and left unread"},
  };
  ASSERT_EQ(Play(kReadSkip, first, 1650, firstShots), 0);
  Check(firstShots, {});

  Reader second = FromTitle();
  // The tap that picks the option ends skip mode; it is switched on again
  // on the first page after the choice.
  second.Pick(800, kSkipX, kSkipY)
      .Pick(900, kPlateX, kTwoPlates[0])
      .Tap(916, kPlateX, kTwoPlates[0])
      .Pick(1150, kSkipX, kSkipY);
  const std::vector<Shot> secondShots = {
      {820, 0x1ebc30b50b7a1983ull,
       "the first choice, reached by skipping the three pages read before"},
      {1200, 0xabdac582dd2c009dull,
       "the school's second page: the slope's pages and the school's first passed"},
      {1790, 0xc0093ec402e17c3full, "still the school's second page, skip mode ended there"},
  };
  ASSERT_EQ(Play(nullptr, second, 1800, secondShots), 0);
  Check(secondShots, {{700, 800, true, "the prologue's music as its pages are skipped"},
                      {1250, 1800, true, "the school's music and effect where skipping stopped"}});
}

// The alarm's buttons, the mini-game's four choices and its option card.
constexpr int kAlarmX = 512;
constexpr int kAlarmY[3] = {275, 333, 388};
struct Point {
  int x, y;
};
constexpr Point kMiniGameChoice[4] = {{194, 152}, {371, 380}, {521, 265}, {456, 115}};
constexpr Point kSingleCard = {321, 218};

// The night from its first page, as --scene starts it: the alarm, the
// opening movie, two visits in the mini-game and its closing scene, the shore
// with the ending movie, one of the three endings with its roll (skipped by
// holding the skip key) and "SC_END" back to the title.
struct NightCase {
  const char* name;
  int alarm;      // 0 fast, 1 normal, 2 slow
  int visits[2];  // mini-game choices
  int ending;     // plate of the shore's choice
  const char* config;
  std::vector<Shot> shots;
  std::vector<Heard> heard;
};

// From the page that leads into the mini-game (tapped at frame 700) through
// two visits, the closing scene and the shore to an ending and its roll.
Reader MiniGameToTheEnd(Reader r, const int (&visits)[2], int ending) {
  return r.Tap(700, 60, 440)
      .Pick(780, kMiniGameChoice[visits[0]].x, kMiniGameChoice[visits[0]].y)
      .Pick(840, kSingleCard.x, kSingleCard.y)
      .Tap(1000, 60, 440)
      .Pick(1100, kMiniGameChoice[visits[1]].x, kMiniGameChoice[visits[1]].y)
      .Pick(1160, kSingleCard.x, kSingleCard.y)
      .Tap(1400, 60, 440)
      .Tap(1660, 60, 440)  // the closing scene's page
      .Tap(1900, 60, 440)  // the shore's page, then the ending movie
      .Pages(2100, 2200)   // a page after the movie when he woke at once
      .Pick(2200, kPlateX, kThreePlates[ending])
      .Tap(2400, 60, 440)
      .Key(2500, "CTRL", 400);
}

Reader NightInput(const NightCase& c, Reader r = Reader(), int at = 0) {
  r.Shift(at).Pages(100, 250).Pick(300, kAlarmX, kAlarmY[c.alarm]);
  // The page after the opening movie leads into the mini-game.
  return MiniGameToTheEnd(r, c.visits, c.ending).Shift(-at);
}

class Night : public Playthrough, public testing::WithParamInterface<NightCase> {};

TEST_P(Night, FromTheAlarmToTheTitle) {
  const NightCase& c = GetParam();
  ASSERT_EQ(Play(c.config, NightInput(c), 3001, c.shots, "--scene s03_night"), 0);
  Check(c.shots, c.heard);
}

constexpr const char* kMusicOnly = "[SE_CONFIG]\nSE_PLAY=0\n[VOICE_CONFIG]\nVOICE_PLAY=0\n";
constexpr const char* kVoicesOnly = "[MUSIC_CONFIG]\nPCM=0\n[SE_CONFIG]\nSE_PLAY=0\n";

const std::vector<NightCase>& NightCases() {
  static const std::vector<NightCase> cases = {

      NightCase{
          "fast_first_two_rooms_first_ending",
          0,
          {0, 1},
          0,
          kMusicOnly,
          {{305, 0xe7d02a605d633c47ull, "fast: the alarm's first button and its description"},
           {450, 0xa8262546fb4f4f86ull, "fast: the opening movie, the sun low over the sea"},
           {830, 0x2c8314b08d11ae50ull, "fast: the old building's card"},
           {1150, 0x80a7ade112cd44d3ull, "fast: the music room's card"},
           {1700, 0xbbed7510564d6305ull, "fast: the shore, after the mini-game's closing page"},
           {1950, 0x8abb0d0545e911b0ull, "fast: the ending movie, the sun still high"},
           {2380, 0x77bd863d47480e28ull,
            "fast: the first ending's page over Akari's event picture"},
           {2950, 0xcc3856d3c4e68f79ull, "fast: the title again"}},
          {{0, 100, true, "the night's music"},
           {600, 700, false, "the music stopped before the opening movie"},
           {750, 800, true, "the mini-game's music"},
           {1300, 1600, false, "the mini-game's scenes play none"},
           {1700, 1750, true, "the shore's music"}}},
      NightCase{
          "normal_last_two_rooms_second_ending",
          1,
          {2, 3},
          1,
          kVoicesOnly,
          {{305, 0x503e008c38cfee3cull, "normal: the alarm's second button and its description"},
           {830, 0x1d0553f5ee7a8324ull, "normal: the library's card"},
           {1150, 0xe2d793f0b3d9050full, "normal: the roof's card"},
           {2380, 0xdd83f6b2d0520315ull,
            "normal: the second ending's page over Mio's event picture"},
           {2950, 0x3d4b46efef8ec2d9ull,
            "normal: the title again, its variant 1 earned by the answer with Mio's ending"}},
          {{0, 100, false, "the first page's voice not yet"},
           {100, 200, true, "Akari's voice on the night's page"},
           {200, 350, false, "the alarm has no voice"},
           {400, 550, true, "the opening movie's sound"},
           {700, 1700, false, "the mini-game has no voices"},
           {1750, 1850, true, "Mio's voice on the shore"},
           {2250, 2400, true, "Mio's voice in her ending"}}},
      NightCase{
          "slow_third_ending",
          2,
          {1, 2},
          2,
          "",
          {{305, 0x2a70dae810c9ed0dull, "slow: the alarm's third button and its description"},
           {2380, 0x9fd3ceeb81a7ceb8ull, "slow: the third ending's page over Saki's event picture"},
           {2950, 0x3d4b46efef8ec2d9ull,
            "slow: the title again, its variant 1 earned by the answer with Saki's ending"}},
          {{100, 200, true, "the night's music and Akari's voice"},
           {2250, 2400, true, "Saki's voice and the shore's music in her ending"}}}};
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Playthrough, Night, testing::ValuesIn(NightCases()),
                         [](const testing::TestParamInfo<NightCase>& info) {
                           return std::string(info.param.name);
                         });

// From a cold start through the title into the prologue and the school, to
// the place picked at the school's choice.
struct MorningCase {
  const char* name;
  int wake;   // the prologue's choice
  int place;  // the school's choice
  const char* config;
  std::vector<Shot> shots;
  std::vector<Heard> heard;
};

Reader MorningInput(const MorningCase& c) {
  Reader r = FromTitle();
  r.Pages(900, 1060)
      .Pick(1060, kPlateX, kTwoPlates[c.wake])
      .Pages(1100, 1850)
      .Pick(1860, kPlateX, kThreePlates[c.place]);
  return r;
}

class Morning : public Playthrough, public testing::WithParamInterface<MorningCase> {};

TEST_P(Morning, FromTheTitleToTheSchoolsChoice) {
  const MorningCase& c = GetParam();
  ASSERT_EQ(Play(c.config, MorningInput(c), 2080, c.shots), 0);
  Check(c.shots, c.heard);
}

constexpr const char* kEffectsOnly = "[MUSIC_CONFIG]\nPCM=0\n[VOICE_CONFIG]\nVOICE_PLAY=0\n";

INSTANTIATE_TEST_SUITE_P(
    Playthrough, Morning,
    testing::Values(
        MorningCase{
            "wake_at_once_to_the_library",
            0,
            0,
            kEffectsOnly,
            {{300, 0x5897ad85021f04c4ull, "the title's logo"},
             {515, 0x485a17c484352f3aull, "the title menu"},
             {560, 0x479404accdddd4e8ull, "the title shattering into the new game"},
             {850, 0x735ae2e558c2958cull, "the prologue's first page"},
             {1300, 0xbcd393321155c854ull, "the slope after the first choice's first option"},
             {1810, 0x60fcaa416f2e0605ull, "the school's three-way choice"},
             {2070, 0x10a0d91ac4779a1full, "the library's slow dissolve"}},
            {{900, 950, true, "the effect after the first page"},
             {1000, 1200, false, "none on the next pages"},
             {1600, 1700, true, "the looping effect under the snow"},
             {1880, 1950, true, "the library's effect"}}},
        MorningCase{
            "sleep_on_to_the_roof",
            1,
            1,
            kMusicOnly,
            {{1100, 0xedf51a1604a25d84ull, "woken again after the first choice's second option"},
             {2070, 0x3119dc46c408c5eull, "the roof's page"}},
            {{150, 400, false, "the title's logo and trail"},
             {700, 1250, true, "the prologue's music"},
             {1400, 2050, true, "the school's music"}}},
        MorningCase{"wake_at_once_to_the_gym",
                    0,
                    2,
                    kVoicesOnly,
                    {{2070, 0x3d700f13b5767914ull, "the gym's page"}},
                    {{900, 1000, true, "Akari's first line"},
                     {1050, 1140, false, "no voice while the first choice waits"},
                     {1150, 1250, true, "Akari's second line"},
                     {1600, 1700, true, "Chihiro's line in the snow"},
                     {1880, 1950, true, "Akari in the gym"}}}),
    [](const testing::TestParamInfo<MorningCase>& info) { return std::string(info.param.name); });

// Saves taken on a page, in a choice, on the map and in the mini-game, each loaded in a
// fresh process from the title's load screen. A save holds the scene as it
// stood when the current message, choice or day end began, so a load starts
// that one again; the mini-game saves what led into it, the page before it.
struct SaveCase {
  const char* name;
  const char* scene;
  Reader save;
  int saveFrames;
  Point row;                 // on the load screen's first page
  Reader after;              // from frame 800, once loaded
  std::vector<Shot> shots;   // of the run that loads
  std::vector<Heard> heard;  // in the run that loads
};

// The quick save on the centre key, and a save through the quick-option
// panel: its save item, the first free row, the first icon and yes.
constexpr const char* kCentreSaves = "[SYSTEM_CONFIG]\nKEY_CEN_CTRL=4\n";
constexpr Point kNewestQuickSave = {470, 106};
constexpr Point kFirstSaveRow = {470, 242};
constexpr Point kYes = {278, 264};

Reader PanelSave(Reader r, int frame) {
  return r.Key(frame, "A")
      .Pick(frame + 20, 538, 95)
      .Pick(frame + 90, kFirstSaveRow.x, kFirstSaveRow.y)
      .Pick(frame + 140, 84, 176)
      .Pick(frame + 200, kYes.x, kYes.y);
}

class Saves : public Playthrough, public testing::WithParamInterface<SaveCase> {};

TEST_P(Saves, LoadInAFreshProcessResumesWhereTheSaveWasTaken) {
  const SaveCase& c = GetParam();
  ASSERT_EQ(Play(kCentreSaves, c.save, c.saveFrames, {}, std::string("--scene ") + c.scene), 0);
  // The title's second item opens the load screen; a row, then yes.
  Reader r;
  r.Key(500, "C", 1).Pick(510, 320, 200).Pick(600, c.row.x, c.row.y).Pick(660, kYes.x, kYes.y);
  ASSERT_EQ(Play(nullptr, r.Append(c.after), 1100, c.shots), 0);
  Check(c.shots, c.heard);
}

Reader PageThenSave(std::initializer_list<int> taps, int save) {
  Reader r;
  for (int f : taps) r.Tap(f, 320, 200);
  return r.Key(save, "START", 3);
}

INSTANTIATE_TEST_SUITE_P(
    Playthrough, Saves,
    testing::Values(
        SaveCase{"on_a_page",
                 "s01_start",
                 PageThenSave({100, 180}, 250),
                 270,
                 kNewestQuickSave,
                 Reader().Tap(800, 60, 440),
                 {{750, 0x4ae1691a7f6ef0bull, "page: Akari's third line again, with her figure"},
                  {860, 0xac03ffda32f01564ull, "page: the choice after it"}},
                 {{680, 780, true, "the prologue's music and Akari's voice again"}}},
        SaveCase{"in_a_choice",
                 "s01_start",
                 PageThenSave({100, 180, 260}, 310),
                 320,
                 kNewestQuickSave,
                 Reader().Pick(800, kPlateX, kTwoPlates[1]),
                 {{750, 0xcbdbd2c61c784d1dull, "choice: the two plates over Akari's third line"},
                  {1000, 0x6d58a86118ca2f0cull,
                   "choice: its second option taken, Akari wakes him again"}},
                 {{680, 780, true, "the prologue's music again"}}},
        SaveCase{
            "on_the_map",
            "s02_school:day_end",
            PanelSave(Reader(), 200),
            500,
            kFirstSaveRow,
            Reader().Pick(800, 444, 245),
            {{750, 0x40b8d672d75f13c6ull,
              "map: the school map again, its characters at their places"},
             {1000, 0x52f7ceb7cca077fdull, "map: the gym picked, the page the story keeps for it"}},
            {{680, 880, true, "the map's music"}}},
        SaveCase{
            "in_the_mini_game",
            "s03_night",
            PanelSave(Reader().Pages(100, 250).Pick(300, kAlarmX, kAlarmY[0]).Tap(700, 60, 440),
                      760),
            1000,
            kFirstSaveRow,
            Reader().Tap(800, 60, 440).Pick(900, kMiniGameChoice[2].x, kMiniGameChoice[2].y),
            {{750, 0xa97e1deb1f936e3dull,
              "mini-game: the page that led into it, over the night's background"},
             {880, 0x7b1c3d3270a74e22ull, "mini-game: its screen with every room still to visit"},
             {990, 0x1d0553f5ee7a8324ull, "mini-game: the library's card"}},
            {{680, 790, false, "no music on that page, as when the save was taken"},
             {820, 1000, true, "the mini-game's music"}}}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// The title's configuration screen, its window transparency switch and the
// sixth box of the voice volume row.
Reader ToConfigScreen() {
  Reader r;
  return r.Key(500, "C", 1).Pick(510, 320, 264);
}

// The popup menu's display-effects switch: the menu key, down to its sixth
// entry, into the submenu and its one item.
Reader MenuEffectsSwitch(int frame) {
  Reader r;
  r.Key(frame, "B", 3);
  for (int i = 0; i < 5; ++i) r.Key(frame + 10 + 8 * i, "DOWN");
  return r.Key(frame + 52, "RIGHT").Key(frame + 58, "DOWN").Key(frame + 64, "C");
}

// Settings changed on the configuration screen and in the popup menu are in
// velvin.cfg after the run and in force in the next process: the screen shows
// them as they were left (the menu's switch among them) and the scene's fade
// is gone.
TEST_F(Playthrough, SettingsChangedOnTheScreenAndInTheMenuStayAfterARestart) {
  const std::vector<Shot> changed = {
      {600, 0xf98b44639e663ed1ull, "the configuration screen: transparency off, voices at 60"}};
  ASSERT_EQ(Play("", ToConfigScreen().Pick(560, 228, 85).Tap(580, 489, 127), 620, changed), 0);
  Check(changed, {});
  ASSERT_EQ(Play(nullptr, MenuEffectsSwitch(150), 260, {}, "--scene s01_start"), 0);
  const std::string config = ReadText(dir_ / "home" / "velvin.cfg");
  for (const std::string line : {"VOICE_VOL=60", "TRANS_MODE=0", "EFFECT_USE=0"}) {
    const size_t at = config.find("\n" + line);
    EXPECT_TRUE(at != std::string::npos && at + 1 + line.size() < config.size() &&
                (config[at + 1 + line.size()] == '\r' || config[at + 1 + line.size()] == '\n'))
        << line;
  }

  const std::vector<Shot> again = {
      {600, 0xaf4cee93fae22275ull,
       "the configuration screen: transparency off, voices at 60, and effects off"}};
  ASSERT_EQ(Play(nullptr, ToConfigScreen(), 620, again), 0);
  Check(again, {});
  const std::vector<Shot> played = {
      {30, 0x7463bef237785a5dull, "the first page up at once: no fade in before it"}};
  ASSERT_EQ(Play(nullptr, Reader(), 100, played, "--scene s01_start"), 0);
  Check(played, {});
}

// The whole game in one process each, from a cold start through the title,
// the prologue, the school, the map, the night and an ending back to the
// title: three runs take every option of every choice, a place of the map
// with a scene of its own and the place the story looks for, and each alarm
// answer, mini-game room and ending. The night plays as in the runs above,
// from the frame it begins.
struct WholeCase {
  const char* name;
  int wake, place;  // options of the prologue's and the school's choice
  Point mapPlace;
  int night;  // one of NightCases()
  std::vector<Shot> shots;
};

constexpr int kNightBegins = 2340;

class Whole : public Playthrough, public testing::WithParamInterface<WholeCase> {};

TEST_P(Whole, FromAColdStartToTheEndAndBackToTheTitle) {
  const WholeCase& c = GetParam();
  Reader r = MorningInput({"", c.wake, c.place, nullptr, {}, {}});
  r.Pages(1950, 2060).Pick(2100, c.mapPlace.x, c.mapPlace.y).Pages(2200, 2360);
  r = NightInput(NightCases()[static_cast<size_t>(c.night)], r, kNightBegins);
  ASSERT_EQ(Play("", r, kNightBegins + 3001, c.shots), 0);
  Check(c.shots,
        {{kNightBegins + 100, kNightBegins + 200, true, "the night's music and voice"},
         {kNightBegins + 2250, kNightBegins + 2400, true, "the ending's music and voice"}});
}

INSTANTIATE_TEST_SUITE_P(
    Playthrough, Whole,
    testing::Values(
        WholeCase{"library_gate_fast_first_ending",
                  0,
                  0,
                  {66, 194},
                  0,
                  {{2120, 0x370fa16dcf030c0cull,
                    "A: the school map, the gate picked with its banner and portrait"},
                   {2240, 0x757daa2a050ced6bull, "A: the gate's scene"},
                   {kNightBegins + 305, 0xe7d02a605d633c47ull, "A: the alarm"},
                   {kNightBegins + 830, 0x2c8314b08d11ae50ull, "A: a card of the mini-game"},
                   {kNightBegins + 2380, 0x77bd863d47480e28ull, "A: the ending's page"},
                   {kNightBegins + 2950, 0xcc3856d3c4e68f79ull, "A: the title again"}}},
        WholeCase{
            "roof_classroom_normal_second_ending",
            1,
            1,
            {172, 370},
            1,
            {{2120, 0x7bc03a83a6a116f5ull, "B: the classroom picked"},
             {2240, 0x74061c5b8155c781ull, "B: the classroom's scene"},
             {kNightBegins + 2380, 0xdd83f6b2d0520315ull, "B: the ending's page"},
             {kNightBegins + 2950, 0x3d4b46efef8ec2d9ull, "B: the title again, its variant 1"}}},
        WholeCase{
            "gym_gym_slow_third_ending",
            0,
            2,
            {444, 245},
            2,
            {{2120, 0x9c7fc1b0e71a0331ull, "C: the gym picked"},
             {2240, 0x43a4aaaf54833f40ull, "C: the page the story keeps for the gym"},
             {kNightBegins + 2380, 0x9fd3ceeb81a7ceb8ull, "C: the ending's page"},
             {kNightBegins + 2950, 0x3d4b46efef8ec2d9ull, "C: the title again, its variant 1"}}}),
    [](const testing::TestParamInfo<WholeCase>& info) { return std::string(info.param.name); });

// The alarm's answers and the endings mark global cells that the system
// data keeps: given in processes of their own on one home, more than one
// answer earns the title's second variant, and all three answers with all
// three endings its third, whose menu adds the second and the third
// scenario. The next runs start those from the title: the second through the
// other mini-game and its closing scene to the shore and an ending, the third
// into its choice, back to the title with one option and to Saki's ending
// with the other.
TEST_F(Playthrough, AnswersAndEndingsFromEarlierProcessesOpenTheTitlesLaterScenarios) {
  const std::vector<std::vector<Shot>> nights = {
      {},
      {{2950, 0x3d4b46efef8ec2d9ull, "two answers and two endings: the title's variant 1"}},
      {{2950, 0xee47178219567873ull, "every answer and ending: the title's variant 2 at once"}}};
  for (size_t i = 0; i < NightCases().size(); ++i) {
    const NightCase& c = NightCases()[i];
    ASSERT_EQ(Play("", NightInput(c), 3001, nights[i], "--scene s03_night"), 0) << c.name;
    Check(nights[i], {});
  }

  // The title's fifth item, then the night's input from the page before
  // the mini-game on, a hundred frames later.
  Reader second;
  second.Key(500, "C", 1).Pick(510, 320, 296).Shift(100);
  second = MiniGameToTheEnd(second, {1, 2}, 0).Shift(-100);
  const std::vector<Shot> secondShots = {
      {515, 0x36b559875f951b1cull,
       "the title's variant 2: seven items, the second scenario's selected"},
      {760, 0xef1239fb56b839dcull, "the second scenario's page in the empty hall"},
      {920, 0x80a7ade112cd44d3ull, "the other mini-game: the music room's card"},
      {1440, 0x53dca5f0196f4687ull, "the other mini-game: the gym's page"},
      {1640, 0x69c0c3623a992535ull, "the other mini-game's closing page"},
      {1840, 0xedb81fb1f7d023d0ull, "the shore after it"},
      {3150, 0xee47178219567873ull, "Akari's ending played, the title's variant 2 again"}};
  ASSERT_EQ(Play(nullptr, second, 3200, secondShots), 0);
  Check(secondShots, {{700, 800, true, "the second scenario's music"}});

  // The title's sixth item twice: its choice's second option returns to the
  // title, the first leads to Saki's ending.
  Reader third;
  third.Key(500, "C", 1)
      .Pick(510, 320, 328)
      .Tap(800, 60, 440)
      .Pick(860, kPlateX, kTwoPlates[1])
      .Key(1200, "C", 1)
      .Pick(1210, 320, 328)
      .Tap(1500, 60, 440)
      .Pick(1560, kPlateX, kTwoPlates[0])
      .Tap(1800, 60, 440)
      .Key(1900, "CTRL", 400);
  const std::vector<Shot> thirdShots = {
      {840, 0x13f548a15bbe8e7bull, "the third scenario's choice over Saki's line"},
      {1160, 0xee47178219567873ull, "its second option taken: the title again"},
      {1760, 0x27e423f3b7858febull,
       "its first option taken: Saki's ending page over her event picture"},
      {2560, 0xee47178219567873ull, "the title after her ending"}};
  ASSERT_EQ(Play(nullptr, third, 2600, thirdShots), 0);
  Check(thirdShots, {{740, 800, true, "Saki's voice on the third scenario's page"}});
}

}  // namespace
