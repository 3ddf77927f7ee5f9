/*
 * A signal handler and the loops share one lock-free flag: the handler only stores true, the main
 * loop takes and clears it, and a nested loop only reads it.
 */
#include "player/platform/termination_signal.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler needs a lock-free flag");

extern "C" void OnTerminationSignal(int) {
  g_requested.store(true, std::memory_order_relaxed);
}

}  // namespace

void CatchTerminationSignals() {
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  // The handler goes after one signal: a second one finds the default action.
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool TakeTerminationRequest() {
  // The read and the clear are one step, so a signal caught between them is not lost.
  return g_requested.exchange(false, std::memory_order_relaxed);
}

bool TerminationPending() {
  return g_requested.load(std::memory_order_relaxed);
}

void RequestTermination() {
  g_requested.store(true, std::memory_order_relaxed);
}
