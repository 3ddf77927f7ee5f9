// The entry sequence's questions answered by a test: the hooks and the
// persistence it builds (inert hooks and the real files unless it says
// otherwise), no decoder plug-ins, a data folder that is always there unless
// the test finds its own, and what it prepares once the engine runs.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "player/game/entry.h"
#include "player/persist/file_persistence.h"
#include "core/inert_hooks.h"

class TestEntry final : public PlayerEntry {
 public:
  std::function<std::unique_ptr<EngineHooks>()> hooks = [] {
    return std::make_unique<InertHooks>();
  };
  std::function<std::unique_ptr<PersistenceHooks>()> persistence = [] {
    return std::make_unique<FilePersistence>();
  };
  std::function<bool(Engine&, std::string* where, std::string* fault)> findData =
      [](Engine&, std::string* where, std::string*) {
        *where = "data/";
        return true;
      };
  std::function<void(Engine&, RunningGame&)> prepare = [](Engine&, RunningGame&) {};
  bool failed = false;

  std::unique_ptr<EngineHooks> MakeHooks() override { return hooks(); }
  std::unique_ptr<PersistenceHooks> MakePersistence() override { return persistence(); }
  void LoadPlugins(Platform&, const std::string&) override {}
  void UnloadPlugins() override {}
  bool FindData(Engine& engine, std::string* where, std::string* fault) override {
    return findData(engine, where, fault);
  }
  void Prepare(Engine& engine, RunningGame& game) override { prepare(engine, game); }
  void Failed() override { failed = true; }
};
