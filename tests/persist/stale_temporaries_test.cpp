// What a write killed half-way leaves in the save folder is cleared when the
// player first uses the folder, and nothing else there is touched.
#include "tests/core/test_engine.h"
#include "player/persist/stale_temporaries.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "player/core/engine.h"
#include "player/platform/headless/headless_platform.h"
#include "player/game/running_game.h"
#include "player/persist/file_persistence.h"
#include "tests/core/test_support.h"
#include "core/inert_hooks.h"

namespace {

namespace fs = std::filesystem;

TEST(StaleTemporaries, FirstUseOfTheSaveFolderRemovesOnlyOldTemporariesOfItsOwnFiles) {
  TempFolder temp;
  const fs::path folder = temp.path();
  struct Case {
    const char* name;
    bool old;
    bool removed;
  } const cases[] = {
      {"save001.dat.tmp-aB3xYz", true, true},
      {"save500.dat.tmp-000000", true, true},
      {"save503.dat.tmp-Zz9Zz9", true, true},  // the last quick slot
      {"system.dat.tmp-Q1w2E3", true, true},
      {"system.dat.damaged.tmp-abcdef", true, true},
      {"save001.dat.tmp-fresh1", false, false},  // may be another player's write under way
      {"save504.dat.tmp-abcdef", true, false},   // no such slot
      {"save1.dat.tmp-abcdef", true, false},
      {"velvin.cfg.tmp-abcdef", true, false},
      {"notes.txt.tmp-abcdef", true, false},
      {"save001.dat.tmp-abc", true, false},
      {"save001.dat.tmp-abcdefg", true, false},
      {"save001.dat.tmp-ab.def", true, false},
      {"save001.dat", true, false},
      {"system.dat", true, false},
  };
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const Case& c : cases) {
    std::ofstream(folder / c.name) << "partly written";
    if (c.old) fs::last_write_time(folder / c.name, longAgo);
  }
  // A folder and a link of a temporary's name are not files it wrote.
  fs::create_directory(folder / "save002.dat.tmp-folder");
  fs::last_write_time(folder / "save002.dat.tmp-folder", longAgo);
  fs::create_symlink(folder / "notes.txt.tmp-abcdef", folder / "save003.dat.tmp-linked");

  TestEngine t(EngineParts{});
  Engine& engine = t.engine;
  engine.paths.saveFolder = temp.path();
  engine.persistence().ReadSystemData(engine);

  for (const Case& c : cases) {
    EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
  }
  EXPECT_TRUE(fs::is_directory(folder / "save002.dat.tmp-folder"));
  EXPECT_TRUE(fs::is_symlink(folder / "save003.dat.tmp-linked"));
  // A missing folder is no failure.
  EXPECT_EQ(RemoveStaleTemporaries((folder / "absent").string()), 0);
}

}  // namespace
