// Movies in the player program, headless, in the sample game's night scene
// ("Movie op" after its label "morning") and on the shore ("Movie ed" after
// its first page): the sample movies' frames against looked-at renders, the
// frames in step with the sound in the --audio-out recording, a movie that
// ends with its sound, the ways a reader stops one, and damaged files named
// once while the story goes on.
#include <gtest/gtest.h>
#include <png.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/vorbis_writer.h"
#include "movie/movie_fixture.h"
#include "story/sample_game_run.h"

namespace fs = std::filesystem;

namespace {

using namespace movietest;

// The upright picture of a screenshot as RGB565 values; empty when it cannot
// be read.
std::vector<uint16_t> ScreenshotPixels(const std::string& path) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return {};
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return {};
  std::vector<uint16_t> out(rgb.size() / 3);
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<uint16_t>((rgb[3 * i] >> 3) << 11 | (rgb[3 * i + 1] >> 2) << 5 |
                                   rgb[3 * i + 2] >> 3);
  }
  return out;
}

// A 440 Hz tone of that many milliseconds, as an OGG file's bytes.
Bytes Tone(int ms) {
  constexpr int kRate = 22050;
  const size_t frames = static_cast<size_t>(kRate) * ms / 1000;
  std::vector<int16_t> s(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    s[2 * i] = s[2 * i + 1] =
        static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / kRate));
  }
  VorbisSettings v;
  v.channels = 2;
  v.rate = kRate;
  v.quality = 0.3f;
  return EncodeVorbis(s.data(), frames, v);
}

struct Recording {
  int rate = 0;
  std::vector<int16_t> left;  // one channel is enough: the tone is the same in both
  // The loudest sample between two times, in milliseconds.
  int Peak(int fromMs, int toMs) const {
    int peak = 0;
    const size_t a = static_cast<size_t>(int64_t{fromMs} * rate / 1000);
    const size_t b = std::min(left.size(), static_cast<size_t>(int64_t{toMs} * rate / 1000));
    for (size_t i = a; i < b; ++i) peak = std::max(peak, std::abs(int{left[i]}));
    return peak;
  }
  // The first and the last time the sound is above a whisper; -1 when never.
  int FirstLoudMs() const {
    for (size_t i = 0; i < left.size(); ++i) {
      if (std::abs(int{left[i]}) > 1000) return static_cast<int>(int64_t(i) * 1000 / rate);
    }
    return -1;
  }
  int LastLoudMs() const {
    for (size_t i = left.size(); i-- > 0;) {
      if (std::abs(int{left[i]}) > 1000) return static_cast<int>(int64_t(i) * 1000 / rate);
    }
    return -1;
  }
};

Recording ReadRecording(const std::string& path) {
  Recording r;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) return r;
  std::vector<int16_t> all(static_cast<size_t>(info.frames) * info.channels);
  sf_readf_short(f, all.data(), info.frames);
  sf_close(f);
  r.rate = info.samplerate;
  for (size_t i = 0; i < all.size(); i += static_cast<size_t>(info.channels)) r.left.push_back(all[i]);
  return r;
}

class MovieRun : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           ("velvin-movie-" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    sample_game::MakeHome(dir_ / "home");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  fs::path Data() const { return dir_ / "home" / "data"; }
  // A movie file of this test's own in place of the linked one.
  void Write(const std::string& name, const Bytes& bytes) {
    fs::remove(Data() / name);
    std::ofstream(Data() / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // Plays the scene headless with screenshots at those frames; the exit code.
  int Play(const std::string& scene, const std::string& input, int frames,
           const std::vector<int>& shots) {
    std::ofstream(dir_ / "input.txt", std::ios::trunc) << input;
    std::string args = "--home " + (dir_ / "home").string() + " --headless --scene " + scene +
                       " --input " + (dir_ / "input.txt").string() + " --frames " +
                       std::to_string(frames) + " --audio-out " + (dir_ / "sound.wav").string();
    for (int f : shots) args += " --screenshot " + Shot(f) + "@" + std::to_string(f);
    return sample_game::RunCommand(sample_game::kBin + "/velvin " + args + " >/dev/null 2>" +
                                  (dir_ / "stderr.txt").string());
  }
  std::string Shot(int frame) const {
    return (dir_ / ("frame" + std::to_string(frame) + ".png")).string();
  }
  // The movie frame at the screen's centre and a corner of the screenshot;
  // -1 for black (the scene without a background).
  int FrameShown(int frame, int x = 320, int y = 150) const {
    const std::vector<uint16_t> p = ScreenshotPixels(Shot(frame));
    if (p.empty()) return -2;
    return FrameOfPixel(p[static_cast<size_t>(y) * 640 + x]);
  }
  std::string Stderr() const {
    std::ifstream in(dir_ / "stderr.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  Recording Sound() const { return ReadRecording((dir_ / "sound.wav").string()); }

  fs::path dir_;
};

// The night scene from its label: "Music 255 0", then "Movie op".
constexpr const char* kNight = "s03_night:morning";

// The sample movies against renders that were opened and looked at: the
// second version's portrait frames doubled onto the whole screen, upright,
// and the first version's landscape frames doubled with interpolation.
TEST_F(MovieRun, SampleMoviesShowTheirFrames) {
  struct Case {
    const char* scene;
    const char* input;
    int frame;
    uint64_t checksum;
    const char* shows;
  } const cases[] = {
      {kNight, "", 100, 0xc23beb862359be09ull,
       "the opening (second version) upright over the whole screen: the sun rising over the "
       "sea, its road on the water, a gull"},
      {"s04_shore", "100 tap 320 200\n101 release 320 200\n", 200, 0xab731baeb71be210ull,
       "the ending (first version) over the whole screen: the sun setting on the right, a gull "
       "crossing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    ASSERT_EQ(Play(c.scene, c.input, c.frame + 5, {c.frame}), 0);
    const uint64_t sum = sample_game::PixelChecksum(Shot(c.frame));
    EXPECT_EQ(sum, c.checksum) << std::hex << "0x" << sum << "ull";
    // The night scene stopped its music before the movie: what its
    // recording holds up to the frame is the movie's own sound.
    if (c.scene == kNight) {
      EXPECT_GT(Sound().Peak(0, c.frame * 16), 1000);
    }
  }

}

// Each frame shown belongs to the sound heard at that moment: never ahead of
// it (but for the tone's onset, measured to within a tick) and behind it by
// no more than a frame. A movie whose sound ends first ends with it, as it
// is heard; a movie as long as its sound shows its last frames.
TEST_F(MovieRun, FramesFollowTheSoundAndEndWithIt) {
  struct Case {
    const char* what;
    int soundMs;
  } const cases[] = {
      {"sound as long as the frames", 3000},
      {"sound ends after one second", 1000},
  };
  std::vector<int> shots;
  for (int f = 8; f < 260; f += 3) shots.push_back(f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("op.jmv2", SolidMovie(2, 240, 320, 10, 30));
    Write("op.ogg", Tone(c.soundMs));
    ASSERT_EQ(Play(kNight, "", 262, shots), 0);
    const Recording rec = Sound();
    const int start = rec.FirstLoudMs(), end = rec.LastLoudMs();
    ASSERT_GE(start, 0);
    EXPECT_NEAR(end - start, c.soundMs, 30);
    int lastMovieFrame = -1;
    for (int f : shots) {
      // The frame tick f is shown at 16 f ms; the sound heard then has
      // played for 16 f - start ms.
      const int heard = 16 * f - start;
      const int shown = FrameShown(f);
      SCOPED_TRACE(testing::Message() << "tick " << f << ", sound at " << heard << " ms");
      if (heard >= c.soundMs + 40) {
        EXPECT_EQ(shown, -1) << "the movie is still up";
      } else if (heard >= 0 && heard < c.soundMs - 40) {
        const int due = (heard + 16) / 100;
        EXPECT_LE(shown, due);
        EXPECT_GE(shown, due - 1);
        lastMovieFrame = std::max(lastMovieFrame, shown);
      }
    }
    EXPECT_EQ(lastMovieFrame, c.soundMs / 100 - 1);
  }
}

// A tap, a first press of the confirm key C or of right, and the loss of the
// foreground stop the movie: its sound stops with it and the scene is back.
TEST_F(MovieRun, ReaderStopsTheMovie) {
  Write("op.jmv2", SolidMovie(2, 240, 320, 10, 30));
  Write("op.ogg", Tone(3000));
  struct Case {
    const char* what;
    const char* input;
  } const cases[] = {
      {"tap", "60 tap 320 200\n61 release 320 200\n"},
      {"confirm key", "60 press C\n61 release C\n"},
      {"right key", "60 press RIGHT\n61 release RIGHT\n"},
      {"deactivation", "60 deactivate\n64 activate\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Play(kNight, c.input, 110, {55, 100}), 0);
    EXPECT_GE(FrameShown(55), 0) << "the movie plays before";
    EXPECT_EQ(FrameShown(100), -1) << "the scene is back";
    const Recording rec = Sound();
    EXPECT_GT(rec.Peak(55 * 16 - 200, 55 * 16), 4000);
    // The buffers queued before the stop still play out.
    EXPECT_LT(rec.Peak(60 * 16 + 500, 110 * 16), 1000);
  }
}

// A damaged movie does not start, or ends where its frame does not decode,
// with one message that names the file; the story goes on.
TEST_F(MovieRun, DamagedMoviesAreNamedAndTheStoryGoesOn) {
  const Bytes good = SolidMovie(2, 240, 320, 10, 30);
  Bytes pastTheEnd = good;
  PutU32(&pastTheEnd, 48 + 24 * 7 + 16, 1u << 31);
  // From frame 10 on (the sound's steps may pass over one frame).
  Bytes undecodable = good;
  for (uint32_t f = 10; f < 30; ++f) undecodable[48 + 24 * 30 + GetU32(good, 48 + 24 * f + 16)] = 'X';
  struct Case {
    const char* what;
    Bytes movie;
    const char* reason;
  } const cases[] = {
      {"offset past the file", pastTheEnd, "cannot be played: frame 7 lies beyond"},
      {"frames from 10 on do not decode", undecodable, "does not decode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("op.jmv2", c.movie);
    Write("op.ogg", Tone(3000));
    ASSERT_EQ(Play(kNight, "", 130, {60, 120}), 0);
    const std::string err = Stderr();
    const std::string path = Data().string() + "/op.jmv2";
    size_t count = 0;
    for (size_t at = err.find(path); at != std::string::npos; at = err.find(path, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(FrameShown(120), -1);
    EXPECT_NE(sample_game::PixelChecksum(Shot(120)), 0u);
  }
}

}  // namespace
