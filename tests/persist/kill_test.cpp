// A process that saves without pause is killed at random moments; whatever
// it was doing, every file it had must still be whole and be either the
// version before or the version after the interrupted write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/format_text.h"
#include "player/persist/save_file.h"
#include "player/persist/system_data_file.h"

namespace {

namespace fs = std::filesystem;

// The files the writer keeps: one ordinary slot, the three quick slots and
// the system data.
constexpr int kFiles = 5;
constexpr int kSystemFile = 4;

std::string FileOf(int f) {
  if (f == kSystemFile) return kSystemDataName;
  return SaveFileName(f == 0 ? 0 : kQuickSaveSlot + f - 1);
}

// What the writer tells the test through shared memory: for every file the
// version it last began to write and the last it finished. 0 is "none".
struct Progress {
  std::atomic<uint32_t> next{1};
  std::atomic<uint32_t> begun[kFiles];
  std::atomic<uint32_t> done[kFiles];
};

SaveImage ImageOf(uint32_t version) {
  SaveImage s;
  // Quick saves are ordered by this time, one second per version.
  std::snprintf(s.time, sizeof s.time, "2026-01-%02u %02u:%02u:%02u", 1 + version / 86400 % 28,
                version / 3600 % 24, version / 60 % 60, version % 60);
  s.messageNumber = static_cast<int32_t>(version);
  for (int i = 0; i < kSceneVariableCount; ++i) s.cells[i] = static_cast<int16_t>(version + i);
  return s;
}

std::vector<uint8_t> SaveBytes(uint32_t version) {
  static const std::vector<uint16_t> pixels(128 * 96, 0x7BEF);
  std::vector<uint8_t> bytes(kSaveImageSize);
  EncodeSaveImage(ImageOf(version), bytes.data());
  const std::vector<uint8_t> thumb = EncodeThumbnail(pixels.data(), 128, 96);
  bytes.insert(bytes.end(), thumb.begin(), thumb.end());
  return bytes;
}

struct SystemRecords {
  std::unique_ptr<ScriptVariables> vars = std::make_unique<ScriptVariables>();
  std::unique_ptr<SystemData> data = std::make_unique<SystemData>();
};

SystemRecords SystemOf(uint32_t version) {
  SystemRecords r;
  r.vars->cells[12800] = static_cast<int16_t>(version);
  r.vars->cells[65535] = static_cast<int16_t>(version >> 16);
  for (uint32_t i = 0; i <= version % 40; ++i) {
    r.data->MarkRead(FormatString("SC%z3", i).c_str(), static_cast<int32_t>(version % 512));
  }
  return r;
}

[[noreturn]] void Writer(const std::string& folder, Progress* progress) {
  SystemDataFile system;
  for (;;) {
    const uint32_t version = progress->next.fetch_add(1);
    int f = static_cast<int>(version % 3);  // ordinary, quick, system in turn
    if (f == 1) f = 1 + NextQuickSave(folder).slot - kQuickSaveSlot;
    if (f == 2) f = kSystemFile;
    progress->begun[f].store(version);
    if (f == kSystemFile) {
      const SystemRecords r = SystemOf(version);
      if (!system.Write(folder, *r.vars, *r.data, nullptr)) _exit(3);
    } else {
      static const std::vector<uint16_t> grey(128 * 96, 0x7BEF);
      if (!WriteSaveFile(folder + FileOf(f), ImageOf(version), EncodeThumbnail(grey.data(), 128, 96),
                         nullptr)) {
        _exit(3);
      }
    }
    progress->done[f].store(version);
  }
}

// The version a file on disk holds, 0 for none, -1 when it is not whole.
int64_t VersionOnDisk(const std::string& folder, int f) {
  std::ifstream in(folder + FileOf(f), std::ios::binary);
  if (!in) return 0;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (f == kSystemFile) {
    SystemRecords r;
    if (DecodeSystemData(bytes.data(), bytes.size(), *r.vars, *r.data).damaged) return -1;
    const uint32_t version = static_cast<uint16_t>(r.vars->cells[12800]) |
                             uint32_t{static_cast<uint16_t>(r.vars->cells[65535])} << 16;
    const SystemRecords expected = SystemOf(version);
    return bytes == EncodeSystemData(*expected.vars, *expected.data) ? version : -1;
  }
  if (!CheckSaveFile(bytes.data(), bytes.size(), nullptr, nullptr)) return -1;
  SaveImage image;
  DecodeSaveImage(bytes.data(), &image);
  const uint32_t version = static_cast<uint32_t>(image.messageNumber);
  return bytes == SaveBytes(version) ? version : -1;
}

TEST(SaveKill, EveryFileSurvivesAKillWholeAsBeforeOrAfter) {
  // Memory-backed when the system has such a folder: the renames and flushes
  // are the same calls, without a disk's flush time in every round.
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "velvin-kill-XXXXXX").string();
  const std::string folder = std::string(mkdtemp(pattern.data())) + "/";
  void* shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* progress = new (shared) Progress();
  for (int f = 0; f < kFiles; ++f) {
    progress->begun[f] = 0;
    progress->done[f] = 0;
  }
  std::mt19937 random(20261212);
  int kills = 0, interrupted = 0;
  for (int round = 0; round < 120; ++round) {
    const uint32_t startAt = progress->next.load();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) Writer(folder, progress);
    // Let it get going, then kill it at a random moment.
    while (progress->next.load() == startAt) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself (write failed)";
    ++kills;
    for (int f = 0; f < kFiles; ++f) {
      const uint32_t begun = progress->begun[f], done = progress->done[f];
      if (begun != done) ++interrupted;
      const int64_t onDisk = VersionOnDisk(folder, f);
      EXPECT_TRUE(onDisk == done || onDisk == begun)
          << FileOf(f) << " holds " << onDisk << ", expected " << done << " or " << begun
          << " (round " << round << ")";
      // The next writer starts from what is on disk.
      progress->begun[f] = progress->done[f] = static_cast<uint32_t>(std::max<int64_t>(onDisk, 0));
    }
    if (HasFailure()) break;
  }
  EXPECT_GE(kills, 100);
  // The kills must really have landed in the middle of writes.
  EXPECT_GT(interrupted, 20);
  std::printf("%d kills, %d writes interrupted\n", kills, interrupted);
  munmap(shared, sizeof(Progress));
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
