// The player's command line:
//   velvin [--home DIR] [--fullscreen|--windowed] [--scale N] [--portrait]
//          [--headless] [--frames N] [--input FILE] [--screenshot FILE[@FRAME]]...
//          [--audio-out FILE.wav] [--scene NAME[:LABEL]] [--text-out FILE|-]
#pragma once

#include <string>
#include <vector>

#include "player/platform/platform_options.h"

struct CommandLine {
  PlatformOptions platform;
  std::string inputScriptPath;
  std::string audioOutPath;  // headless: every sample played goes to this WAV file
  // Each page's text as a line, as it starts ("-": standard output).
  std::string textOutPath;
  // A new game in this script (at this label) instead of the title.
  std::string sceneName;
  std::string sceneLabel;
  bool showHelp = false;
  bool showVersion = false;
};

// Parses the arguments (without the program name). On an unknown option or a
// bad value returns false with a one-line message. defaultHome is the home
// when --home is not given (DefaultPlayerHome); empty when there is none, and
// then --home must be given.
bool ParseCommandLine(const std::vector<std::string>& args, const std::string& defaultHome,
                      CommandLine* out, std::string* error);

// The usage lines printed after a bad option.
const char* CommandLineUsage();
// The text --help prints: the usage and what each option and value means.
const char* CommandLineHelp();

// The folder of the running program, with its trailing '/'.
std::string RunningProgramFolder(const char* argv0);

// The home when --home is not given: the per-user data folder when the
// program runs installed, else the folder of the running program. Empty when
// an installed program finds no per-user folder.
std::string DefaultPlayerHome(const char* argv0);
