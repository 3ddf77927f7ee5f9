// The school's day end of the sample story played by the player program: the
// map comes up with its music, two taps pick a place, the map fades out with
// its music and the story goes on with the line of that place, and on into
// the night.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

std::string Tap(int frame, int x, int y) {
  std::ostringstream s;
  s << frame << " tap " << x << " " << y << "\n" << frame + 1 << " release " << x << " " << y
    << "\n";
  return s.str();
}

struct Shot {
  int frame;
  uint64_t checksum;
  const char* shows;
};

struct PlaceRun {
  const char* place;
  int markerX, markerY;  // the middle of the place's marker, target pixels
  std::string more;      // input after the place's page
  int frames;
  std::vector<Shot> shots;
};

// From the scene's "day_end" label the map is up by frame 110; the taps at
// 200 and 230 select and confirm; the fade ends near frame 300 and the
// place's page is typed by 420.
TEST(MapStory, EachPlaceOfTheSchoolMapHasItsPage) {
  const std::vector<PlaceRun> runs = {
      {"the gym, slot 4: place 5",
       444,
       245,
       Tap(460, 320, 200) + Tap(540, 320, 200),
       700,
       {{225, 0xf37b56ff75cc077dull, "the map: the gym selected, Ayumi's portrait and lit chip"},
        {420, 0xab9c4d1ecb580ab6ull, "the gym's page over the school"},
        {620, 0x80d35dad45295e04ull, "the night, the next scene: her tall figure half faded in"}}},
      {"the gate, slot 0: place 0, Akari's line", 66, 194, "", 430,
       {{420, 0x396ba628a6e1dfcbull, "Akari waiting at the gate"}}},
      {"the classroom, slot 1: nobody there", 172, 370, "", 430,
       {{420, 0xccac1f35c452e3b7ull, "the empty classroom"}}},
  };
  for (const PlaceRun& run : runs) {
    SCOPED_TRACE(run.place);
    const fs::path dir = fs::path(testing::TempDir()) / "velvin-map-story";
    fs::remove_all(dir);
    sample_game::MakeHome(dir / "home");
    std::ofstream(dir / "input.txt") << Tap(200, run.markerX, run.markerY)
                                     << Tap(230, run.markerX, run.markerY) << run.more;
    const std::string wav = (dir / "sound.wav").string();
    std::string args = "--home " + (dir / "home").string() +
                       " --headless --scene s02_school:day_end --input " +
                       (dir / "input.txt").string() + " --frames " + std::to_string(run.frames) +
                       " --audio-out " + wav;
    for (const Shot& s : run.shots) {
      args += " --screenshot " + (dir / (std::to_string(s.frame) + ".png")).string() + "@" +
              std::to_string(s.frame);
    }
    ASSERT_EQ(sample_game::RunCommand(kBin + "/velvin " + args + " >/dev/null 2>&1"), 0);
    for (const Shot& s : run.shots) {
      SCOPED_TRACE(testing::Message() << "frame " << s.frame << ": " << s.shows);
      const fs::path shot = dir / (std::to_string(s.frame) + ".png");
      if (const char* keep = std::getenv("VELVIN_DUMP_FRAMES")) {
        fs::copy_file(shot, fs::path(keep) / ("map_story_" + std::to_string(&run - runs.data()) +
                                              "_" + shot.filename().string()),
                      fs::copy_options::overwrite_existing);
      }
      const uint64_t sum = PixelChecksum(shot.string());
      EXPECT_NE(sum, 0u);
      EXPECT_EQ(sum, s.checksum) << std::hex << "0x" << sum << "ull";
    }
    // The map's music plays while it is up and stops with its fade; the
    // place's page has none.
    const std::vector<int> peaks = FramePeaks(wav);
    EXPECT_GT(PeakIn(peaks, 120, 200), 2000);
    EXPECT_LT(PeakIn(peaks, 330, 430), 100);
    fs::remove_all(dir);
  }
}

}  // namespace
