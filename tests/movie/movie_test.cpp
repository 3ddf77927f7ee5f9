// The movie player in process: damaged files refused with the reason, the
// reader's fetch returning every frame asked for in any order, the frame laid
// on both panel orientations (doubled and centred, interpolated, 1:1, straight
// into the panel), and the steps of a movie timed by the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/jbp_decoder.h"
#include "core/test_support.h"
#include "movie/movie_fixture.h"
#include "player/audio/movie_draw.h"
#include "player/audio/movie_file.h"
#include "player/audio/movie_player.h"
#include "player/audio/movie_reader.h"

namespace {

using namespace movietest;

// An in-memory MovieSource that can be made to fail. With failFrom at zero or above, any read
// whose last byte reaches offset failFrom or beyond returns false. This lets the reader's failure
// path run without a real file.
class MemorySource : public MovieSource {
 public:
  explicit MemorySource(Bytes bytes, int64_t failFrom = -1)
      : bytes_(std::move(bytes)), failFrom_(failFrom) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(uint64_t offset, void* dst, size_t count) override {
    ++reads_;
    // The simulated failure is checked first so it never also counts as a test failure. With
    // failFrom 100, a read of 10 bytes at 90 succeeds and a read of 11 bytes fails.
    if (failFrom_ >= 0 && offset + count > static_cast<uint64_t>(failFrom_)) return false;
    // The offset is checked first and the subtraction comes after it, so offset + count cannot
    // wrap. A reader that asks past the end is a failed test, not just a failed read.
    if (offset > bytes_.size() || count > bytes_.size() - offset) {
      ADD_FAILURE() << "read past the end of the file";
      return false;
    }
    std::copy_n(bytes_.begin() + static_cast<ptrdiff_t>(offset), count, static_cast<uint8_t*>(dst));
    return true;
  }

 private:
  Bytes bytes_;
  int64_t failFrom_;
  int reads_ = 0;
};

// Opens a reader on a copy of the bytes; why receives the refusal text when the result is null.
std::unique_ptr<MovieReader> OpenBytes(const Bytes& b, std::string* why, int64_t failFrom = -1) {
  return MovieReader::Open(std::make_unique<MemorySource>(b, failFrom), why);
}

// Offset of a frame's index entry: the tests treat the file as a 48-byte header followed by
// 24-byte entries, with frame data starting at EntryAt(frame count). Within an entry they use +4
// as the frame's size and +16 as its offset from the data start; frame 3's entry is at 48 + 72 =
// 120.
size_t EntryAt(uint32_t frame) { return 48 + 24 * size_t{frame}; }

// --- Damaged files ----------------------------------------------------------

TEST(MovieFile, DamagedFilesAreRefusedWithTheReason) {
  // A valid 32 x 16 first-version movie at rate 10 with 4 frames; each case damages a copy of it.
  const Bytes good = SolidMovie(1, 32, 16, 10, 4);
  // The length of all frame data, so an offset equal to it points exactly at the end of the file.
  const uint32_t dataBytes = static_cast<uint32_t>(good.size() - EntryAt(4));
  struct Case {
    const char* what;
    std::function<void(Bytes*)> damage;
    const char* reason;
  };
  // The header fields written here are the frame count at 8, rate at 12, width at 20 and height at
  // 24. The 2^32 - 1 count checks that the index size is not computed in a way that wraps.
  const Case cases[] = {
      {"cut inside the header", [](Bytes* b) { b->resize(40); }, "shorter than the movie header"},
      {"frame count past the file", [](Bytes* b) { PutU32(b, 8, 1000); }, "index longer"},
      {"frame count of 2^32 - 1", [](Bytes* b) { PutU32(b, 8, 0xFFFFFFFF); }, "index longer"},
      {"index cut short", [](Bytes* b) { b->resize(EntryAt(3)); }, "index longer"},
      {"offset at the end", [&](Bytes* b) { PutU32(b, EntryAt(2) + 16, dataBytes); },
       "frame 2 lies beyond"},
      {"last frame one byte too long",
       [](Bytes* b) { PutU32(b, EntryAt(3) + 4, GetU32(*b, EntryAt(3) + 4) + 1); },
       "frame 3 lies beyond"},
      {"offset and size wrap 32 bits",
       [](Bytes* b) {
         // 0xFFFFFFF0 + 0x20 is 0x1_0000_0010, which a 32-bit sum would wrap to 0x10 and wrongly
         // find inside the file.
         PutU32(b, EntryAt(1) + 16, 0xFFFFFFF0);
         PutU32(b, EntryAt(1) + 4, 0x20);
       },
       "frame 1 lies beyond"},
      {"file cut inside the frames", [](Bytes* b) { b->resize(b->size() - 10); },
       "frame 3 lies beyond"},
      {"frame larger than a read buffer",
       [](Bytes* b) {
         // The file grows by 70000 bytes so frame 0 still lies inside it; only the read buffer's
         // size can then refuse it.
         b->resize(b->size() + 70000);
         PutU32(b, EntryAt(0) + 4, 70000);
       },
       "larger than the read buffer"},
      {"frame rate 0", [](Bytes* b) { PutU32(b, 12, 0); }, "frame rate is 0"},
      {"width 0", [](Bytes* b) { PutU32(b, 20, 0); }, "frame size 0 x 16"},
      {"height 2000", [](Bytes* b) { PutU32(b, 24, 2000); }, "frame size 32 x 2000"},
  };
  // Each case starts from a fresh copy of the good file, so one damage never leaks into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = good;
    c.damage(&b);
    std::string why;
    EXPECT_EQ(OpenBytes(b, &why), nullptr);
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  // The undamaged file must open, so each refusal above is due to its damage alone.
  std::string why;
  EXPECT_NE(OpenBytes(good, &why), nullptr) << why;
}

// Zeroing the field at offset 16 must give a divisor of 1, while width, height and rate come back
// as SolidMovie wrote them.
TEST(MovieFile, SecondVersionSidesAreComplementedAndDivisorZeroIsOne) {
  Bytes b = SolidMovie(2, 16, 32, 24, 2);
  PutU32(&b, 16, 0);
  std::string why;
  auto r = OpenBytes(b, &why);
  ASSERT_NE(r, nullptr) << why;
  EXPECT_EQ(r->header().version, 2);
  EXPECT_EQ(r->header().width, 16u);
  EXPECT_EQ(r->header().height, 32u);
  EXPECT_EQ(r->header().divisor, 1u);
  EXPECT_EQ(r->header().rate, 24u);
}

// --- Reader -----------------------------------------------------------------

// The frame's bytes as the file holds them.
Bytes FrameBytes(const Bytes& movie, uint32_t n, uint32_t frame) {
  // The entry's offset is relative to the data start, which follows the whole index of n entries.
  const size_t at = EntryAt(n) + GetU32(movie, EntryAt(frame) + 16);
  return Bytes(movie.begin() + static_cast<ptrdiff_t>(at),
               movie.begin() + static_cast<ptrdiff_t>(at + GetU32(movie, EntryAt(frame) + 4)));
}

TEST(MovieReader, EveryFetchReturnsTheFrameAskedForInAnyOrder) {
  constexpr uint32_t kFrames = 40;
  const Bytes movie = SolidMovie(1, 48, 32, 10, kFrames);
  std::vector<uint32_t> forward(kFrames);
  for (uint32_t i = 0; i < kFrames; ++i) forward[i] = i;
  std::vector<uint32_t> shuffled = forward;
  // The fixed seed 7 makes the shuffled order the same on every run.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  struct Order {
    const char* what;
    std::vector<uint32_t> frames;
  };
  const Order orders[] = {
      {"forward", forward},
      {"every third, then back to the start", {0, 3, 6, 9, 12, 15, 0, 1, 2, 39, 38, 0}},
      {"a jump to the end and back", {0, 39, 0, 20, 19, 21}},
      {"shuffled", shuffled},
  };
  // Each order gets a fresh reader, so no frame buffered by an earlier order can hide a wrong
  // fetch.
  for (const Order& o : orders) {
    SCOPED_TRACE(o.what);
    std::string why;
    auto reader = OpenBytes(movie, &why);
    ASSERT_NE(reader, nullptr) << why;
    for (uint32_t f : o.frames) {
      MovieFrameData d;
      ASSERT_TRUE(reader->Fetch(f, &d, &why)) << f << ": " << why;
      EXPECT_EQ(Bytes(d.data, d.data + d.size), FrameBytes(movie, kFrames, f)) << f;
    }
    MovieFrameData d;
    // Frame 40 is one past the last and must be refused.
    EXPECT_FALSE(reader->Fetch(kFrames, &d, &why));
  }
}

// A frame dropped from both buffers is read again.
TEST(MovieReader, AFrameThatLeftBothBuffersIsReadAgain) {
  const Bytes movie = SolidMovie(1, 48, 32, 10, 20);
  std::string why;
  auto reader = OpenBytes(movie, &why);
  ASSERT_NE(reader, nullptr);
  MovieFrameData d;
  // Fetching all 20 frames in order moves the buffers well past frame 1.
  for (uint32_t f = 0; f < 20; ++f) ASSERT_TRUE(reader->Fetch(f, &d, &why));
  // The fill count before the backward fetch must grow, showing frame 1 came from a new read, and
  // its bytes must still match.
  const uint32_t fills = reader->FillCount();
  ASSERT_TRUE(reader->Fetch(1, &d, &why));
  EXPECT_GT(reader->FillCount(), fills);
  EXPECT_EQ(Bytes(d.data, d.data + d.size), FrameBytes(movie, 20, 1));
}

// Reads fail from the start of frame 6's data onward.
TEST(MovieReader, AReadFailureEndsTheFetchInsteadOfWaiting) {
  const Bytes movie = SolidMovie(1, 48, 32, 10, 30);
  std::string why;
  // The first two fills (frames 0-3) succeed; the file then fails.
  auto reader = OpenBytes(movie, &why, static_cast<int64_t>(EntryAt(30) +
                                                            GetU32(movie, EntryAt(6) + 16)));
  ASSERT_NE(reader, nullptr) << why;
  MovieFrameData d;
  // Frame 3 lies before the failing offset and fetches normally.
  EXPECT_TRUE(reader->Fetch(3, &d, &why));
  // Frame 25 lies past the failing offset, so Fetch must return false with a reason.
  EXPECT_FALSE(reader->Fetch(25, &d, &why));
  EXPECT_NE(why.find("cannot be read"), std::string::npos) << why;
}

// --- Drawing ----------------------------------------------------------------

// A frame whose every pixel differs from its neighbours.
std::vector<uint16_t> Pattern(int w, int h, size_t stride) {
  // Row padding past w is 0xFFFF, so a drawer that reads the padding shows a wrong pixel. The |1
  // keeps every frame pixel odd, so it never equals the black clear value 0.
  std::vector<uint16_t> p(stride * static_cast<size_t>(h), 0xFFFF);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      p[static_cast<size_t>(y) * stride + x] = static_cast<uint16_t>((x * 2477 + y * 7919) | 1);
    }
  }
  return p;
}

// The doubled pixel (u, v) of a w x h frame, by its block and neighbours.
uint16_t DoubledReference(const std::vector<uint16_t>& p, size_t stride, int w, int h, int u,
                          int v, bool smooth) {
  // Output pixel (u, v) comes from source block (u / 2, v / 2). The right and lower neighbours are
  // clamped to the last column and row, so on the frame's last column R equals P.
  const int x = u / 2, y = v / 2;
  auto at = [&](int px, int py) {
    return p[static_cast<size_t>(std::min(py, h - 1)) * stride + std::min(px, w - 1)];
  };
  const uint16_t P = at(x, y);
  if (!smooth) return P;
  const uint16_t R = at(x + 1, y), D = at(x, y + 1), E = at(x + 1, y + 1);
  // Even column and even row copy the source pixel. An odd column averages with the right
  // neighbour, an odd row with the one below, and both odd average all four. For u = 3, v = 0 the
  // result is MovieAverage of source (1, 0) and (2, 0).
  if (u % 2 == 0 && v % 2 == 0) return P;
  if (v % 2 == 0) return MovieAverage(P, R);
  if (u % 2 == 0) return MovieAverage(P, D);
  return MovieAverage4(P, R, D, E);
}

// First-version frames centred on black, doubled or copied, on both panel
// orientations, with and without interpolation; the panel is cleared first
// as the player does for a frame that does not cover it.
TEST(MovieDraw, LandscapeFramesAreCentredOnBlack) {
  struct Case {
    const char* what;
    int w, h;
    size_t stride;
    int left, top;  // where the frame's top-left lands
    bool doubled;
  };
  // A frame below 640 wide is doubled, one 640 wide copied, each centred.
  for (const Case& c : {Case{"200 x 120 doubled", 200, 120, 208, 120, 120, true},
                        Case{"640 x 400 copied", 640, 400, 648, 0, 40, false}}) {
    // For 200 x 120 doubled to 400 x 240, left = (640 - 400) / 2 = 120 and top = (480 - 240) / 2 =
    // 120. The 640 x 400 frame lands at left 0 and top (480 - 400) / 2 = 40. Strides above the
    // width add padding that must not be shown.
    const int w = c.w, h = c.h, left = c.left;
    const size_t stride = c.stride;
    const std::vector<uint16_t> pic = Pattern(w, h, stride);
    for (bool portrait : {false, true}) {
      for (bool smooth : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (portrait ? ", portrait panel" : ", landscape panel") +
                     (smooth ? ", interpolated" : ", plain"));
        Panel panel(portrait);
        ClearMoviePanel(panel.view);
        DrawLandscapeFrame(panel.view, MovieFrame{pic.data(), stride, w, h}, smooth);
        const int scale = c.doubled ? 2 : 1;
        // Every pixel of the 640 x 480 view is checked in the same coordinates on both
        // orientations; outside the frame it must be 0.
        for (int y = 0; y < 480; ++y) {
          for (int x = 0; x < 640; ++x) {
            const bool inside =
                x >= left && x < left + scale * w && y >= c.top && y < c.top + scale * h;
            uint16_t want = 0;
            if (inside && c.doubled) {
              want = DoubledReference(pic, stride, w, h, x - left, y - c.top, smooth);
            } else if (inside) {
              want = pic[static_cast<size_t>(y - c.top) * stride + (x - left)];
            }
            ASSERT_EQ(panel.At(x, y), want) << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(MovieDraw, PortraitFramesRunAlongThePanelRows) {
  struct Case {
    const char* what;
    int w, h;
    bool doubled;
  };
  for (const Case& c : {Case{"240 x 320 doubled", 240, 320, true},
                        Case{"480 x 640 copied", 480, 640, false}}) {
    for (bool portrait : {false, true}) {
      for (bool smooth : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (portrait ? ", portrait panel" : ", landscape panel") +
                     (smooth ? ", interpolated" : ", plain"));
        // These frames, doubled or copied, fill the whole 480 x 640 view, so the panel is not
        // cleared and every pixel is compared.
        const size_t stride = static_cast<size_t>(c.w);
        const std::vector<uint16_t> pic = Pattern(c.w, c.h, stride);
        Panel panel(portrait);
        DrawPortraitFrame(panel.view, MovieFrame{pic.data(), stride, c.w, c.h}, smooth);
        for (int row = 0; row < 640; ++row) {
          for (int col = 0; col < 480; ++col) {
            const uint16_t want =
                c.doubled ? DoubledReference(pic, stride, c.w, c.h, col, row, smooth)
                          : pic[static_cast<size_t>(row) * stride + col];
            ASSERT_EQ(panel.ViewAt(col, row), want) << col << "," << row;
          }
        }
      }
    }
  }
}

// Frames larger than the doubled screen are cut at the panel's edges, never
// written past them.
TEST(MovieDraw, OversizedFramesStayInsideThePanel) {
  // The landscape drawer doubles 600 x 400 to 1200 x 800, and 600 is wider than the portrait
  // view's 480 columns, so both drawers must clip.
  constexpr int w = 600, h = 400;
  const std::vector<uint16_t> pic = Pattern(w, h, w);
  for (bool portrait : {false, true}) {
    // Guard values around the panel catch a write outside it.
    std::vector<uint16_t> guarded(640 * 480 + 2 * 4096, 0xBEEF);
    Panel panel(portrait);
    FrameBufferInfo info;
    info.bitsPerPixel = 16;
    // The view's memory starts 4096 pixels into the guarded vector, and the strides describe a
    // tight 16-bit frame buffer of the chosen orientation.
    info.address = reinterpret_cast<uint8_t*>(guarded.data() + 4096);
    info.width = portrait ? 480 : 640;
    info.height = portrait ? 640 : 480;
    info.xStride = 2;
    info.yStride = info.width * 2;
    DisplayProperties view;
    ASSERT_TRUE(ReadDisplayProperties(info, &view));
    DrawLandscapeFrame(view, MovieFrame{pic.data(), w, w, h}, true);
    DrawPortraitFrame(view, MovieFrame{pic.data(), w, w, h}, false);
    // Only the 4096 guard pixels on each side are checked; the panel area itself may hold
    // anything.
    for (size_t i = 0; i < 4096; ++i) {
      ASSERT_EQ(guarded[i], 0xBEEF);
      ASSERT_EQ(guarded[guarded.size() - 1 - i], 0xBEEF);
    }
  }
}

// --- The player ---------------------------------------------------------------

struct Clock {
  // Simulated time in milliseconds, starting at 1000; tests set it to 1000 plus the time since the
  // start.
  uint32_t ms = 1000;
  std::function<uint32_t()> now() {
    return [this] { return ms; };
  }
  // Sleeping advances the simulated time instead of waiting, so a player that sleeps moves the
  // clock itself.
  std::function<void(uint32_t)> sleep() {
    return [this](uint32_t d) { ms += d; };
  }
};

class MoviePlay : public testing::Test {
 protected:
  // Writes a binary file into the temporary data folder under the given name.
  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(folder_.path() + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Builds a request on the fixture's folder, the given panel's view and the fixture's clock, then
  // starts the player.
  std::unique_ptr<MoviePlayer> Start(const std::string& name, Panel& panel, std::string* message) {
    MovieRequest r;
    r.dataFolder = folder_.path();
    r.name = name;
    r.panel = panel.view;
    r.now = clock_.now();
    r.sleep = clock_.sleep();
    return MoviePlayer::Start(r, message);
  }
  TempFolder folder_;
  Clock clock_;
};

// Without a sound track the frame is the time since the start times the rate;
// a late step shows only the latest frame and counts the ones between.
TEST_F(MoviePlay, ASilentMovieFollowsTheClockAndCountsSkippedFrames) {
  // 10 frames per second and 12 frames, so the movie lasts 1200 ms.
  Write("clip.jmv", SolidMovie(1, 320, 240, 10, 12));
  Panel panel(false);
  std::string message;
  // Asked for as "movies\\clip.avi", the player finds clip.jmv in the data folder.
  auto m = Start("movies\\clip.avi", panel, &message);
  ASSERT_NE(m, nullptr) << message;
  EXPECT_FALSE(m->hasSound());
  EXPECT_EQ(FrameOfPixel(panel.At(320, 240)), 0);
  struct Step {
    uint32_t at;  // ms after the start
    int64_t frame;
    uint64_t skipped;
  };
  // Frame = elapsed ms * 10 / 1000. At 650 ms the frame jumps from 1 to 6, skipping 2 to 5 (4
  // frames). At 710 ms it is 7 with no skip. At 1150 ms it is 11, skipping 8 to 10, for 7 in
  // total.
  for (const Step s : {Step{50, 0, 0}, Step{100, 1, 0}, Step{199, 1, 0}, Step{650, 6, 4},
                       Step{710, 7, 4}, Step{1150, 11, 7}}) {
    SCOPED_TRACE(s.at);
    clock_.ms = 1000 + s.at;
    ASSERT_TRUE(m->Step(&message)) << message;
    EXPECT_EQ(m->currentFrame(), s.frame);
    EXPECT_EQ(m->skippedFrames(), s.skipped);
    EXPECT_EQ(FrameOfPixel(panel.At(320, 240)), s.frame);
    // The 320 x 240 frame doubles to 640 x 480, so even the corner shows it.
    EXPECT_EQ(FrameOfPixel(panel.At(0, 0)), s.frame);  // doubled to the whole screen
  }
  // At 1200 ms the frame would be 12, past the last; Step ends the movie with an empty message,
  // the normal end.
  clock_.ms = 1000 + 1200;
  EXPECT_FALSE(m->Step(&message));
  EXPECT_TRUE(message.empty()) << message;
}

TEST_F(MoviePlay, AnEmptyMovieEndsOnceItsFrameMovesPastZero) {
  // A movie with no frames, requested without extension and found as none.jmv2.
  Write("none.jmv2", SolidMovie(2, 240, 320, 10, 0));
  Panel panel(true);
  std::string message;
  auto m = Start("none", panel, &message);
  ASSERT_NE(m, nullptr) << message;
  // 99 ms gives frame 0 at rate 10, so it is still playing; 100 ms gives frame 1, past the empty
  // end.
  clock_.ms += 99;
  EXPECT_TRUE(m->Step(&message));
  clock_.ms += 1;
  EXPECT_FALSE(m->Step(&message));
}

// The second version is preferred; a full-screen one on the standard
// portrait panel is decoded straight into it.
TEST_F(MoviePlay, FullScreenSecondVersionGoesStraightIntoThePanel) {
  // Both versions are present under one name.
  Write("op.jmv", SolidMovie(1, 320, 240, 10, 2));
  Write("op.jmv2", SolidMovie(2, 480, 640, 10, 2));
  for (bool portrait : {true, false}) {
    Panel panel(portrait);
    std::string message;
    auto m = Start("op", panel, &message);
    ASSERT_NE(m, nullptr) << message;
    EXPECT_EQ(m->header().version, 2);
    // direct() is true only on the portrait panel, whose 480 x 640 shape the frame matches
    // exactly.
    EXPECT_EQ(m->direct(), portrait);
    EXPECT_EQ(FrameOfPixel(panel.ViewAt(0, 0)), 0);
    EXPECT_EQ(FrameOfPixel(panel.ViewAt(479, 639)), 0);
    // 100 ms at rate 10 reaches frame 1, which must then appear mid-panel.
    clock_.ms += 100;
    ASSERT_TRUE(m->Step(&message));
    EXPECT_EQ(FrameOfPixel(panel.ViewAt(240, 320)), 1);
  }
}

TEST_F(MoviePlay, AMissingMovieDoesNotStartAndSaysNothing) {
  Panel panel(false);
  std::string message;
  // A missing movie is not an error: no player is returned and the message stays empty.
  EXPECT_EQ(Start("absent", panel, &message), nullptr);
  EXPECT_TRUE(message.empty());
}

// A damaged file does not start and one message names it; a frame that does
// not decode ends the movie when it is reached, with its message.
TEST_F(MoviePlay, FramesThatDoNotDecodeEndTheMovieWithAMessage) {
  const Bytes good = SolidMovie(1, 64, 48, 10, 6);
  const uint32_t n = 6;
  // Returns a copy whose given frame payload is altered in place by how; the payload sits at the
  // data start plus the entry's offset.
  auto spoil = [&](uint32_t frame, const std::function<void(uint8_t*)>& how) {
    Bytes b = good;
    how(b.data() + EntryAt(n) + GetU32(b, EntryAt(frame) + 16));
    return b;
  };
  Bytes wrongSize = good;
  {
    // Frame 3 replaced by a payload of another size at the file's end.
    const Bytes other = EncodeMovieFrame(Picture(32, 48, FrameColour(3)), 90);
    // The new payload's offset is the old file end relative to the data start, taken before the
    // append; its size replaces frame 3's.
    PutU32(&wrongSize, EntryAt(3) + 16, static_cast<uint32_t>(wrongSize.size() - EntryAt(n)));
    PutU32(&wrongSize, EntryAt(3) + 4, static_cast<uint32_t>(other.size()));
    wrongSize.insert(wrongSize.end(), other.begin(), other.end());
  }
  struct Case {
    const char* what;
    Bytes movie;
    bool starts;
    const char* reason;
  };
  const Case cases[] = {
      {"first frame without its magic", spoil(0, [](uint8_t* p) { p[0] = 'X'; }), false,
       "frame 0 does not decode"},
      {"frame 3 without its magic", spoil(3, [](uint8_t* p) { p[1] = 'X'; }), true,
       "frame 3 does not decode"},
      {"frame 3 of another size", wrongSize, true, "frame 3 does not decode to a 64 x 48"},
      {"offsets past the file", [&] {
         Bytes b = good;
         PutU32(&b, EntryAt(4) + 16, 1u << 30);
         return b;
       }(), false, "frame 4 lies beyond"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("bad.jmv", c.movie);
    Panel panel(false);
    std::string message;
    auto m = Start("bad", panel, &message);
    // A frame 0 that does not decode, or a bad index, stops Start itself. Frame 3 fails only when
    // reached, at 350 ms and rate 10.
    if (!c.starts) {
      EXPECT_EQ(m, nullptr);
    } else {
      ASSERT_NE(m, nullptr) << message;
      EXPECT_TRUE(message.empty());
      clock_.ms += 350;
      EXPECT_FALSE(m->Step(&message));
    }
    // The message names the file found, with its path and extension, even though the request said
    // only "bad".
    EXPECT_NE(message.find(folder_.path() + "bad.jmv"), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
}

}  // namespace
