#include "player/platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int> frontRequests{0};

void OnFrontSignal(int) {
  frontRequests.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

SingleInstance::~SingleInstance() {
  if (fd_ >= 0) {
    // Empty the file before letting go, so a stale id never gets a signal.
    if (ftruncate(fd_, 0) != 0) {
    }
    flock(fd_, LOCK_UN);
    close(fd_);
  }
}

bool SingleInstance::Claim(const std::string& folder) {
  path_ = folder + "velvin.lock";
  fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) return true;  // a folder we cannot write to holds no lock: run alone
  // The handler goes in before the lock is taken: from the moment the lock is
  // held, a second start may signal this process.
  struct sigaction action = {};
  action.sa_handler = OnFrontSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, nullptr);
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(getpid()));
    if (ftruncate(fd_, 0) != 0 || pwrite(fd_, text, static_cast<size_t>(length), 0) != length) {
      // The lock alone still keeps a second player out; only the front
      // request would be lost.
    }
    return true;
  }
  char text[32] = {};
  const ssize_t got = pread(fd_, text, sizeof text - 1, 0);
  close(fd_);
  fd_ = -1;
  if (got > 0) {
    const long pid = std::strtol(text, nullptr, 10);
    if (pid > 0 && pid != getpid()) kill(static_cast<pid_t>(pid), SIGUSR1);
  }
  return false;
}

bool SingleInstance::TakeFrontRequest() {
  int seen = frontRequests.load(std::memory_order_relaxed);
  while (seen > 0) {
    if (frontRequests.compare_exchange_weak(seen, 0, std::memory_order_relaxed)) return true;
  }
  return false;
}
