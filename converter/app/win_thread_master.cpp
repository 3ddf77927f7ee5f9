#include "converter/app/win_thread_master.h"

#include <future>
#include <system_error>

namespace ferrule {

CWinThreadMaster::~CWinThreadMaster() {
  // Only reached with a running thread when a derived class did not stop it
  // in its own destructor (see the header); better late than a thread left
  // running behind a freed object.
  StopAndWait();
}

void CWinThreadMaster::Start() {
  if (thread_.joinable()) throw CCtrlFailed{};
  OnBeforeCreate();
  killFlag_ = 0;
  ended_.store(false, std::memory_order_release);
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

void CWinThreadMaster::StopAndWait() noexcept {
  if (!thread_.joinable()) return;
  RequestStop();
  try {
    thread_.join();
  } catch (const std::system_error&) {
    // Only a thread joining itself gets here; it cannot wait for its own end.
    thread_.detach();
  }
}

void CWinThreadMaster::KillCheck() const {
  if (StopRequested()) throw CExKilledByCtrl{};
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
  ended_.store(true, std::memory_order_release);
}

}  // namespace ferrule
