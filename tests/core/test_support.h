// Doubles shared by the core tests: hooks and persistence that count what the
// engine asks of them, and a headless platform whose home is a fresh folder.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "player/core/engine.h"
#include "player/persist/file_persistence.h"
#include "player/platform/headless/headless_platform.h"
#include "core/inert_hooks.h"

// Shared record of what the doubles were asked to do. Both doubles write through a pointer to one
// log, so a test reads it after driving the engine. The log must outlive both doubles because
// neither one owns it.
struct HookLog {
  int menuOpens = 0;
  bool menuOpen = false;
  // When false, OpenMenu refuses and counts nothing, so a test can make a menu request fail.
  bool menuOpensOnRequest = true;
  bool moviePlaying = false;
  int movieSteps = 0;
  int movieStops = 0;
  int soundPauses = 0;
  int soundResumes = 0;
  int soundCloses = 0;
  int composes = 0;
  int systemDataWrites = 0;
  int configurationWrites = 0;
  int menuFrames = 0;
  int quickSaves = 0;
  int quickLoads = 0;
  // For each composition: whether the whole target was waiting to be redrawn.
  std::vector<bool> wholeScreenAtCompose;
};

class CountingHooks : public InertHooks {
 public:
  explicit CountingHooks(HookLog* log) : log_(log) {}
  bool MenuOpen(Engine&) override { return log_->menuOpen; }
  // A request while the menu is already open returns false and leaves menuOpens unchanged, so two
  // requests in a row count once. There is no hook here that clears menuOpen again; a test does
  // that through the log.
  bool OpenMenu(Engine&) override {
    if (log_->menuOpen || !log_->menuOpensOnRequest) return false;
    ++log_->menuOpens;
    log_->menuOpen = true;
    return true;
  }
  bool MoviePlaying(Engine&) override { return log_->moviePlaying; }
  // Counts every call, even when no movie was playing.
  void StopMovie(Engine&) override {
    ++log_->movieStops;
    log_->moviePlaying = false;
  }
  void MovieStep(Engine&) override { ++log_->movieSteps; }
  void PauseSound(Engine&) override { ++log_->soundPauses; }
  void ResumeSound(Engine&) override { ++log_->soundResumes; }
  void CloseSound(Engine&) override { ++log_->soundCloses; }
  void MenuFrame(Engine&) override { ++log_->menuFrames; }
  // The count is positive once incremented, so the call reports success.
  bool QuickSave(Engine&) override { return ++log_->quickSaves > 0; }
  bool QuickLoad(Engine&) override { return ++log_->quickLoads > 0; }
  // Adds one entry per call, so wholeScreenAtCompose keeps the order of the calls. An entry is
  // true only for a rectangle of exactly (0, 0, 640, 480); one that covers more, such as (0, 0,
  // 800, 600), gives false.
  void Compose(Engine& engine) override {
    ++log_->composes;
    bool whole = false;
    for (const PresentRect& r : engine.RedrawList()) {
      whole = whole || (r.left == 0 && r.top == 0 && r.right == 640 && r.bottom == 480);
    }
    log_->wholeScreenAtCompose.push_back(whole);
  }

 private:
  HookLog* log_;
};

class CountingPersistence : public FilePersistence {
 public:
  explicit CountingPersistence(HookLog* log) : log_(log) {}
  // Counts the request and reports success without writing anything.
  bool WriteSystemData(Engine&) override {
    ++log_->systemDataWrites;
    return true;
  }
  void WriteConfiguration(Engine&) override { ++log_->configurationWrites; }

 private:
  HookLog* log_;
};

// A folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  // mkdtemp replaces the X's in place, so it is given the string's writable buffer. The trailing
  // '/' lets callers append a file name directly.
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velvin-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    path_ += '/';
  }
  ~TempFolder() {
    // Taking the error_code form keeps the destructor from throwing; any failure to remove is
    // ignored.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
