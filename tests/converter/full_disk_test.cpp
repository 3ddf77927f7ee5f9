// A conversion whose output folder fills up: whichever output meets the full
// disk, the job stops there, its report names that file, and nothing is left
// half written, least of all a pack that looks complete.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "converter/pipeline/conv_file_make.h"
#include "converter/pipeline/conversion_services.h"
#include "source_fixture.h"

namespace ferrule {
namespace {

namespace fs = std::filesystem;

// No file of the process may grow past the limit while this lives, as on a
// disk that is full; a write beyond it fails instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldSignal_);
  }

 private:
  rlimit old_{};
  sighandler_t oldSignal_ = SIG_DFL;
};

JobReport Convert(const std::string& source, const std::string& output) {
  JobParams p;
  p.sourceFolder = source;
  p.outputRoot = output;
  p.encoder = 1;  // OGG: no MP3 library needed
  CConvFileMake job(p, NameRules{{"hin"}, {}}, DefaultConversionServices());
  job.Start();
  job.Wait();
  EXPECT_TRUE(job.Done());
  return job.Report();
}

// Every regular file under the folder, relative to it.
std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), folder).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(FullDisk, StopsTheConversionNamingTheFileAndLeavesNothingHalfWritten) {
  testing::TempFolder source;
  testing::BuildSmallGame(source);
  // The outputs in the order the job writes them, with their sizes when
  // there is room.
  struct Output {
    const char* file;        // under the output folder
    const char* reportName;  // as the report names it
    uintmax_t size = 0;
  };
  std::vector<Output> outputs = {{"data/grpack_v.mlz", "data\\grpack_v.mlz"},
                                 {"data/bgm/000.ogg", "data\\bgm\\000.ogg"},
                                 {"data/se/000.ogg", "data\\se\\000.ogg"},
                                 {"data/voice.mlz", "data\\voice.mlz"}};
  std::map<std::string, uintmax_t> roomySizes;
  {
    testing::TempFolder roomy;
    const JobReport report = Convert(source.path(), roomy.path());
    ASSERT_TRUE(report.failures.empty());
    for (const std::string& file : FilesUnder(roomy.path())) {
      roomySizes[file] = fs::file_size(fs::path(roomy.path()) / file);
    }
    for (Output& o : outputs) {
      o.size = fs::file_size(fs::path(roomy.path()) / o.file);
      ASSERT_GT(o.size, 0u) << o.file;
    }
  }
  // A disk that fills up just before each output is whole: the first output
  // that does not fit is the one named.
  for (const Output& target : outputs) {
    SCOPED_TRACE(target.file);
    const uintmax_t limit = target.size - 1;
    size_t failing = 0;
    while (outputs[failing].size <= limit) ++failing;
    testing::TempFolder output;
    JobReport report;
    {
      FileSizeLimit full(limit);
      report = Convert(source.path(), output.path());
    }
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].name, outputs[failing].reportName);
    EXPECT_NE(report.failures[0].reason.find("(File too large), so the conversion stopped here"),
              std::string::npos)
        << report.failures[0].reason;
    // What was written before is whole; the file that did not fit and all
    // after it are absent, and no temporary file is left.
    for (size_t i = 0; i < outputs.size(); ++i) {
      EXPECT_EQ(fs::exists(fs::path(output.path()) / outputs[i].file), i < failing)
          << outputs[i].file;
    }
    // Beside them stays the record of the music and effects finished, from
    // which the next run goes on once there is room.
    for (const std::string& file : FilesUnder(output.path())) {
      if (file == "data/finished_sounds.rec") continue;
      EXPECT_EQ(fs::file_size(fs::path(output.path()) / file), roomySizes[file]) << file;
    }
    EXPECT_TRUE(fs::exists(fs::path(output.path()) / "data/finished_sounds.rec"));
  }
}

}  // namespace
}  // namespace ferrule
