// The reporter of the benchmark programs that compare against a reference
// measured in the same run: every run is reported as usual, then each named
// pair's ratio of the measured one to its reference.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct RatioLine {
  const char* what;
  const char* measured;   // the start of the benchmark's name
  const char* reference;  // the start of its reference's name
  double target = 0;      // the least ratio that will do for rates, the most for
                          // times (0: none)
  bool rounds = false;    // every run whose name starts with measured (or
                          // reference) is a round of it, and they add up
};

// Wraps the display reporter that Google Benchmark's own flags choose
// (--benchmark_format=console|json|csv), so the usual output and its formats
// stay; the ratios are added as runs named "ratio/WHAT" with a counter
// "ratio" (and "target" and "met" where a target is set), and on the console
// also as plain lines at the end.
class RatioReporter : public benchmark::BenchmarkReporter {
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
      : basis_(basis),
        lines_(std::move(lines)),
        display_(benchmark::CreateDefaultDisplayReporter()) {}

  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }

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
    display_->ReportRuns(runs);
  }

  void Finalize() override {
    std::vector<Run> ratios;
    std::string lines;
    for (const RatioLine& line : lines_) {
      const double a = Find(line.measured, line.rounds), b = Find(line.reference, line.rounds);
      if (a <= 0 || b <= 0) continue;
      const double ratio = a / b;
      Run run;
      run.run_name.function_name = std::string("ratio/") + line.what;
      run.run_type = Run::RT_Iteration;
      run.iterations = 1;
      run.counters["ratio"] = benchmark::Counter(ratio);
      char text[160];
      std::snprintf(text, sizeof text, "%-44s %.4f", line.what, ratio);
      lines += text;
      if (line.target > 0) {
        const bool time = basis_ == kTime;
        const bool met = time ? ratio <= line.target : ratio >= line.target;
        run.counters["target"] = benchmark::Counter(line.target);
        run.counters["met"] = benchmark::Counter(met ? 1 : 0);
        std::snprintf(text, sizeof text, " (target %.2f or %s: %s)", line.target,
                      time ? "less" : "more", met ? "met" : "NOT met");
        lines += text;
      }
      lines += "\n";
      ratios.push_back(run);
    }
    if (!ratios.empty()) display_->ReportRuns(ratios);
    display_->Finalize();
    if (dynamic_cast<benchmark::ConsoleReporter*>(display_.get()) != nullptr) {
      std::fputs(lines.c_str(), stdout);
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
  // name carries suffixes such as "/manual_time"); for rounds, the sum of all
  // whose names start with it.
  double Find(const std::string& prefix, bool rounds) const {
    if (!rounds) {
      if (auto it = values_.find(prefix); it != values_.end()) return it->second;
    }
    double sum = 0;
    for (const auto& [name, value] : values_) {
      if (name.rfind(prefix, 0) != 0) continue;
      if (!rounds) return value;
      sum += value;
    }
    return sum;
  }

  Basis basis_;
  std::vector<RatioLine> lines_;
  std::unique_ptr<benchmark::BenchmarkReporter> display_;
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
