// Saves and system data that pass the file checks but hold what no game
// wrote, loaded by the whole player into the converted sample game: each is
// either refused before anything of the running game is released, with the
// load's own message, or gives a scene that plays on without a fault.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/game_run.h"
#include "player/core/engine.h"
#include "player/persist/save_file.h"
#include "player/persist/save_game.h"
#include "player/persist/system_data_file.h"
#include "player/script/script_state.h"

namespace {

using game_run::GameRun;
using game_run::Outcome;

// Each load run plays this many frames; a case that loads must then spend more than half of them,
// over 60, in script mode.
constexpr int64_t kFrames = 120;

// Every test in this file shares one GameRun, built on the first call; each user calls Reset
// before it plays.
GameRun& SharedRun() {
  static GameRun run;
  return run;
}

// The text is copied char by char into bytes, so the vector holds the file's content unchanged.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  const std::string text = game_run::ReadText(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The file is truncated, so these bytes replace it whole; a failed open or write is not checked
// here.
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A save the game wrote at the first choice of its first scene: a background,
// a figure with its overlay, weather, music and a speaker.
const std::vector<uint8_t>& ChoiceSave() {
  // The lambda runs once, on the first call, and the bytes are kept for the rest of the process,
  // so later calls replay nothing.
  static const std::vector<uint8_t> bytes = [] {
    GameRun& run = SharedRun();
    run.Reset();
    bool saved = false;
    // Plays up to 600 frames of advancing input from s01_start; the per-frame hook saves to slot 0
    // at the first frame that shows a choice and allows saving.
    run.Play(
        600, game_run::AdvancingInput(600),
        [](Engine&, ScriptPlayer& player) {
          std::string why;
          EXPECT_TRUE(player.StartScene("s01_start", "", &why)) << why;
        },
        [&saved](Engine& e, int64_t) {
          // saved stops any second save, so later frames leave the file as it was first written.
          if (!saved && e.saves->image().choice.count > 0 && e.saves->CanSave(e)) {
            saved = e.saves->SaveGame(e, 0);
          }
        });
    EXPECT_TRUE(saved);
    // The save is read back from slot 0's file on disk, so the bytes are what the save path wrote.
    return ReadBytes(run.saveFolder() / SaveFileName(0));
  }();
  return bytes;
}

struct LoadResult {
  bool loaded = false;
  int64_t scriptFrames = 0;  // frames played in script mode after the load
  std::string errors;        // standard error of the run
  // The test checks failed and messageBoxes, the same for refused and accepted loads.
  Outcome outcome;
};

// Loads the save from slot 0 at the start and plays on with the advancing
// input.
LoadResult LoadAndPlay(const std::vector<uint8_t>& save) {
  GameRun& run = SharedRun();
  run.Reset();
  // The save is written after Reset and loaded in the start hook, before any frame plays.
  WriteBytes(run.saveFolder() / SaveFileName(0), save);
  LoadResult r;
  // Standard error is captured across the whole play, so the refusal text the load prints can be
  // searched afterwards.
  testing::internal::CaptureStderr();
  r.outcome = run.Play(
      kFrames, game_run::AdvancingInput(kFrames),
      [&r](Engine& e, ScriptPlayer&) { r.loaded = e.saves->LoadGame(e, 0); },
      [&r](Engine&, int64_t frame) { r.scriptFrames = frame + 1; });
  r.errors = testing::internal::GetCapturedStderr();
  return r;
}

TEST(LyingSaves, AreRefusedWithTheLoadsMessageOrPlayOn) {
  const std::vector<uint8_t>& base = ChoiceSave();
  // DecodeSaveImage reads a whole image from the start of the buffer, so the save must be at least
  // that long.
  ASSERT_GE(base.size(), kSaveImageSize);
  struct Case {
    const char* what;
    std::function<void(SaveImage&)> lie;
    const char* refusal;  // nullptr: loads and plays on
  };
  // Each case changes one or a few fields; refusal is a piece of text expected in standard error.
  const Case cases[] = {
      {"as the game wrote it", [](SaveImage&) {}, nullptr},
      {"a background not in the pack",
       [](SaveImage& m) { std::strcpy(m.background, "bg\\bg99_nowhere"); },
       "its background \"bg\\bg99_nowhere\" is not in the graphics pack"},
      {"a figure not in the pack",
       [](SaveImage& m) { std::strcpy(m.figures[0].main, "chara\\zz_01"); },
       "its figure \"chara\\zz_01\" is not in the graphics pack"},
      {"a figure overlay not in the pack",
       [](SaveImage& m) { std::strcpy(m.figures[0].overlay, "chara\\zz_face01"); },
       "its figure overlay \"chara\\zz_face01\" is not in the graphics pack"},
      {"a background at the 32-bit limit", [](SaveImage& m) { m.backgroundX = INT32_MAX; },
       "its background lies at 2147483647, 0, beyond where a scene can place it"},
      {"a figure at the 32-bit limits",
       [](SaveImage& m) {
         m.figures[0].baseX = INT32_MIN;
         m.figures[0].centreY = INT32_MAX;
       },
       "its figure 0 lies at -2147483648, 0 around 0, 2147483647"},
      {"a zoom at the 32-bit limit", [](SaveImage& m) { m.figures[0].zoom = INT32_MAX; },
       "its figure 0 has a zoom of 2147483647"},
      {"a weather kind far out of range", [](SaveImage& m) { m.weatherKind = 1000000; }, nullptr},
      {"a weather strength far out of range",
       [](SaveImage& m) {
         m.weatherKind = 1;
         m.weatherStrength = INT32_MIN;
       },
       nullptr},
      {"a script position beyond its script", [](SaveImage& m) { m.position = 0x7FFFFFF0; },
       "its position 2147483632 lies beyond the end of the script \"s01_start\""},
      {"a script position inside an instruction", [](SaveImage& m) { m.position += 1; },
       "is not the start of an instruction of the script \"s01_start\""},
      {"a script that is not in the pack",
       [](SaveImage& m) { std::strcpy(m.script, "s99_nowhere"); },
       "the script \"AdvData\\mes\\s99_nowhere.mes\" cannot be read"},
      {"a choice of more options than a choice holds", [](SaveImage& m) { m.choice.count = 9; },
       "its choice has 9 options, and a choice has at most 4"},
      {"negative tracks",
       [](SaveImage& m) {
         // Negative track numbers, with the effect set to loop, must still load and play.
         m.musicTrack = -7;
         m.effect = -3;
         m.effectLoop = 1;
       },
       nullptr},
      {"a day phase of 30000", [](SaveImage& m) { m.dayPhase = 30000; }, nullptr},
      {"a message number at the 32-bit limit", [](SaveImage& m) { m.messageNumber = INT32_MAX; },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The image is decoded, altered and encoded back over a copy of the base, so every byte
    // outside the image stays as the game wrote it.
    SaveImage image;
    DecodeSaveImage(base.data(), &image);
    c.lie(image);
    std::vector<uint8_t> save = base;
    EncodeSaveImage(image, save.data());
    // The altered save must still pass the file checks, so any refusal comes from the load's
    // checks of what the save holds.
    ASSERT_TRUE(CheckSaveFile(save.data(), save.size(), nullptr, nullptr));
    const LoadResult r = LoadAndPlay(save);
    EXPECT_FALSE(r.outcome.failed);
    // No case may fault or raise a message box; a refusal shows only as text on standard error.
    EXPECT_TRUE(r.outcome.messageBoxes.empty()) << r.outcome.messageBoxes.front();
    if (c.refusal == nullptr) {
      EXPECT_TRUE(r.loaded) << r.errors;
      // More than half the frames in script mode shows that the scene went on after the load.
      EXPECT_GT(r.scriptFrames, kFrames / 2) << "the scene did not play on\n" << r.errors;
    } else {
      EXPECT_FALSE(r.loaded);
      EXPECT_NE(r.errors.find("The game was not loaded: "), std::string::npos) << r.errors;
      EXPECT_NE(r.errors.find(c.refusal), std::string::npos) << r.errors;
      EXPECT_NE(r.errors.find("The file is left as it is; load another save"), std::string::npos)
          << r.errors;
    }
  }
}

// The system data of a reader whose seen lists ran past their pool: the game
// starts with what fits, plays, and keeps the original beside the new file.
TEST(LyingSaves, TenThousandSeenNamesStartAndPlay) {
  // Default variables and records are encoded to give a valid file whose seen-picture list is then
  // replaced.
  auto vars = std::make_unique<ScriptVariables>();
  auto records = std::make_unique<SystemData>();
  std::vector<uint8_t> file = EncodeSystemData(*vars, *records);
  // The seen-picture list: 10,000 names where the pool holds 4096.
  std::vector<uint8_t> names;
  // Each name is "bg\seen" with its index and a closing zero byte, for example "bg\seen0" and 0.
  for (int i = 0; i < 10000; ++i) {
    const std::string name = "bg\\seen" + std::to_string(i);
    names.insert(names.end(), name.begin(), name.end());
    names.push_back(0);
  }
  // Writes v little-endian: 10000, which is 0x2710, becomes the bytes 16, 39, 0, 0.
  auto put = [&file](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  // The list starts with its count and then its length in bytes; the names go in right after those
  // eight bytes, so the file grows by the names' size.
  put(kSystemListsAt, 10000);
  put(kSystemListsAt + 4, static_cast<uint32_t>(names.size()));
  file.insert(file.begin() + kSystemListsAt + 8, names.begin(), names.end());

  GameRun& run = SharedRun();
  run.Reset();
  // The file is in the save folder before play starts, so the player reads it as it starts up.
  WriteBytes(run.saveFolder() / kSystemDataName, file);
  int64_t frames = 0;
  testing::internal::CaptureStderr();
  const Outcome outcome = run.Play(
      kFrames, game_run::AdvancingInput(kFrames),
      [](Engine&, ScriptPlayer& player) {
        std::string why;
        EXPECT_TRUE(player.StartScene("s01_start", "", &why)) << why;
      },
      [&frames](Engine&, int64_t frame) { frames = frame + 1; });
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(outcome.failed);
  EXPECT_TRUE(outcome.messageBoxes.empty());
  EXPECT_GT(frames, kFrames / 2);
  // The overflow is reported on standard error, not as a fault or a message box.
  EXPECT_NE(errors.find("more names than the pool holds"), std::string::npos) << errors;
  // The file as it was found is kept byte for byte under the damaged name.
  EXPECT_EQ(ReadBytes(run.saveFolder() / kSystemDataDamagedName), file);
  const std::vector<uint8_t> written = ReadBytes(run.saveFolder() / kSystemDataName);
  // The rewritten file decodes without being marked damaged and holds exactly a full pool of
  // names, so the names that fit were kept.
  EXPECT_FALSE(DecodeSystemData(written.data(), written.size(), *vars, *records).damaged);
  EXPECT_EQ(records->NamesUsed(), kNamePoolSize);
}

}  // namespace
