// "ferrule convert": the conversion from a terminal or a script, with the
// dialog's defaults, checks and messages, a progress display and a closing
// summary.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "converter/pipeline/job_params.h"

namespace ferrule {

enum ExitCode { kExitDone = 0, kExitFailed = 1, kExitBadArguments = 2, kExitStopped = 130 };

// A time as the progress shows it: "45 s", "12 min 05 s", "1 h 02 min".
std::string DurationText(double seconds);

// Parses the arguments after "convert". On failure returns false with a
// message in *error.
bool ParseConvertArguments(const std::vector<std::string>& args, JobParams* params,
                           std::string* error);

std::string ConvertUsage();
// What --help prints after the usage: each option and what its values mean.
std::string ConvertHelp();

// Runs "ferrule convert ARGS"; output goes to out (progress, summary) and err
// (messages). Returns the exit code.
int RunConvertCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace ferrule
