// A worker thread with a controller: the controller starts it and, once its
// work is over, requests the stop and waits for it. The hooks let a derived
// class act at each step; all are empty here.
//
// Lifetime: a derived class whose Run or hooks use its own members must call
// StopAndWait() first thing in its destructor. By the time this base's
// destructor runs, the derived members are gone and the object's virtual
// functions are this base's own, while the thread may still be using both;
// the join here is only a last resort.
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
  // created (or was started before and not waited for); Wait when it cannot
  // be joined.
  void Start();
  void RequestStop();
  void Wait();
  // Requests the stop and waits for the thread; raises nothing, so that
  // destructors can call it. Does nothing when no thread runs.
  void StopAndWait() noexcept;
  bool Started() const { return thread_.joinable(); }
  // True once the thread has finished its work, hooks included, whether Run
  // returned or was stopped. Safe to ask from any thread.
  bool Ended() const { return ended_.load(std::memory_order_acquire); }
  // Valid after Wait.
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
  // Raises CExKilledByCtrl when a stop was requested. Run may raise it from
  // anywhere on the worker thread; the thread then ends with exit code -1.
  void KillCheck() const;
  // The same question without raising, for work that cannot unwind (the
  // items a job hands to its helper threads).
  bool StopRequested() const { return killFlag_.load() == kKillRequested; }

 private:
  void ThreadMain();

  std::thread thread_;
  std::atomic<uint32_t> killFlag_{0};
  std::atomic<bool> ended_{false};
  int exitCode_ = 0;
};

}  // namespace ferrule
