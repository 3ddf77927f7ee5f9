// Input scripts come from users' files: any bytes must parse or be refused
// with a message, never crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/platform/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<ScriptedEvent> events;
  std::string error;
  const bool ok =
      ParseInputScript(std::string(reinterpret_cast<const char*>(data), size), &events, &error);
  if (ok != error.empty() && ok) __builtin_trap();
  for (size_t i = 1; i < events.size(); ++i) {
    if (events[i - 1].frame > events[i].frame) __builtin_trap();
  }
  return 0;
}
