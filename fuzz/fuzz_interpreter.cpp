// Compiled scripts from anywhere: any file must run for a bounded number of
// frames without a crash, a read outside the script, or a step that never
// returns. Every script the input jumps to is the input again, and a
// mini-game hands back to it as the real one would.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "tests/core/test_engine.h"
#include "player/core/engine.h"
#include "player/platform/headless/headless_platform.h"
#include "player/script/interpreter.h"
#include "player/script/script_state.h"
#include "player/game/running_game.h"
#include "player/persist/file_persistence.h"
#include "tests/core/inert_hooks.h"

namespace {

constexpr int kFrames = 16;

class QuietPlatform : public HeadlessPlatform {
 public:
  explicit QuietPlatform(const PlatformOptions& options) : HeadlessPlatform(options) {}
  void MessageBox(const char*, const char*) override { ++boxes; }
  int boxes = 0;
};

class InputHooks : public InertScriptHooks {
 public:
  InputHooks(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  std::unique_ptr<uint8_t[]> ReadScript(Engine&, const char*, size_t* size,
                                        std::string*) override {
    // Exactly the input's bytes, so that a read past the end is seen.
    auto bytes = std::make_unique<uint8_t[]>(size_);
    if (size_) std::memcpy(bytes.get(), data_, size_);
    *size = size_;
    return bytes;
  }
  uint32_t Random(Engine&) override { return next_ = next_ * 1103515245u + 12345u; }

 private:
  const uint8_t* data_;
  size_t size_;
  uint32_t next_ = 1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TestEngineOn<QuietPlatform> t;
  QuietPlatform& platform = t.platform;
  Engine& engine = t.engine;
  SetScriptHooks(engine, std::make_unique<InputHooks>(data, size));
  InstallScriptEngine(engine);
  ScriptState& s = *engine.script;

  StartNewGame(engine);
  LoadScript(engine, "fuzz");
  for (int frame = 0; frame < kFrames; ++frame) {
    if (engine.mode == kModeMiniGame) {
      LoadScript(engine, "fuzz");
      engine.mode = kModeScript;
    }
    if (engine.mode != kModeScript && engine.mode != kModeStoryEnd) break;
    engine.DispatchMode();
    if (s.stream && s.position > s.streamSize) __builtin_trap();
    if (!s.stream && engine.mode == kModeScript && platform.boxes == 0 && s.loadError.empty()) {
      __builtin_trap();  // a scene without a script that nobody reported
    }
  }
  // A stopped scene is reported exactly once.
  if (platform.boxes > 1) __builtin_trap();
  return 0;
}
