// An engine on the headless platform whose scripts come from assembled
// sources instead of the graphics pack, with hooks that record what the
// interpreter asks of the other subsystems.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/core/test_engine.h"
#include "player/core/engine.h"
#include "player/platform/headless/headless_platform.h"
#include "player/script/interpreter.h"
#include "player/script/script_state.h"
#include "player/game/running_game.h"
#include "player/persist/file_persistence.h"
#include "tools/mesasm/assembler.h"
#include "core/inert_hooks.h"

struct ScriptHookLog {
  std::map<std::string, std::vector<uint8_t>> files;  // by member name
  std::vector<std::string> reads;
  std::vector<uint32_t> randoms;  // handed out in turn, then 0
  size_t nextRandom = 0;
  int effectStops = 0;
  int newGames = 0;
  int releases = 0;
  int endOfSteps = 0;
};

class RecordingScriptHooks : public ScriptHooks {
 public:
  explicit RecordingScriptHooks(ScriptHookLog* log) : log_(log) {}
  std::unique_ptr<uint8_t[]> ReadScript(Engine&, const char* member, size_t* size,
                                        std::string* why) override {
    log_->reads.push_back(member);
    const auto found = log_->files.find(member);
    if (found == log_->files.end()) {
      *why = "not in the test's files";
      return nullptr;
    }
    *size = found->second.size();
    auto bytes = std::make_unique<uint8_t[]>(*size + 1);
    if (*size) std::memcpy(bytes.get(), found->second.data(), *size);
    return bytes;
  }
  void StopSceneEffect(Engine&) override { ++log_->effectStops; }
  void ResetForNewGame(Engine&) override { ++log_->newGames; }
  void ReleaseScene(Engine&) override { ++log_->releases; }
  void EndOfStep(Engine&) override { ++log_->endOfSteps; }
  uint32_t Random(Engine&) override {
    return log_->nextRandom < log_->randoms.size() ? log_->randoms[log_->nextRandom++] : 0;
  }

 private:
  ScriptHookLog* log_;
};

struct ScriptHarness : TestEngine {
  ScriptHookLog log;
  ScriptState& s = *engine.script;

  ScriptHarness() {
    SetScriptHooks(engine, std::make_unique<RecordingScriptHooks>(&log));
    InstallScriptEngine(engine);
  }

  static std::string Member(const std::string& name) { return "AdvData\\mes\\" + name + ".mes"; }

  // Assembles the source as the script of that name.
  void Add(const std::string& name, const std::string& source) {
    const MesAssembly a = AssembleMes(source);
    ASSERT_TRUE(a.ok) << name << ": " << a.error;
    log.files[Member(name)] = a.bytes;
  }
  // A script made of these stream bytes, with an empty head.
  void AddStream(const std::string& name, const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> file = {0, 0, 0, 0};
    file.insert(file.end(), stream.begin(), stream.end());
    log.files[Member(name)] = file;
  }
  // A new game in that script.
  bool Start(const std::string& name) {
    StartNewGame(engine);
    return LoadScript(engine, name.c_str()) == 1;
  }
  // One frame of whatever mode the engine is in.
  void Frame() { engine.DispatchMode(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  int16_t Cell(int bank, int index) const {
    return s.variables.Get(CellOf(static_cast<uint16_t>(bank), static_cast<uint16_t>(index)));
  }
  void SetCell(int bank, int index, int value) {
    s.variables.Set(CellOf(static_cast<uint16_t>(bank), static_cast<uint16_t>(index)), value);
  }
  // Position of the first Label with that text in the loaded stream.
  uint32_t LabelAt(const char* label) { return static_cast<uint32_t>(FindLabel(s, label)); }
  const std::vector<std::string>& Boxes() const { return platform.MessageBoxes(); }
};
