// One conversion job: creates the output folders, copies the game's table
// overrides, walks the source tree, writes the graphics pack, converts music and sound effects and
// packs the voices, reporting progress as it goes. Runs on its own worker thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "converter/app/win_thread_master.h"
#include "converter/pipeline/audio_encoders.h"
#include "converter/pipeline/conversion_services.h"
#include "converter/pipeline/job_params.h"
#include "converter/pipeline/name_rules.h"
#include "converter/pipeline/sound_record.h"
#include "converter/pipeline/source_scan.h"

namespace ferrule {

class OrderedWorkers;

struct JobProgress {
  int processed = 0;
  int total = 0;  // every item of the job, known once the stages are planned
  std::string currentName;  // Shift-JIS, at most 127 bytes
  bool done = false;
  double elapsedSeconds = 0;
  // The time the rest should take, from what the items done so far took,
  // kind by kind (pictures, music and effects, voices); -1 before there is
  // anything to go by.
  double remainingSeconds = -1;
};

// What the job did, for the closing summary. Read it once the job is done.
struct JobReport {
  struct Item {
    std::string name;  // Shift-JIS data path
    std::string reason;
  };
  int pictures = 0;
  int scripts = 0;
  int music = 0;
  int effects = 0;
  int voices = 0;
  std::vector<Item> skipped;   // damaged or unconvertible sources
  std::vector<Item> failures;  // outputs that could not be written or encoded
  double seconds = 0;
};

// Tunes the allocator for a conversion's large picture buffers (the job does
// this when it starts).
void KeepLargeBuffersInHeap();

// A stop request (RequestStop, or destroying the job) ends the run at the
// next item handed back: the pack being written is abandoned (its temporary
// file removed), files already written stay, and the done flag is never set;
// Ended() tells when the thread is over. A full disk ends the run the same
// way, except that the job is then done, its report naming the file that
// could not be written.
class CConvFileMake : public CWinThreadMaster {
 public:
  CConvFileMake(JobParams params, NameRules rules, ConversionServices services);
  // Stops a running job and waits for its thread.
  ~CConvFileMake() override;

  int Run() override;

  // Safe to call from any thread while the job runs.
  JobProgress Progress() const;
  bool Done() const { return done_.load(std::memory_order_acquire); }
  // Valid after Done().
  const JobReport& Report() const { return report_; }
  const ScanResult& Scan() const { return scan_; }

  // Output names inside the output root, by target and encoder.
  static std::string PackName(int scalePercent);
  static std::string MusicName(int number, int encoder);
  static std::string EffectName(int number, int encoder);
  // The record of the music and effect files finished so far; gone once a
  // conversion is whole.
  static constexpr const char* kSoundRecordName = "data\\finished_sounds.rec";

 private:
  // Each stage is planned and its items queued for the workers first, then
  // delivered: its outputs written and its report and progress kept, in
  // the order of the stages.
  struct PackPlan;
  struct SoundPlan;
  struct VoicePlan;

  // The kinds of work the time left is estimated by.
  enum WorkKind { kPackWork, kSoundWork, kVoiceWork, kWorkKinds };
  struct WorkTally {
    std::atomic<uint64_t> total{0};  // bytes of the sources to convert
    std::atomic<uint64_t> done{0};
    std::atomic<int64_t> busyNs{0};  // the workers' time on those done
  };
  // Counts an item of the given source bytes as converted, begun at start.
  void Tally(WorkKind kind, uint64_t bytes, std::chrono::steady_clock::time_point start);
  double RemainingSeconds() const;

  void CreateFolders();
  // Files a stopped or killed conversion left half written.
  void RemoveLeftovers();
  void CopyGameData();
  std::unique_ptr<PackPlan> QueuePack(OrderedWorkers& workers);
  void PackStage(PackPlan& plan, OrderedWorkers& workers);
  std::unique_ptr<SoundPlan> QueueSounds(bool music, OrderedWorkers& workers);
  void SoundStage(SoundPlan& plan, OrderedWorkers& workers);
  std::unique_ptr<VoicePlan> QueueVoices(OrderedWorkers& workers);
  void VoiceStage(VoicePlan& plan, OrderedWorkers& workers);
  // Puts a pack in place, or reports why it could not be.
  void FinishPack(PackOutput& pack, const std::string& packName, bool writeOk);

  std::vector<uint8_t> Encode(const SoundSource& sound, const AudioTarget& target) const;
  void SetCurrent(const std::string& name);
  void Skip(const std::string& name, const std::string& reason);
  void Fail(const std::string& name, const std::string& reason);
  // An output that could not be written, with the errno of the write. A full
  // disk (or a file larger than the system allows) stops the conversion: the
  // items not yet written are passed over.
  void WriteFailed(const std::string& output, int error);
  std::string SourcePath(const std::string& dataRelative) const;
  std::string OutputPath(const std::string& dataRelative) const;

  JobParams params_;
  NameRules rules_;
  ConversionServices services_;
  std::shared_ptr<const Mp3Library> mp3_;  // loaded once per job when MP3 is chosen
  ScanResult scan_;
  JobReport report_;

  std::atomic<int> processed_{0};
  std::atomic<int> total_{0};
  std::atomic<bool> done_{false};
  std::atomic<bool> full_{false};  // a write met a full disk: nothing more is written
  WorkTally work_[kWorkKinds];
  std::chrono::steady_clock::time_point start_{};
  std::atomic<bool> started_{false};
  SoundRecord record_;
  mutable std::mutex nameLock_;
  std::string currentName_;
};

}  // namespace ferrule
