/*
 * Turns the player's arguments into a CommandLine and picks the home folder used when --home is
 * absent. ParseCommandLine walks the arguments once, left to right, taking an option's value from
 * the next argument. It checks the rules that join two options only after that walk. Numbers pass
 * through ParseCount and folders through WithTrailingSlash, while RunningProgramFolder and
 * DefaultPlayerHome supply the defaultHome that ParseCommandLine receives.
 */
#include "player/core/command_line.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "common/file_io.h"
#include "common/install_layout.h"

namespace {

// Accepts only plain decimal digits, so signs, spaces and a leading '+' fail. At most 10 digits
// keeps strtoll well inside int64_t before the range test: "017" gives 17, while "17" for --scale
// (1..16) fails.
bool ParseCount(const std::string& text, int64_t low, int64_t high, int64_t* value) {
  if (text.empty() || text.size() > 10) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  const int64_t v = std::strtoll(text.c_str(), nullptr, 10);
  if (v < low || v > high) return false;
  *value = v;
  return true;
}

// Empty stands for the current folder, "./"; "saves" and "saves/" both give "saves/".
std::string WithTrailingSlash(std::string folder) {
  if (folder.empty()) return "./";
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

const char* CommandLineUsage() {
  return "usage: velvin [--home DIR] [--fullscreen|--windowed] [--scale N] [--portrait]\n"
         "              [--headless] [--frames N] [--input FILE] [--screenshot FILE[@FRAME]]...\n"
         "              [--audio-out FILE.wav] [--scene NAME[:LABEL]] [--text-out FILE]\n"
         "              [--version]\n";
}

const char* CommandLineHelp() {
  return "\n"
         "velvin plays a converted game (see ferrule) in a window, or headless for tests.\n"
         "\n"
         "  --home DIR        folder of velvin.cfg, the saves' default data folder DIR/data/\n"
         "                    and screenshots (default: ~/.local/share/velvin when\n"
         "                    installed, else the program's own folder)\n"
         "  --fullscreen      full screen, the picture kept at 4:3\n"
         "  --windowed        in a window (the default)\n"
         "  --scale N         window scale, a whole number 1-16 (default: the largest\n"
         "                    that fits the desktop)\n"
         "  --portrait        show the handheld's upright 480 x 640 panel\n"
         "  --headless        no window or sound device: a clock of 16 ms a frame\n"
         "  --frames N        end after N frames\n"
         "  --input FILE      play an input script (see the README)\n"
         "  --screenshot FILE[@FRAME]\n"
         "                    write a PNG of the screen at the end, or at frame FRAME\n"
         "  --audio-out FILE.wav\n"
         "                    headless: record the sound played\n"
         "  --scene NAME[:LABEL]\n"
         "                    start a new game in scene NAME (at LABEL) instead of the title\n"
         "  --text-out FILE   add each page's text to FILE as one line when the page starts,\n"
         "                    \"【speaker】text\" (ruby and line breaks left out), and each\n"
         "                    choice as \"> 1. option | 2. option\"; - is standard output,\n"
         "                    and a named pipe works (every line is flushed)\n"
         "  --version         print the version and end\n"
         "  --help            print this text and end\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, const std::string& defaultHome,
                      CommandLine* out, std::string* error) {
  *out = CommandLine{};
  // The default is set before the walk, so a --home anywhere in the arguments replaces it.
  if (!defaultHome.empty()) out->platform.home = WithTrailingSlash(defaultHome);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value and moves i past it, so the walk resumes after the
    // pair; the value is taken as it stands, even one beginning with "--".
    auto value = [&](std::string* v) {
      if (i + 1 >= args.size()) {
        *error = a + " needs a value";
        return false;
      }
      *v = args[++i];
      return true;
    };
    std::string v;
    int64_t n = 0;
    if (a == "--help" || a == "-h") {
      out->showHelp = true;
    } else if (a == "--version") {
      out->showVersion = true;
    } else if (a == "--home") {
      if (!value(&v)) return false;
      if (v.empty()) {
        *error = "--home needs a folder";
        return false;
      }
      out->platform.home = WithTrailingSlash(v);
    } else if (a == "--fullscreen") {
      out->platform.fullscreen = true;
    } else if (a == "--windowed") {
      out->platform.fullscreen = false;
    } else if (a == "--scale") {
      if (!value(&v)) return false;
      if (!ParseCount(v, 1, 16, &n)) {
        *error = "--scale wants a whole number from 1 to 16, not '" + v + "'";
        return false;
      }
      out->platform.scale = static_cast<int32_t>(n);
    } else if (a == "--portrait") {
      out->platform.portrait = true;
    } else if (a == "--headless") {
      out->platform.headless = true;
    } else if (a == "--frames") {
      if (!value(&v)) return false;
      if (!ParseCount(v, 0, INT32_MAX, &n)) {
        *error = "--frames wants a whole number, not '" + v + "'";
        return false;
      }
      out->platform.frameLimit = n;
    } else if (a == "--input") {
      if (!value(&v)) return false;
      out->inputScriptPath = v;
    } else if (a == "--scene") {
      if (!value(&v)) return false;
      // Splits at the first ':' only: "intro:start" gives scene "intro" and label "start", "a:b:c"
      // gives label "b:c", and "a:" or ":b" is refused.
      const size_t colon = v.find(':');
      out->sceneName = v.substr(0, colon);
      out->sceneLabel = colon == std::string::npos ? std::string() : v.substr(colon + 1);
      if (out->sceneName.empty() || (colon != std::string::npos && out->sceneLabel.empty())) {
        *error = "--scene wants NAME or NAME:LABEL, not '" + v + "'";
        return false;
      }
    } else if (a == "--text-out") {
      if (!value(&v)) return false;
      if (v.empty()) {
        *error = "--text-out needs a file name, or - for standard output";
        return false;
      }
      out->textOutPath = v;
    } else if (a == "--audio-out") {
      if (!value(&v)) return false;
      out->audioOutPath = v;
    } else if (a == "--screenshot") {
      if (!value(&v)) return false;
      ScreenshotRequest shot;
      shot.path = v;
      const size_t at = v.rfind('@');
      if (at != std::string::npos) {
        if (!ParseCount(v.substr(at + 1), 0, INT32_MAX, &n)) {
          *error = "--screenshot wants FILE or FILE@FRAME, not '" + v + "'";
          return false;
        }
        shot.path = v.substr(0, at);
        shot.frame = static_cast<uint32_t>(n);
      }
      if (shot.path.empty()) {
        *error = "--screenshot needs a file name";
        return false;
      }
      // Each --screenshot adds its own request; repeats are kept, not merged.
      out->platform.screenshots.push_back(shot);
    } else {
      *error = "unknown option '" + a + "'";
      return false;
    }
  }
  // Checked after the walk, so the position of --home among the options does not matter; --help
  // and --version need no home.
  if (out->platform.home.empty() && !out->showHelp && !out->showVersion) {
    *error = "no folder for the settings and saves: neither XDG_DATA_HOME nor HOME names one; "
             "give one with --home DIR";
    return false;
  }
  // Also checked after the walk, so --audio-out may come before --headless.
  if (!out->audioOutPath.empty() && !out->platform.headless) {
    *error = "--audio-out records only with --headless";
    return false;
  }
  return true;
}

// Prefers what ExecutableFolder reports. Failing that, it uses the parent of argv0 made absolute
// against the current folder: "bin/player" run from "/opt" gives "/opt/bin/". A null argv0 or a
// failed lookup gives "./".
std::string RunningProgramFolder(const char* argv0) {
  std::string folder = ExecutableFolder();
  if (!folder.empty()) return folder;
  std::error_code ec;
  if (argv0 == nullptr) return "./";
  const std::filesystem::path self = std::filesystem::absolute(argv0, ec);
  if (ec) return "./";
  return WithTrailingSlash(self.parent_path().string());
}

std::string DefaultPlayerHome(const char* argv0) {
  // An installed layout uses the per-user folder, which may be empty and is then refused by
  // ParseCommandLine; any other layout keeps everything beside the program.
  if (IsInstalledLayout(ExecutableFolder())) return DefaultHomeFolder();
  return RunningProgramFolder(argv0);
}
