/*
 * Checks ParseCommandLine, which fills a CommandLine from the arguments and the program's folder,
 * or returns false with a message in error.
 */
#include "player/core/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLine, ReadsEveryOption) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(ParseCommandLine(
      {"--home", "/opt/game", "--fullscreen", "--windowed", "--scale", "3", "--portrait",
       "--headless", "--frames", "120", "--input", "keys.txt", "--screenshot", "a.png@7",
       "--screenshot", "at@sign.png@0", "--screenshot", "end.png", "--audio-out", "out.wav",
       "--text-out", "-"},
      "/usr/bin", &line, &error))
      << error;
  const PlatformOptions& o = line.platform;
  // The home folder gains a trailing slash. Since --windowed follows --fullscreen, fullscreen ends
  // up off.
  EXPECT_EQ(o.home, "/opt/game/");
  EXPECT_FALSE(o.fullscreen);  // the last of the pair wins
  EXPECT_EQ(o.scale, 3);
  EXPECT_TRUE(o.portrait);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frameLimit, 120);
  EXPECT_EQ(line.inputScriptPath, "keys.txt");
  EXPECT_EQ(line.audioOutPath, "out.wav");
  EXPECT_EQ(line.textOutPath, "-");
  ASSERT_EQ(o.screenshots.size(), 3u);
  EXPECT_EQ(o.screenshots[0].path, "a.png");
  EXPECT_EQ(o.screenshots[0].frame, 7u);
  EXPECT_EQ(o.screenshots[1].path, "at@sign.png");
  EXPECT_EQ(o.screenshots[1].frame, 0u);
  EXPECT_EQ(o.screenshots[2].path, "end.png");
  EXPECT_EQ(o.screenshots[2].frame, kScreenshotAtEnd);
}

TEST(CommandLine, DefaultsToTheProgramsFolderAndAWindow) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({}, "/usr/games", &line, &error));
  // With no arguments, home is the program folder plus '/', scale stays 0 and frameLimit is -1.
  EXPECT_EQ(line.platform.home, "/usr/games/");
  EXPECT_FALSE(line.platform.headless);
  EXPECT_FALSE(line.platform.fullscreen);
  EXPECT_EQ(line.platform.scale, 0);
  EXPECT_EQ(line.platform.frameLimit, -1);
}

TEST(CommandLine, RejectsUnknownOptionsAndBadValues) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"data"}, "unknown option 'data'"},
      {{"--home"}, "--home needs a value"},
      {{"--scale", "0"}, "--scale wants a whole number from 1 to 16, not '0'"},
      {{"--scale", "2x"}, "--scale wants a whole number from 1 to 16, not '2x'"},
      {{"--frames", "-5"}, "--frames wants a whole number, not '-5'"},
      {{"--frames", "99999999999"}, "--frames wants a whole number, not '99999999999'"},
      {{"--screenshot", "a.png@x"}, "--screenshot wants FILE or FILE@FRAME, not 'a.png@x'"},
      {{"--screenshot", "@3"}, "--screenshot needs a file name"},
      {{"--audio-out"}, "--audio-out needs a value"},
      {{"--audio-out", "a.wav"}, "--audio-out records only with --headless"},
      {{"--text-out", ""}, "--text-out needs a file name, or - for standard output"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    CommandLine line;
    std::string error;
    // A bare word such as "data" is reported as an unknown option. A number too large, like
    // 99999999999, fails --frames as a negative one does. --audio-out is refused without
    // --headless, and an empty --text-out is refused, while "-" names standard output.
    EXPECT_FALSE(ParseCommandLine(c.args, "/", &line, &error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
