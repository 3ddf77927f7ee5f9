/*
 * Runs the converter from the command line: parses the arguments into JobParams, checks the source
 * folder and the MP3 encoder, runs a CConvFileMake job while polling its progress every 100 ms,
 * and prints a summary. Numeric and flag options are tables of pointers to JobParams members, so
 * the parser writes straight into the named field. While the job runs, SIGINT and SIGTERM only set
 * a flag; the loop then asks the job to stop and waits for it. The exit code tells done, failed,
 * stopped and bad arguments apart.
 */
#include "converter/app/command_line.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "common/file_io.h"
#include "common/host_path.h"
#include "common/install_layout.h"
#include "converter/app/front_checks.h"
#include "converter/pipeline/audio_encoders.h"
#include "converter/pipeline/conv_file_make.h"
#include "converter/pipeline/game_rules.h"
#include "plugins/mp3enc/mpge_api.h"

namespace ferrule {

namespace {

// Text over six characters, anything after the number, or a value outside low..high fails and
// leaves *value unchanged; strtol still accepts a leading sign or leading spaces.
bool ParseInt(const std::string& text, int low, int high, int* value) {
  if (text.empty() || text.size() > 6) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < low || v > high) return false;
  *value = static_cast<int>(v);
  return true;
}

struct IntOption {
  const char* name;
  int low;
  int high;
  // The JobParams member the parsed value is stored into.
  int JobParams::*field;
};

// Options taking a number; the screen and quality choices are mapped to the
// job's scale and quality type afterwards.
const IntOption kIntOptions[] = {
    {"--bgm-bitrate", 0, 12, &JobParams::bgmBitRateIndex},
    {"--bgm-rate", 0, 1, &JobParams::bgmRateIndex},
    {"--voice-bitrate", 0, 12, &JobParams::voiceBitRateIndex},
    {"--voice-rate", 0, 1, &JobParams::voiceRateIndex},
    {"--screen", 0, 1, &JobParams::scalePercent},
    {"--quality", 0, 3, &JobParams::qualityType},
    {"--jobs", 1, 256, &JobParams::workers},
};

struct FlagOption {
  const char* name;
  int JobParams::*field;
  // The value stored when the flag appears; every flag here stores 0 to switch something off.
  int value;
};

const FlagOption kFlags[] = {
    {"--mono", &JobParams::bgmStereo, 0},
    {"--no-images", &JobParams::doImages, 0},
    {"--no-music", &JobParams::doMusic, 0},
    {"--no-voices", &JobParams::doVoices, 0},
};

// Names come from the data as Shift-JIS; the terminal is given UTF-8.
std::string ShowName(const std::string& sjis) {
  return SjisToUtf8(sjis);
}

// Set by Ctrl+C or a termination request: the job is stopped as between two
// items, so that what it finished is kept for the next run.
volatile sig_atomic_t g_stopSignal = 0;

// The handler only stores to the volatile sig_atomic_t; the polling loop reads it.
void OnStopSignal(int signal) {
  g_stopSignal = signal;
}

class StopSignals {
 public:
  // Clears the flag first so an earlier signal does not stop this run; SA_RESTART resumes system
  // calls the signal interrupts.
  StopSignals() {
    g_stopSignal = 0;
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &oldInt_);
    sigaction(SIGTERM, &action, &oldTerm_);
  }
  // Puts back the handlers that were there before, so a later Ctrl+C acts as it did.
  ~StopSignals() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
  }
  bool Raised() const { return g_stopSignal != 0; }

 private:
  struct sigaction oldInt_ = {};
  struct sigaction oldTerm_ = {};
};

class ProgressDisplay {
 public:
  // On a terminal one line is redrawn in place; otherwise a line is printed for each new item
  // name.
  ProgressDisplay(std::FILE* out) : out_(out), terminal_(isatty(fileno(out)) != 0) {}

  void Show(const JobProgress& p) {
    if (terminal_) {
      constexpr int kWidth = 30;
      // 45 of 120 processed fills 45 * 30 / 120 = 11 cells; min keeps the bar within its width if
      // processed passes total.
      const int filled = p.total > 0 ? std::min(kWidth, p.processed * kWidth / p.total) : 0;
      std::string bar(static_cast<size_t>(filled), '#');
      bar.append(static_cast<size_t>(kWidth - filled), '-');
      std::string name = ShowName(p.currentName);
      // A long name keeps its last 29 bytes after "...", so the line stays short.
      if (name.size() > 32) name = "..." + name.substr(name.size() - 29);
      const std::string times = DurationText(p.elapsedSeconds) + ", " +
                                (p.remainingSeconds < 0 ? std::string("estimating the time left")
                                                        : "about " + DurationText(p.remainingSeconds) +
                                                              " left");
      // \r goes back to the start of the line and ESC [K clears what the old line left before the
      // redraw.
      std::fprintf(out_, "\r\033[K[%s] %d / %d  %s  %s", bar.c_str(), p.processed, p.total,
                   times.c_str(), name.c_str());
      std::fflush(out_);
    } else if (p.currentName != lastName_ && !p.currentName.empty()) {
      std::fprintf(out_, "%d / %d %s\n", p.processed, p.total, ShowName(p.currentName).c_str());
    }
    lastName_ = p.currentName;
  }
  void End() {
    // Ends the redrawn line so later output starts on a line of its own.
    if (terminal_) std::fprintf(out_, "\n");
  }

 private:
  std::FILE* out_;
  bool terminal_;
  std::string lastName_;
};

void PrintSummary(const JobReport& r, std::FILE* out) {
  std::fprintf(out,
               "Converted: %d pictures, %d scripts and maps, %d music, %d sound effects, "
               "%d voices\n",
               r.pictures, r.scripts, r.music, r.effects, r.voices);
  // Skipped items are always listed, failures only when there are some.
  std::fprintf(out, "Skipped: %zu\n", r.skipped.size());
  for (const auto& item : r.skipped) {
    std::fprintf(out, "  %s: %s\n", ShowName(item.name).c_str(), item.reason.c_str());
  }
  if (!r.failures.empty()) {
    std::fprintf(out, "Failed: %zu\n", r.failures.size());
    for (const auto& item : r.failures) {
      std::fprintf(out, "  %s: %s\n", ShowName(item.name).c_str(), item.reason.c_str());
    }
  }
  std::fprintf(out, "Time: %.1f s\n", r.seconds);
}

}  // namespace

std::string DurationText(double seconds) {
  // Negative time shows as 0 and time rounds to whole seconds: 3725 s gives "1 h 02 min", 125 s
  // gives "2 min 05 s".
  const long s = std::lround(std::max(0.0, seconds));
  char text[48];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%ld h %02ld min", s / 3600, s / 60 % 60);
  } else if (s >= 60) {
    std::snprintf(text, sizeof text, "%ld min %02ld s", s / 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld s", s);
  }
  return text;
}

std::string ConvertUsage() {
  return "usage: ferrule convert --source DIR --output DIR [--encoder mp3|ogg]\n"
         "         [--bgm-bitrate 0-12] [--bgm-rate 0|1] [--mono] [--voice-bitrate 0-12]\n"
         "         [--voice-rate 0|1] [--screen 0|1] [--quality 0-3] [--no-images]\n"
         "         [--no-music] [--no-voices] [--jobs N]\n"
         "       ferrule            (the window)\n"
         "       ferrule --version | --help\n";
}

std::string ConvertHelp() {
  return "\n"
         "ferrule converts an installed PC game folder into the data folder velvin plays.\n"
         "\n"
         "  --source DIR        the installed game's folder\n"
         "  --output DIR        the player's home: the data folder is written as DIR/data\n"
         "                      (default when installed: ~/.local/share/velvin)\n"
         "  --encoder mp3|ogg   the sound format (default mp3)\n"
         "  --bgm-bitrate 0-12  music quality; MP3: 16 32 48 64 80 96 112 128 160 192 224\n"
         "                      256 320 kbit/s for 0-12, halved with --mono (default 3,\n"
         "                      64 kbit/s); OGG: 0-2 quality -0.1, 3-12 quality 0.0-0.9\n"
         "  --bgm-rate 0|1      music sample rate: 0 22.05 kHz (default), 1 44.1 kHz\n"
         "  --mono              music in mono instead of stereo\n"
         "  --voice-bitrate 0-12, --voice-rate 0|1\n"
         "                      the same for the voices, always mono (default 3: 32 kbit/s)\n"
         "  --screen 0|1        0 320 x 240 (this player cannot show it), 1 640 x 480\n"
         "                      (default)\n"
         "  --quality 0-3       picture quality: 0 high (100), 1 standard (90, default),\n"
         "                      2 low (80), 3 lowest (70)\n"
         "  --no-images, --no-music, --no-voices\n"
         "                      leave out the pictures and scripts, the music and effects,\n"
         "                      the voices\n"
         "  --jobs N            workers encoding at once (default: the number of cores)\n";
}

bool ParseConvertArguments(const std::vector<std::string>& args, JobParams* params,
                           std::string* error) {
  JobParams p;
  // The dialog's defaults: screen 1 (640 x 480), quality 1 (standard).
  p.scalePercent = 1;
  p.qualityType = 1;
  // hardware_concurrency gives 0 when the count is unknown; then one worker is used.
  const unsigned cores = std::thread::hardware_concurrency();
  p.workers = cores == 0 ? 1 : static_cast<int>(cores);
  bool haveSource = false, haveOutput = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool matched = false;
    // Flags take no value; each table entry is tested, and a match skips the value handling below.
    for (const FlagOption& f : kFlags) {
      if (a == f.name) {
        p.*f.field = f.value;
        matched = true;
      }
    }
    if (matched) continue;
    // Every other option needs a value, so an option in last place is an error.
    if (i + 1 >= args.size()) {
      *error = "unknown option or missing value: " + a;
      return false;
    }
    const std::string& v = args[i + 1];
    if (a == "--source") {
      p.sourceFolder = v;
      haveSource = true;
    } else if (a == "--output") {
      p.outputRoot = v;
      haveOutput = true;
    } else if (a == "--encoder") {
      if (v != "mp3" && v != "ogg") {
        *error = "--encoder takes mp3 or ogg, not '" + v + "'";
        return false;
      }
      // 1 selects OGG, 0 MP3.
      p.encoder = v == "ogg" ? 1 : 0;
    } else {
      for (const IntOption& o : kIntOptions) {
        if (a != o.name) continue;
        matched = true;
        // The value goes straight into the member the entry names; a failure reports the allowed
        // range.
        if (!ParseInt(v, o.low, o.high, &(p.*o.field))) {
          *error = std::string(o.name) + " takes a number from " + std::to_string(o.low) + " to " +
                   std::to_string(o.high) + ", not '" + v + "'";
          return false;
        }
      }
      if (!matched) {
        *error = "unknown option: " + a;
        return false;
      }
    }
    // Steps over the value just consumed.
    ++i;
  }
  // An empty --source counts as missing.
  if (!haveSource || p.sourceFolder.empty()) {
    *error = "--source is required";
    return false;
  }
  // Without --output, an installed layout falls back to the default home folder; otherwise
  // --output stays required.
  if (!haveOutput && IsInstalledLayout(ExecutableFolder())) {
    // Installed, the data goes where the installed player looks for it.
    p.outputRoot = DefaultHomeFolder();
    haveOutput = true;
    if (p.outputRoot.empty()) {
      *error = "--output is required: neither XDG_DATA_HOME nor HOME names a home folder";
      return false;
    }
  }
  if (!haveOutput || p.outputRoot.empty()) {
    *error = "--output is required";
    return false;
  }
  // Mapped only after every option is read, so option order does not matter.
  p.scalePercent = ScaleForScreen(p.scalePercent);
  p.qualityType = QualityTypeForIndex(p.qualityType);
  // Voices are always mono and image records uncompressed; no option changes these.
  p.voiceStereo = 0;
  p.compressImageRecords = 0;
  *params = p;
  return true;
}

int RunConvertCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  JobParams params;
  std::string error;
  // Bad arguments print the error and the usage and return the bad-arguments code.
  if (!ParseConvertArguments(args, &params, &error)) {
    std::fprintf(err, "ferrule: %s\n%s", error.c_str(), ConvertUsage().c_str());
    return kExitBadArguments;
  }
  // The second argument tells whether Mp3EncoderVersion reports a version; kNoFolder and kReady
  // both go on to the job.
  switch (CheckBeforeStart(params.sourceFolder, !Mp3EncoderVersion().empty())) {
    case StartCheck::kNoFolder:
    case StartCheck::kReady:
      break;
    // The window keeps the game's own words; a terminal says in English
    // what was looked for and where.
    case StartCheck::kMp3Missing:
      std::fprintf(err,
                   "ferrule: the MP3 encoder library %s was not found beside ferrule, in its "
                   "plug-in folder or on the library path\n",
                   MPGE_LIBRARY_NAME);
      return kExitFailed;
    case StartCheck::kWrongFolder:
      std::fprintf(err,
                   "ferrule: %s is not an installed game's folder: its program %s was not "
                   "found there\n",
                   FolderForDisplay(params.sourceFolder).c_str(), kGameProgramName);
      return kExitFailed;
  }
  // The name rules are read from the source folder before the job is built.
  CConvFileMake job(params, LoadNameRules(params.sourceFolder), DefaultConversionServices());
  try {
    // Start runs the conversion on its own thread; CCtrlFailed is reported as a failed thread
    // start.
    job.Start();
  } catch (const CCtrlFailed&) {
    std::fprintf(err, "ferrule: the conversion thread could not be started\n");
    return kExitFailed;
  }
  ProgressDisplay display(out);
  StopSignals signals;
  // Polls every 100 ms until the job is done, has ended, or a stop signal arrives.
  while (!job.Done() && !job.Ended() && !signals.Raised()) {
    display.Show(job.Progress());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // One last draw shows the final state before the line is ended.
  display.Show(job.Progress());
  display.End();
  // Stop is requested in every case, after a signal or not, before Wait.
  job.RequestStop();
  try {
    job.Wait();
  } catch (const CCtrlFailed&) {
    return kExitFailed;
  }
  // A job that is not done after Wait is reported as stopped.
  if (!job.Done()) {
    std::fprintf(err,
                 "ferrule: stopped; the music and effect files finished so far are kept, and "
                 "the same command goes on from them\n");
    return kExitStopped;
  }
  PrintSummary(job.Report(), out);
  // Any failed item makes the exit code report failure, even though the job ran to its end.
  return job.Report().failures.empty() ? kExitDone : kExitFailed;
}

}  // namespace ferrule
