// Going back through the pages read and forward again, in the real player
// over the sample story: a page gone back to looks as it did when it was first
// shown, and a choice gone back to can be made the other way.
//
// The room's falling petals (the scene's weather) and the message window's
// blinking click mark are animations that start again with a restored page,
// as they do with a loaded save, so the pictures compared may differ in the
// few hundred pixels they cover. A page that is not the same differs in
// thousands of pixels of the message window's text band alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sample_game_run.h"

namespace fs = std::filesystem;

namespace {

using sample_game::RgbPixels;
using sample_game::kBin;

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

struct Difference {
  int64_t pixels = 0;  // over the whole picture
  int64_t textBand = 0;  // in the message window's band, the click mark aside
};

Difference Compare(const std::string& a, const std::string& b) {
  const std::vector<uint8_t> pa = RgbPixels(a), pb = RgbPixels(b);
  Difference d;
  if (pa.size() != static_cast<size_t>(kWidth * kHeight * 3) || pa.size() != pb.size()) {
    ADD_FAILURE() << "unreadable screenshot " << a << " or " << b;
    d.pixels = d.textBand = kWidth * kHeight;
    return d;
  }
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const size_t at = (static_cast<size_t>(y) * kWidth + x) * 3;
      if (pa[at] == pb[at] && pa[at + 1] == pb[at + 1] && pa[at + 2] == pb[at + 2]) continue;
      ++d.pixels;
      const bool clickMark = x >= 536 && x <= 567 && y >= 430 && y <= 463;
      if (y >= 330 && !clickMark) ++d.textBand;
    }
  }
  return d;
}

// The taps that read the first scene's first three pages up to its choice.
constexpr const char* kThreePages =
    "100 tap 320 200\n101 release 320 200\n"
    "180 tap 320 200\n181 release 320 200\n"
    "260 tap 320 200\n261 release 320 200\n";

// The choice's two plates: "すぐに起きる" and "もう少し寝る"; the first tap
// selects, the second chooses.
std::string Choose(int option, int frame) {
  const std::string y = option == 0 ? "195" : "240";
  std::string s;
  for (int f : {frame, frame + 20}) {
    s += std::to_string(f) + " tap 320 " + y + "\n" + std::to_string(f + 1) + " release 320 " +
         y + "\n";
  }
  return s;
}

class PageTurn : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           ("velvin-pages-" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // Plays the first scene in a fresh home of the run's name with the input,
  // taking screenshots at the frames; the sound is not recorded.
  void Play(const std::string& run, const std::string& input, int frames,
            const std::vector<int>& shots) {
    const fs::path home = dir_ / run;
    sample_game::MakeHome(home);
    std::ofstream(dir_ / (run + ".txt")) << input;
    std::string args = "--home " + home.string() + " --headless --scene s01_start --input " +
                       (dir_ / (run + ".txt")).string() + " --frames " + std::to_string(frames);
    for (int f : shots) args += " --screenshot " + Shot(run, f) + "@" + std::to_string(f);
    ASSERT_EQ(sample_game::RunCommand(kBin + "/velvin " + args + " >/dev/null 2>" +
                                      (dir_ / (run + ".err")).string()),
              0)
        << sample_game::ReadText(dir_ / (run + ".err"));
  }
  std::string Shot(const std::string& run, int frame) const {
    return (dir_ / (run + "-" + std::to_string(frame) + ".png")).string();
  }
  void ExpectSamePage(const std::string& first, const std::string& again, const char* what) {
    SCOPED_TRACE(what);
    const Difference d = Compare(first, again);
    EXPECT_LT(d.textBand, 300);
    EXPECT_LT(d.pixels, 2000);
  }
  fs::path dir_;
};

}  // namespace

// Back two pages and forward one: each page as it was at the end of its first
// showing, its text whole at once.
TEST_F(PageTurn, BackTwoAndForwardOneShowThePagesAsTheyWere) {
  Play("read", kThreePages, 262, {175, 255});
  Play("turned",
       std::string(kThreePages) +
           "280 press PAGEUP\n281 release PAGEUP\n"
           "300 press PAGEUP\n301 release PAGEUP\n"
           "320 press PAGEDOWN\n321 release PAGEDOWN\n",
       340, {279, 282, 290, 302, 310, 322, 330});
  ExpectSamePage(Shot("read", 255), Shot("turned", 290), "back one: Akari's line with ruby");
  ExpectSamePage(Shot("read", 255), Shot("turned", 282), "its text whole on the next frame");
  ExpectSamePage(Shot("read", 175), Shot("turned", 310), "back two: her first line");
  ExpectSamePage(Shot("read", 175), Shot("turned", 302), "its text whole on the next frame");
  ExpectSamePage(Shot("read", 255), Shot("turned", 330), "forward one: the line with ruby");
  ExpectSamePage(Shot("read", 255), Shot("turned", 322), "its text whole on the next frame");
  // The choice's plates were over the page before the first Page Up.
  EXPECT_GT(Compare(Shot("read", 255), Shot("turned", 279)).pixels, 2000);
  // A wrong page is far from the same.
  EXPECT_GT(Compare(Shot("read", 175), Shot("turned", 290)).textBand, 1000);
}

// The first option read on to the slope; back to the choice, the second
// option plays its own branch, as if it had been chosen first.
TEST_F(PageTurn, AChoiceMadeAgainPlaysTheOtherBranch) {
  Play("second", std::string(kThreePages) + Choose(1, 320), 520, {500});
  Play("again",
       std::string(kThreePages) + Choose(0, 320) +
           "540 press PAGEUP\n541 release PAGEUP\n" + Choose(1, 560),
       720, {530, 550, 700});
  // On the slope before Page Up, far from the second branch's room.
  EXPECT_GT(Compare(Shot("second", 500), Shot("again", 530)).pixels, 100000);
  // Back at the choice: its plates over the page.
  EXPECT_GT(Compare(Shot("second", 500), Shot("again", 550)).textBand, 1000);
  ExpectSamePage(Shot("second", 500), Shot("again", 700), "the second branch: 起きてってば");
}

// At the newest page, Page Down reads on as a tap does; Page Up before any
// page has been read does nothing.
TEST_F(PageTurn, PageDownAtTheNewestPageReadsOn) {
  Play("tapped", "100 tap 320 200\n101 release 320 200\n", 176, {175});
  Play("paged", "40 press PAGEUP\n41 release PAGEUP\n100 press PAGEDOWN\n101 release PAGEDOWN\n",
       176, {175});
  ExpectSamePage(Shot("tapped", 175), Shot("paged", 175), "the second page");
}
