#include "converter/app/win_thread_master.h"

#include <future>
#include <system_error>

namespace ferrule {

CWinThreadMaster::~CWinThreadMaster() {
  // A controller that forgot to wait still must not leave a running thread
  // behind an object that is going away.
  if (thread_.joinable()) thread_.join();
}

void CWinThreadMaster::Start() {
  OnBeforeCreate();
  // The thread waits for the release below, so OnCreated runs before any of
  // its work, as with a thread created suspended and then resumed.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  try {
    thread_ = std::thread([this, released] {
      released.wait();
      ThreadMain();
    });
  } catch (const std::system_error&) {
    throw CCtrlFailed{};
  }
  OnCreated(thread_.get_id());
  release.set_value();
}

void CWinThreadMaster::RequestStop() {
  OnStopRequested();
  killFlag_ = kKillRequested;
}

void CWinThreadMaster::Wait() {
  if (!thread_.joinable()) return;
  try {
    thread_.join();
  } catch (const std::system_error&) {
    throw CCtrlFailed{};
  }
}

void CWinThreadMaster::KillCheck() const {
  if (killFlag_ == kKillRequested) throw CExKilledByCtrl{};
}

void CWinThreadMaster::ThreadMain() {
  OnThreadBegin();
  int code = 0;
  try {
    code = Run();
  } catch (const CExKilledByCtrl&) {
    code = -1;
  }
  OnThreadEnd();
  exitCode_ = code;
}

}  // namespace ferrule
