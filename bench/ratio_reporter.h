// The console reporter of the benchmark programs that compare against a
// reference measured in the same run: every run is printed as usual, then
// one line per named pair with the ratio of the measured one to its
// reference.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct RatioLine {
  const char* what;
  const char* measured;   // the start of the benchmark's name
  const char* reference;  // the start of its reference's name
  double target = 0;      // the least ratio that will do for rates, the most for
                          // times (0: none)
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  enum Basis {
    // Seconds an iteration, lower is cheaper: processor time, as the machine
    // is shared and each run is one thread; real time for a run timed by
    // hand (the real-time references).
    kTime,
    // The bytes_per_second counter, higher is faster.
    kRate,
  };

  RatioReporter(Basis basis, std::vector<RatioLine> lines)
      : basis_(basis), lines_(std::move(lines)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      const std::string name = r.benchmark_name();
      if (basis_ == kTime) {
        const bool manual = name.find("manual_time") != std::string::npos;
        values_[name] = (manual ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime()) * Seconds(r);
      } else if (auto it = r.counters.find("bytes_per_second"); it != r.counters.end()) {
        values_[name] = it->second;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const RatioLine& line : lines_) {
      const double a = Find(line.measured), b = Find(line.reference);
      if (a <= 0 || b <= 0) continue;
      const double ratio = a / b;
      std::printf("%-44s %.4f", line.what, ratio);
      if (line.target > 0) {
        const bool time = basis_ == kTime;
        const bool met = time ? ratio <= line.target : ratio >= line.target;
        std::printf(" (target %.2f or %s: %s)", line.target, time ? "less" : "more",
                    met ? "met" : "NOT met");
      }
      std::printf("\n");
    }
  }

 private:
  static double Seconds(const Run& r) {
    switch (r.time_unit) {
      case benchmark::kNanosecond:
        return 1e-9;
      case benchmark::kMicrosecond:
        return 1e-6;
      case benchmark::kMillisecond:
        return 1e-3;
      default:
        return 1.0;
    }
  }
  // The run of that name, or else the first whose name starts with it (a
  // name carries suffixes such as "/manual_time").
  double Find(const std::string& prefix) const {
    if (auto it = values_.find(prefix); it != values_.end()) return it->second;
    for (const auto& [name, value] : values_) {
      if (name.rfind(prefix, 0) == 0) return value;
    }
    return 0;
  }

  Basis basis_;
  std::vector<RatioLine> lines_;
  std::map<std::string, double> values_;
};

// The main of such a program.
inline int RunBenchmarksWithRatios(int argc, char** argv, RatioReporter::Basis basis,
                                   std::vector<RatioLine> lines) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(basis, std::move(lines));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
