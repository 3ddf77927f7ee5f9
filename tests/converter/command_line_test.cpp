/*
 * Tests the convert command's parsing into JobParams, the checks made before a conversion starts,
 * and whole runs against a small built game. Option cases are tables pairing extra arguments with
 * a pointer to the JobParams field they must set, so one loop checks them all. RunConvertCommand
 * writes to caller-given FILE streams. RunCaptured points them at temporary files and reads them
 * back so the summary and error text can be matched.
 */
#include "converter/app/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/pack_reader.h"
#include "converter/app/front_checks.h"
#include "source_fixture.h"

namespace ferrule {
namespace {

using Args = std::vector<std::string>;

TEST(ConvertArguments, DefaultsMatchTheWindow) {
  JobParams p;
  std::string error;
  ASSERT_TRUE(ParseConvertArguments({"--source", "s", "--output", "o"}, &p, &error)) << error;
  EXPECT_EQ(p.sourceFolder, "s");
  EXPECT_EQ(p.outputRoot, "o");
  EXPECT_EQ(p.bgmBitRateIndex, 3);
  EXPECT_EQ(p.bgmRateIndex, 0);
  EXPECT_EQ(p.bgmStereo, 1);
  EXPECT_EQ(p.voiceBitRateIndex, 3);
  EXPECT_EQ(p.voiceRateIndex, 0);
  EXPECT_EQ(p.voiceStereo, 0);
  EXPECT_EQ(p.scalePercent, 80);
  EXPECT_EQ(p.qualityType, 2);
  EXPECT_EQ(p.encoder, 0);
  // The sum is 3 only when all three switches are on.
  EXPECT_EQ(p.doImages + p.doMusic + p.doVoices, 3);
  EXPECT_EQ(p.compressImageRecords, 0);
  EXPECT_GE(p.workers, 1);
}

TEST(ConvertArguments, OptionsMapToJobFields) {
  const Args base = {"--source", "s", "--output", "o"};
  // --screen maps 0 to 40 and 1 to 80 percent, --quality n gives qualityType n+1, and --mono
  // clears only bgmStereo.
  const struct {
    Args extra;
    // A pointer to member; p.*c.field reads whichever int field the case names.
    int JobParams::*field;
    int value;
  } cases[] = {
      {{"--screen", "0"}, &JobParams::scalePercent, 40},
      {{"--screen", "1"}, &JobParams::scalePercent, 80},
      {{"--quality", "0"}, &JobParams::qualityType, 1},
      {{"--quality", "3"}, &JobParams::qualityType, 4},
      {{"--encoder", "ogg"}, &JobParams::encoder, 1},
      {{"--encoder", "mp3"}, &JobParams::encoder, 0},
      {{"--bgm-bitrate", "12"}, &JobParams::bgmBitRateIndex, 12},
      {{"--bgm-rate", "1"}, &JobParams::bgmRateIndex, 1},
      {{"--voice-bitrate", "0"}, &JobParams::voiceBitRateIndex, 0},
      {{"--voice-rate", "1"}, &JobParams::voiceRateIndex, 1},
      {{"--mono"}, &JobParams::bgmStereo, 0},
      {{"--no-images"}, &JobParams::doImages, 0},
      {{"--no-music"}, &JobParams::doMusic, 0},
      {{"--no-voices"}, &JobParams::doVoices, 0},
      {{"--jobs", "3"}, &JobParams::workers, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra[0]);
    Args args = base;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    JobParams p;
    std::string error;
    ASSERT_TRUE(ParseConvertArguments(args, &p, &error)) << error;
    EXPECT_EQ(p.*c.field, c.value);
  }
}

TEST(ConvertArguments, BadArgumentsAreNamed) {
  const struct {
    Args args;
    const char* message;
  } cases[] = {
      {{"--output", "o"}, "--source is required"},
      {{"--source", "s"}, "--output is required"},
      {{"--source", "s", "--output", "o", "--quality", "4"},
       "--quality takes a number from 0 to 3"},
      {{"--source", "s", "--output", "o", "--bgm-bitrate", "x"}, "--bgm-bitrate takes"},
      {{"--source", "s", "--output", "o", "--bgm-rate", "2"}, "--bgm-rate takes"},
      {{"--source", "s", "--output", "o", "--jobs", "0"}, "--jobs takes"},
      {{"--source", "s", "--output", "o", "--encoder", "wav"}, "--encoder takes mp3 or ogg"},
      {{"--source", "s", "--output", "o", "--speed", "1"}, "unknown option: --speed"},
      {{"--source", "s", "--output"}, "missing value: --output"},
  };
  for (const auto& c : cases) {
    JobParams p;
    std::string error;
    // The error need only contain the expected text, so a prefix such as "--bgm-bitrate takes" is
    // enough.
    EXPECT_FALSE(ParseConvertArguments(c.args, &p, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(FrontChecks, InOrderWithTheWindowsMessages) {
  testing::TempFolder game, empty;
  game.Write("QUARTO.EXE", std::string("x"));
  // The bool says whether the MP3 library is found. Without it, a named folder gives kMp3Missing
  // before its contents are looked at, whatever the encoder. An empty path is caught before
  // either.
  const struct {
    std::string folder;
    bool mp3;
    StartCheck result;
  } cases[] = {
      {"", false, StartCheck::kNoFolder},
      {empty.path(), false, StartCheck::kMp3Missing},  // checked whichever encoder
      {empty.path(), true, StartCheck::kWrongFolder},
      {game.path(), true, StartCheck::kReady},
      {game.path() + "/", true, StartCheck::kReady},  // no second separator
  };
  for (const auto& c : cases) EXPECT_EQ(CheckBeforeStart(c.folder, c.mp3), c.result) << c.folder;
  // A '/' is added only when the folder lacks one. The display form drops a trailing '/' unless
  // the folder is the root.
  EXPECT_EQ(JoinFolderAndName("/g/", "QUARTO.EXE"), "/g/QUARTO.EXE");
  EXPECT_EQ(JoinFolderAndName("/g", "QUARTO.EXE"), "/g/QUARTO.EXE");
  EXPECT_EQ(FolderForDisplay("/g/"), "/g");
  EXPECT_EQ(FolderForDisplay("/"), "/");
}

// Runs the command with its output captured.
int RunCaptured(const Args& args, std::string* out, std::string* err) {
  // tmpfile streams vanish on fclose. Each is rewound after the run and read back whole.
  std::FILE* o = std::tmpfile();
  std::FILE* e = std::tmpfile();
  const int code = RunConvertCommand(args, o, e);
  for (auto [file, text] : {std::pair{o, out}, std::pair{e, err}}) {
    std::rewind(file);
    char buf[4096];
    size_t n;
    text->clear();
    while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) text->append(buf, n);
    std::fclose(file);
  }
  return code;
}

TEST(ConvertCommand, ExitCodesAndSummary) {
  testing::TempFolder game, output, notGame;
  testing::BuildSmallGame(game);
  std::string out, err;
  // A folder that is not a game is named, with what was not found in it.
  EXPECT_EQ(RunCaptured({"--source", notGame.path(), "--output", output.path()}, &out, &err), 1);
  EXPECT_NE(err.find(notGame.path() + " is not an installed game's folder: its program "
                                      "QUARTO.EXE was not found there"),
            std::string::npos)
      << err;
  EXPECT_EQ(RunCaptured({"--source"}, &out, &err), 2);
  EXPECT_NE(err.find("usage:"), std::string::npos);

  ASSERT_EQ(RunCaptured({"--source", game.path(), "--output", output.path(), "--no-images",
                         "--encoder", "ogg"},
                        &out, &err),
            0)
      << out << err;
  // The small game has one sound of each kind. A music file that fails is listed by its .pcm name,
  // while hin0002.wav stays out of the list.
  EXPECT_NE(out.find("1 music, 1 sound effects, 1 voices"), std::string::npos) << out;
  EXPECT_NE(out.find("AdvData\\MUSIC\\001.pcm: not converted"), std::string::npos) << out;
  EXPECT_EQ(out.find("hin0002.wav"), std::string::npos) << out;  // not ".pcm": not listed
  EXPECT_NE(out.find("Time:"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(output.path() + "/data/bgm/000.ogg"));

  // An output root that is a file: nothing can be written, the summary says
  // so and the exit code is 1.
  const std::string blocked = output.path() + "/blocked";
  // blocked is a regular file, so no folder can be made under it.
  output.Write("blocked", std::string("a file"));
  EXPECT_EQ(
      RunCaptured({"--source", game.path(), "--output", blocked, "--no-images", "--no-voices"},
                  &out, &err),
      1);
  EXPECT_NE(out.find("Failed:"), std::string::npos) << out;
  EXPECT_NE(out.find("folder could not be created"), std::string::npos) << out;
  // This pack is the one the earlier ogg run wrote, since the blocked run writes nowhere under
  // output.
  PackReader voices;
  ASSERT_TRUE(voices.Open(output.path() + "/data/voice.mlz")) << voices.error();
  // Three entries at the index's own places: only the second holds a voice;
  // the empty ones sit at the running total of the data before them.
  ASSERT_EQ(voices.entries().size(), 3u);
  const PackEntry& spoken = voices.entries()[1];
  EXPECT_STREQ(spoken.name, "VOICE\\hin0001.ogg");
  EXPECT_GT(spoken.storedSize, 100u);
  for (size_t i : {0u, 2u}) {
    const PackEntry& e = voices.entries()[i];
    EXPECT_STREQ(e.name, "") << i;
    EXPECT_EQ(e.storedSize + e.unpackedSize + e.method, 0u) << i;
    // Entry 1 also starts at 0, after the empty entry 0, so entry 2 sits at spoken.storedSize.
    EXPECT_EQ(e.offset, i == 0 ? 0u : spoken.storedSize) << i;
  }
  // Find returns a pointer into entries(), so the addresses match.
  EXPECT_EQ(voices.Find("VOICE\\hin0001.ogg"), &spoken);
}

}  // namespace
}  // namespace ferrule
