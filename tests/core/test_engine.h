// An engine of a test's own, built as the player builds it: over a platform
// the test chooses (headless unless it says), with the hooks and persistence
// it gives (every seam answered by nothing and the real files unless it gives
// others), and the running game's parts (script, saves, message window slot,
// fonts). The game is released before the engine, as in the player.
//
// A test that runs the frame loop whole goes through the player's entry
// sequence instead, with a TestEntry (test_entry.h) or the game's own wiring.
#pragma once

#include <memory>
#include <utility>

#include "player/core/engine.h"
#include "player/game/running_game.h"
#include "player/persist/file_persistence.h"
#include "player/platform/headless/headless_platform.h"
#include "tests/core/inert_hooks.h"

struct EngineParts {
  std::unique_ptr<EngineHooks> hooks = std::make_unique<InertHooks>();
  std::unique_ptr<PersistenceHooks> persistence = std::make_unique<FilePersistence>();
};

template <class PlatformType>
struct TestEngineOn {
  TestEngineOn() : TestEngineOn(EngineParts{}, PlatformOptions{}) {}
  explicit TestEngineOn(EngineParts parts) : TestEngineOn(std::move(parts), PlatformOptions{}) {}
  template <class... PlatformArgs>
  TestEngineOn(EngineParts parts, PlatformArgs&&... platformArgs)
      : platform(std::forward<PlatformArgs>(platformArgs)...),
        engine(platform, std::move(parts.hooks), std::move(parts.persistence)),
        game(engine) {}
  TestEngineOn(const TestEngineOn&) = delete;
  TestEngineOn& operator=(const TestEngineOn&) = delete;

  PlatformType platform;
  Engine engine;
  RunningGame game;
};

using TestEngine = TestEngineOn<HeadlessPlatform>;
