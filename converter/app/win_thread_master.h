// A worker thread with a controller: the controller starts it and, once its
// work is over, requests the stop and waits for it. The hooks let a derived
// class act at each step; all are empty here.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace ferrule {

// Raised by the kill check when the controller asked the worker to stop.
struct CExKilledByCtrl {};
// Raised on the controlling side when the thread cannot be started or waited for.
struct CCtrlFailed {};

constexpr uint32_t kKillRequested = 0x80000001u;

class CWinThreadMaster {
 public:
  CWinThreadMaster() = default;
  virtual ~CWinThreadMaster();
  CWinThreadMaster(const CWinThreadMaster&) = delete;
  CWinThreadMaster& operator=(const CWinThreadMaster&) = delete;

  // Controller side. Start raises CCtrlFailed when the thread cannot be
  // created; Wait when it cannot be joined.
  void Start();
  void RequestStop();
  void Wait();
  bool Started() const { return thread_.joinable(); }
  int ExitCode() const { return exitCode_; }

  // The thread's work; its result is the thread's exit code.
  virtual int Run() { return 0; }

 protected:
  virtual void OnBeforeCreate() {}
  virtual void OnStopRequested() {}
  virtual void OnUnused1() {}
  virtual void OnUnused2() {}
  virtual void OnCreated(std::thread::id) {}
  virtual void OnThreadBegin() {}
  virtual void OnThreadEnd() {}
  // Raises CExKilledByCtrl when a stop was requested.
  void KillCheck() const;

 private:
  void ThreadMain();

  std::thread thread_;
  std::atomic<uint32_t> killFlag_{0};
  int exitCode_ = 0;
};

}  // namespace ferrule
