#include "converter/pipeline/conv_file_make.h"

#include <malloc.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "common/file_io.h"
#include "common/format_text.h"
#include "common/game_data.h"
#include "common/host_path.h"
#include "common/little_endian.h"
#include "common/pack_reader.h"
#include "common/sjis_string.h"
#include "converter/pipeline/game_sound.h"
#include "converter/pipeline/ordered_workers.h"
#include "converter/pipeline/picture_stage.h"
#include "converter/pipeline/voice_index.h"

namespace ferrule {

namespace {

constexpr int kMusicCount = 76;
constexpr int kEffectCount = 242;

// The name with its extension (from the last '.') replaced; a name without
// '.' gets the extension appended.
std::string ReplaceExtension(const std::string& name, const char* extension) {
  const char* dot = FindLastChar(name.c_str(), '.');
  const size_t keep = dot ? static_cast<size_t>(dot - name.c_str()) : name.size();
  return name.substr(0, keep) + extension;
}

// A pack entry's name field holds at most 63 bytes and its terminating NUL.
// A longer name is left out of the pack instead of failing the whole pack.
constexpr const char* kNameTooLong = "name of 64 bytes or more does not fit the pack";
constexpr const char* kNotAdded = "could not be added to the pack";

}  // namespace

void KeepLargeBuffersInHeap() {
  // Every picture passes through buffers of a few megabytes. Left to the
  // default, each is a fresh mapping whose pages fault in on first touch,
  // which costs as much as the decoding; kept in the heap they are reused.
  // A long piece of music's buffers (tens of megabytes, a few dozen of them
  // in a game) are mappings of their own, given back as soon as they are
  // freed, so that they never swell the heap the pictures keep.
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
}

CConvFileMake::CConvFileMake(JobParams params, NameRules rules, ConversionServices services)
    : params_(std::move(params)), rules_(std::move(rules)), services_(std::move(services)) {}

CConvFileMake::~CConvFileMake() {
  // The worker uses every member of the job: it must be gone before the
  // first of them is destroyed.
  StopAndWait();
}

std::string CConvFileMake::PackName(int scalePercent) {
  return scalePercent == 40 ? "data\\grpack.mlz" : "data\\grpack_v.mlz";
}

std::string CConvFileMake::MusicName(int number, int encoder) {
  return FormatString(encoder == 1 ? "data\\bgm\\%z3.ogg" : "data\\bgm\\%z3.mp3", number);
}

std::string CConvFileMake::EffectName(int number, int encoder) {
  return FormatString(encoder == 1 ? "data\\se\\%z3.ogg" : "data\\se\\%z3.mp3", number);
}

JobProgress CConvFileMake::Progress() const {
  JobProgress p;
  p.processed = processed_.load();
  p.total = total_.load();
  p.done = Done();
  if (started_.load(std::memory_order_acquire)) {
    p.elapsedSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    p.remainingSeconds = RemainingSeconds();
  }
  std::lock_guard<std::mutex> guard(nameLock_);
  p.currentName = currentName_;
  return p;
}

void CConvFileMake::Tally(WorkKind kind, uint64_t bytes,
                          std::chrono::steady_clock::time_point start) {
  const auto spent = std::chrono::steady_clock::now() - start;
  work_[kind].busyNs += std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count();
  work_[kind].done += bytes;
}

double CConvFileMake::RemainingSeconds() const {
  // Seconds a source byte takes before any of its kind is done: a picture
  // is decoded, scaled and coded much faster than a sound is encoded.
  static constexpr double kFirstGuess[kWorkKinds] = {2e-8, 6e-8, 6e-8};
  double seen = 0, left = 0;
  for (int k = 0; k < kWorkKinds; ++k) {
    const uint64_t total = work_[k].total, done = std::min(work_[k].done.load(), total);
    const double busy = static_cast<double>(work_[k].busyNs.load()) * 1e-9;
    seen += busy;
    // A kind's own pace once it has been watched long enough to tell.
    const double pace = busy > 0.5 && done > 0 ? busy / static_cast<double>(done) : kFirstGuess[k];
    left += static_cast<double>(total - done) * pace;
  }
  if (seen <= 0) return -1;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return left / std::min<double>(std::max(1, params_.workers), cores);
}

std::vector<uint8_t> CConvFileMake::Encode(const SoundSource& sound,
                                           const AudioTarget& target) const {
  return services_.encodeSound ? services_.encodeSound(sound, target) : EncodeSound(sound, target);
}

void CConvFileMake::SetCurrent(const std::string& name) {
  std::lock_guard<std::mutex> guard(nameLock_);
  currentName_ = name.substr(0, 127);
}

void CConvFileMake::Skip(const std::string& name, const std::string& reason) {
  report_.skipped.push_back({name, reason});
}

void CConvFileMake::Fail(const std::string& name, const std::string& reason) {
  report_.failures.push_back({name, reason});
}

void CConvFileMake::WriteFailed(const std::string& output, int error) {
  const bool noRoom = error == ENOSPC || error == EFBIG || error == EDQUOT;
  if (!noRoom) {
    Fail(output, FormatString("could not be written (%s)", std::strerror(error)));
    return;
  }
  Fail(output, FormatString("could not be written (%s), so the conversion stopped here; nothing "
                            "is left half written: make room and convert again",
                            std::strerror(error)));
  full_ = true;
}

std::string CConvFileMake::SourcePath(const std::string& dataRelative) const {
  return ResolveHostPath(JoinDataPath(params_.sourceFolder, dataRelative));
}

std::string CConvFileMake::OutputPath(const std::string& dataRelative) const {
  return JoinDataPath(params_.outputRoot, dataRelative);
}

int CConvFileMake::Run() {
  if (Done()) return 0;
  KeepLargeBuffersInHeap();
  const auto start = std::chrono::steady_clock::now();
  start_ = start;
  started_.store(true, std::memory_order_release);
  CreateFolders();
  RemoveLeftovers();
  CopyGameData();
  scan_ = ScanSource(params_.sourceFolder);
  // The MP3 library is searched for once, for every sound of the job: the
  // search reads the Wine prefix's whole registry file.
  if (params_.encoder == 0 && (params_.doMusic || params_.doVoices)) mp3_ = LoadMp3Library();
  if (params_.doMusic) {
    // The files a stopped conversion finished with the same settings and
    // encoder are kept.
    const std::string settings = FormatString(
        "%s %d %d %d %s", params_.encoder == 1 ? "ogg" : "mp3", params_.bgmBitRateIndex,
        params_.bgmRateIndex, params_.bgmStereo,
        (params_.encoder == 1 ? OggEncoderVersion() : Mp3EncoderVersion()).c_str());
    record_.Begin(OutputPath(kSoundRecordName), params_.outputRoot, settings);
  }
  KillCheck();
  // The plans hold what the conversions read, so they outlive the workers.
  std::unique_ptr<PackPlan> pack;
  std::unique_ptr<SoundPlan> music;
  std::unique_ptr<SoundPlan> effects;
  std::unique_ptr<VoicePlan> voices;
  {
    // Every stage is queued before the first is delivered: a worker done
    // with one stage's items goes on with the next stage's while the others
    // finish the last long ones. Each counts its items into the total as it
    // is queued, so the whole count is known before the first is handed back.
    OrderedWorkers workers(params_.workers);
    if (params_.doImages) pack = QueuePack(workers);
    if (params_.doMusic) {
      music = QueueSounds(true, workers);
      effects = QueueSounds(false, workers);
    }
    if (params_.doVoices) voices = QueueVoices(workers);
    if (pack) PackStage(*pack, workers);
    if (music) SoundStage(*music, workers);
    if (effects) SoundStage(*effects, workers);
    if (voices) VoiceStage(*voices, workers);
  }
  report_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Whole, the conversion needs its record no more; after a failure (a full
  // disk) the next run goes on from it.
  if (report_.failures.empty()) record_.Remove();
  done_.store(true, std::memory_order_release);
  return 0;
}

void CConvFileMake::CreateFolders() {
  for (const char* folder : {"data", "data\\bgm", "data\\se"}) {
    std::error_code ec;
    const std::string path = OutputPath(folder);
    std::filesystem::create_directories(path, ec);
    if (ec) Fail(folder, "folder could not be created");
  }
}

void CConvFileMake::RemoveLeftovers() {
  // A file is written under a temporary name and renamed when whole: a
  // conversion that was killed leaves the temporary one. A pack's carries
  // the number of the process that wrote it, which may still be running.
  for (const char* folder : {"data", "data\\bgm", "data\\se"}) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(OutputPath(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::string name = it->path().filename().string();
      bool leftover = name.find(".tmp-") != std::string::npos;
      const size_t part = name.rfind(".part");
      if (part != std::string::npos && part + 5 < name.size()) {
        char* rest = nullptr;
        const long pid = std::strtol(name.c_str() + part + 5, &rest, 10);
        leftover = *rest == '\0' && pid > 0 && (pid == ::getpid() || ::kill(pid, 0) != 0);
      }
      std::error_code removeError;
      if (leftover && it->is_regular_file(removeError)) std::filesystem::remove(it->path(), removeError);
    }
  }
}

void CConvFileMake::CopyGameData() {
  // The player reads the same table overrides from its data folder that the
  // name rules were read with here, so they travel with the converted data.
  const std::string source = SourcePath(kGameDataFileName);
  if (!FileExists(source)) return;
  const std::string output = std::string("data\\") + kGameDataFileName;
  size_t size = 0;
  auto data = LoadFile(source, &size);
  if (!data) {
    Skip(kGameDataFileName, "file could not be read");
    return;
  }
  if (!WriteFileAtomic(OutputPath(output), data.get(), size)) WriteFailed(output, errno);
}

struct CConvFileMake::PackPlan {
  struct Item {
    std::vector<uint8_t> bytes;
    std::string error;
  };
  std::vector<const ScanNode*> items;
  std::vector<uint64_t> sizes;  // of the sources
  std::shared_ptr<OrderedWorkers::Stage<Item>> stage;
};

std::unique_ptr<CConvFileMake::PackPlan> CConvFileMake::QueuePack(OrderedWorkers& workers) {
  auto plan = std::make_unique<PackPlan>();
  for (const ScanNode& node : scan_.nodes) {
    if (node.kind == SourceKind::kPicture || node.kind == SourceKind::kMap ||
        node.kind == SourceKind::kScript) {
      plan->items.push_back(&node);
      const int64_t size = FileSize(SourcePath(node.RelativePath()));
      plan->sizes.push_back(size > 0 ? static_cast<uint64_t>(size) : 0);
      work_[kPackWork].total += plan->sizes.back();
    }
  }
  total_ += static_cast<int>(plan->items.size()) + 1;  // the chip record first
  const PackPlan* p = plan.get();
  plan->stage = workers.Queue<PackPlan::Item>(plan->items.size(), [this, p](size_t i) {
    PackPlan::Item item;
    if (StopRequested() || full_) return item;  // never delivered, or passed over
    const auto begun = std::chrono::steady_clock::now();
    const ScanNode& node = *p->items[i];
    size_t size = 0;
    auto data = LoadFile(SourcePath(node.RelativePath()), &size);
    if (!data) {
      item.error = "file could not be read";
    } else if (node.kind != SourceKind::kPicture) {
      item.bytes.assign(data.get(), data.get() + size);
    } else {
      PictureResult r = ConvertPicture(data.get(), size, node.name.c_str(), params_.scalePercent,
                                       params_.qualityType, rules_, services_);
      item.bytes = std::move(r.record);
      item.error = std::move(r.error);
    }
    Tally(kPackWork, p->sizes[i], begun);
    return item;
  });
  return plan;
}

void CConvFileMake::PackStage(PackPlan& plan, OrderedWorkers& workers) {
  const int entries = static_cast<int>(plan.items.size()) + 1;  // the chip record first
  const std::string packName = PackName(params_.scalePercent);
  if (full_) {
    processed_ += entries;
    workers.Drop(*plan.stage);
    return;
  }
  std::unique_ptr<PackOutput> pack;
  if (services_.openPack) pack = services_.openPack(OutputPath(packName), entries);
  if (!pack) {
    // Counted as processed, like the voices of a voice pack that could not
    // be created, so that the progress still ends full.
    Fail(packName, "pack could not be created");
    processed_ += entries;
    workers.Drop(*plan.stage);
    return;
  }
  bool writeOk = true;
  std::vector<uint8_t> chip;
  if (services_.makeChipRecord) chip = services_.makeChipRecord(params_.scalePercent);
  SetCurrent("chip.rbp");
  writeOk &= pack->Add("chip.rbp", chip.data(), chip.size(), true);
  ++processed_;

  workers.Deliver<PackPlan::Item>(*plan.stage, [&](size_t i, PackPlan::Item&& item) {
    KillCheck();
    // A pack whose write failed is given up: the rest is passed over.
    if (pack->WriteError() != 0) {
      ++processed_;
      return;
    }
    const ScanNode& node = *plan.items[i];
    const bool picture = node.kind == SourceKind::kPicture;
    const std::string member =
        picture ? ReplaceExtension(node.RelativePath(), ".rbp") : node.RelativePath();
    SetCurrent(node.name);
    if (item.error.empty() && member.size() >= kPackNameSize) item.error = kNameTooLong;
    if (!item.error.empty()) {
      // The entry stays in the table, empty and unnamed, so that the count
      // announced at the start holds.
      Skip(node.RelativePath(), item.error);
      writeOk &= pack->Add("", nullptr, 0, false);
    } else if (pack->Add(member, item.bytes.data(), item.bytes.size(), !picture)) {
      ++(picture ? report_.pictures : report_.scripts);
    } else if (pack->WriteError() == 0) {
      // Refused: the pack would pass its size limit.
      Fail(node.RelativePath(), kNotAdded);
      writeOk &= pack->Add("", nullptr, 0, false);
    }
    ++processed_;
  });
  FinishPack(*pack, packName, writeOk);
}

void CConvFileMake::FinishPack(PackOutput& pack, const std::string& packName, bool writeOk) {
  // The pack takes its name only when it was whole; a failed one leaves
  // nothing behind.
  if (pack.WriteError() == 0 && writeOk && pack.Finish()) return;
  if (pack.WriteError() != 0) {
    WriteFailed(packName, pack.WriteError());
  } else {
    Fail(packName, "pack could not be written");
  }
}

struct CConvFileMake::SoundPlan {
  struct Converted {
    SoundStatus status = SoundStatus::kOk;
    bool unreadable = false;
    bool finishedBefore = false;  // by a conversion that was stopped: kept as it is
    std::vector<uint8_t> encoded;
  };
  bool music = true;
  AudioTarget target;
  std::vector<int> numbers;
  std::vector<SourceStamp> stamps;
  std::vector<bool> finished;  // by an earlier run, as its record says
  std::shared_ptr<OrderedWorkers::Stage<Converted>> stage;

  std::string SourceName(int n) const {
    return FormatString(music ? "AdvData\\MUSIC\\%z3.pcm" : "AdvData\\SE\\%z3.pcm", n);
  }
};

std::unique_ptr<CConvFileMake::SoundPlan> CConvFileMake::QueueSounds(bool music,
                                                                     OrderedWorkers& workers) {
  auto plan = std::make_unique<SoundPlan>();
  plan->music = music;
  plan->target = MakeAudioTarget(params_.encoder, params_.bgmBitRateIndex, params_.bgmRateIndex,
                                 params_.bgmStereo != 0, mp3_);
  const int count = music ? kMusicCount : kEffectCount;
  for (int n = 0; n < count; ++n) {
    const std::string source = SourcePath(plan->SourceName(n));
    if (!FileExists(source)) continue;
    const SourceStamp stamp = StampOf(source);
    const bool finished =
        record_.Finished(music ? MusicName(n, params_.encoder) : EffectName(n, params_.encoder),
                         stamp);
    plan->numbers.push_back(n);
    plan->stamps.push_back(stamp);
    plan->finished.push_back(finished);
    if (!finished) work_[kSoundWork].total += static_cast<uint64_t>(std::max<int64_t>(0, stamp.size));
  }
  total_ += static_cast<int>(plan->numbers.size());
  const SoundPlan* p = plan.get();
  plan->stage = workers.Queue<SoundPlan::Converted>(p->numbers.size(), [this, p](size_t i) {
    SoundPlan::Converted c;
    if (StopRequested() || full_) return c;  // never delivered, or passed over
    if (p->finished[i]) {
      c.finishedBefore = true;
      return c;
    }
    const auto begun = std::chrono::steady_clock::now();
    size_t size = 0;
    auto data = LoadFile(SourcePath(p->SourceName(p->numbers[i])), &size);
    if (!data) {
      c.unreadable = true;
      return c;
    }
    SoundSource sound;
    c.status = p->music ? ReadMusicFile(data.get(), size, &sound)
                        : ReadEffectFile(data.get(), size, &sound);
    data.reset();
    if (c.status == SoundStatus::kOk) c.encoded = Encode(sound, p->target);
    Tally(kSoundWork, static_cast<uint64_t>(std::max<int64_t>(0, p->stamps[i].size)), begun);
    return c;
  });
  return plan;
}

void CConvFileMake::SoundStage(SoundPlan& plan, OrderedWorkers& workers) {
  const bool music = plan.music;
  workers.Deliver<SoundPlan::Converted>(*plan.stage, [&](size_t i, SoundPlan::Converted&& c) {
    KillCheck();
    const int n = plan.numbers[i];
    const std::string source = plan.SourceName(n);
    ++processed_;
    if (full_) return;
    SetCurrent(source);
    if (c.finishedBefore) {
      ++(music ? report_.music : report_.effects);
      return;
    }
    if (c.unreadable) {
      Skip(source, "file could not be read");
      return;
    }
    if (c.status != SoundStatus::kOk) {
      Skip(source, SoundStatusText(c.status));
      return;
    }
    const std::string output =
        music ? MusicName(n, params_.encoder) : EffectName(n, params_.encoder);
    // An encoder that gives nothing still leaves the (empty) file, as the
    // player expects one per converted number.
    if (c.encoded.empty()) Fail(source, "the encoder returned no data");
    if (!WriteFileAtomic(OutputPath(output), c.encoded.data(), c.encoded.size())) {
      WriteFailed(output, errno);
    } else if (!c.encoded.empty()) {
      record_.Add(output, c.encoded.data(), c.encoded.size(), plan.stamps[i]);
      ++(music ? report_.music : report_.effects);
    }
  });
}

struct CConvFileMake::VoicePlan {
  using Entry = VoiceIndexEntry;
  struct Converted {
    bool isSound = false;
    bool readable = false;
    SoundStatus status = SoundStatus::kOk;
    std::vector<uint8_t> encoded;
  };
  std::string indexPath;
  std::string secondPath;
  std::string indexProblem;  // why the index was not read; reported in turn
  AudioTarget target;
  std::vector<Entry> entries;
  std::shared_ptr<OrderedWorkers::Stage<Converted>> stage;
};

std::unique_ptr<CConvFileMake::VoicePlan> CConvFileMake::QueueVoices(OrderedWorkers& workers) {
  auto plan = std::make_unique<VoicePlan>();
  plan->indexPath = SourcePath("AdvData\\voice.dat");
  plan->secondPath = SourcePath("AdvData\\voice2.dat");
  const std::string& indexPath = plan->indexPath;
  if (!FileExists(indexPath)) return nullptr;
  const int64_t firstSize = FileSize(indexPath);
  const int64_t secondSize = FileExists(plan->secondPath) ? FileSize(plan->secondPath) : 0;
  uint8_t countBytes[4] = {};
  if (ReadFilePart(indexPath, countBytes, kFromStart, 0, 4) != 4) {
    plan->indexProblem = "voice index could not be read";
    return plan;
  }
  uint32_t n = ReadU32(countBytes);
  if (!VoiceIndexFits(n, firstSize)) {
    plan->indexProblem = "voice index larger than its file";
    return plan;
  }
  std::vector<uint8_t> index(size_t{n} * kVoiceIndexEntry);
  if (ReadFilePart(indexPath, index.data(), kFromStart, 4, index.size()) != index.size()) {
    plan->indexProblem = "voice index could not be read";
    return plan;
  }

  plan->entries = ParseVoiceIndex(index.data(), n, static_cast<uint64_t>(firstSize),
                                  static_cast<uint64_t>(secondSize));
  const std::vector<VoicePlan::Entry>& entries = plan->entries;
  for (const VoicePlan::Entry& e : entries) {
    if (e.offset < e.end) work_[kVoiceWork].total += e.end - e.offset;
  }
  total_ += static_cast<int>(entries.size());

  plan->target = MakeAudioTarget(params_.encoder, params_.voiceBitRateIndex, params_.voiceRateIndex,
                                 false, mp3_);
  const VoicePlan* p = plan.get();
  plan->stage = workers.Queue<VoicePlan::Converted>(entries.size(), [this, p](size_t i) {
    const VoicePlan::Entry& e = p->entries[i];
    VoicePlan::Converted c;
    if (StopRequested() || full_) return c;  // never delivered, or passed over
    const auto begun = std::chrono::steady_clock::now();
    const char* dot = FindLastChar(e.name.c_str(), '.');
    c.isSound = dot && EqualNoCase(dot, ".pcm");
    if (!c.isSound) {
      Tally(kVoiceWork, e.offset < e.end ? e.end - e.offset : 0, begun);
      return c;
    }
    std::vector<uint8_t> bytes;
    if (e.offset < e.end) {
      bytes.resize(e.end - e.offset);
      const size_t got = ReadFilePart(e.second ? p->secondPath : p->indexPath, bytes.data(),
                                      kFromStart, static_cast<int64_t>(e.offset), bytes.size());
      if (got != bytes.size()) bytes.clear();
    }
    c.readable = !bytes.empty();
    SoundSource sound;
    c.status =
        c.readable ? ReadVoiceEntry(bytes.data(), bytes.size(), &sound) : SoundStatus::kDamaged;
    bytes = {};
    if (c.status == SoundStatus::kOk) c.encoded = Encode(sound, p->target);
    Tally(kVoiceWork, e.offset < e.end ? e.end - e.offset : 0, begun);
    return c;
  });
  return plan;
}

void CConvFileMake::VoiceStage(VoicePlan& plan, OrderedWorkers& workers) {
  if (!plan.indexProblem.empty()) {
    Skip("AdvData\\voice.dat", plan.indexProblem);
    return;
  }
  const uint32_t n = static_cast<uint32_t>(plan.entries.size());
  const std::string packName = "data\\voice.mlz";
  if (full_) {
    processed_ += static_cast<int>(n);
    workers.Drop(*plan.stage);
    return;
  }
  std::unique_ptr<PackOutput> pack;
  if (services_.openPack) pack = services_.openPack(OutputPath(packName), n);
  if (!pack) {
    Fail(packName, "pack could not be created");
    processed_ += static_cast<int>(n);
    workers.Drop(*plan.stage);
    return;
  }
  const char* extension = params_.encoder == 1 ? ".ogg" : ".mp3";
  bool writeOk = true;
  workers.Deliver<VoicePlan::Converted>(*plan.stage, [&](size_t i, VoicePlan::Converted&& c) {
    KillCheck();
    const VoicePlan::Entry& e = plan.entries[i];
    ++processed_;
    if (pack->WriteError() != 0) return;
    if (!c.isSound) {
      writeOk &= pack->Add("", nullptr, 0, false);
      return;
    }
    SetCurrent(e.name);
    if (c.status != SoundStatus::kOk) {
      // Unreadable entries become empty entries, like entries of other kinds.
      Skip(e.name, c.readable ? SoundStatusText(c.status) : "entry lies beyond its file");
      writeOk &= pack->Add("", nullptr, 0, false);
      return;
    }
    const std::string member = "VOICE\\" + ReplaceExtension(e.name, extension);
    if (member.size() >= kPackNameSize) {
      Skip(e.name, kNameTooLong);
      writeOk &= pack->Add("", nullptr, 0, false);
      return;
    }
    if (c.encoded.empty()) Fail(e.name, "the encoder returned no data");
    if (!pack->Add(member, c.encoded.data(), c.encoded.size(), false)) {
      if (pack->WriteError() != 0) return;
      Fail(e.name, kNotAdded);
      writeOk &= pack->Add("", nullptr, 0, false);
    } else if (!c.encoded.empty()) {
      ++report_.voices;
    }
  });
  FinishPack(*pack, packName, writeOk);
}

}  // namespace ferrule
