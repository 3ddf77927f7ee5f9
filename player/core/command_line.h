// The player's command line:
//   velvin [--home DIR] [--fullscreen|--windowed] [--scale N] [--portrait]
//          [--headless] [--frames N] [--input FILE] [--screenshot FILE[@FRAME]]...
//          [--audio-out FILE.wav] [--scene NAME[:LABEL]]
#pragma once

#include <string>
#include <vector>

#include "player/platform/platform_options.h"

struct CommandLine {
  PlatformOptions platform;
  std::string inputScriptPath;
  std::string audioOutPath;  // headless: every sample played goes to this WAV file
  // A new game in this script (at this label) instead of the title.
  std::string sceneName;
  std::string sceneLabel;
  bool showHelp = false;
};

// Parses the arguments (without the program name). On an unknown option or a
// bad value returns false with a one-line message. programFolder is the
// default home (the folder of the running program).
bool ParseCommandLine(const std::vector<std::string>& args, const std::string& programFolder,
                      CommandLine* out, std::string* error);

// The usage text printed by --help and after a bad option.
const char* CommandLineUsage();

// The folder of the running program, with its trailing '/'.
std::string RunningProgramFolder(const char* argv0);
