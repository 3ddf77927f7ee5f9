// Saving and loading a running scene: assembled scripts played by the real
// display and sound commands, a save of the snapshot the page took, then a
// load after the scene has moved on.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "player/audio/plugin_loader.h"
#include "player/audio/sound_manager.h"
#include "player/audio/sound_requests.h"
#include "player/persist/save_game.h"
#include "tests/core/test_support.h"
#include "tests/script/scene_fixture.h"
#include "persist/save_connections_probe.h"

namespace {

namespace fs = std::filesystem;

struct SaveSceneHarness : SceneHarness {
  DecoderPlugins plugins;
  SoundManager manager{plugins, nullptr, [] { return 0u; }};
  SoundRequests sound{manager};
  TempFolder temp;
  std::string folder = temp.path();
  SaveConnectionsProbe v;

  SaveSceneHarness()
      : SceneHarness(MakeTestPicturePack("save-scene", {{"bg\\wide", 1600, 600, 0}})) {
    engine.paths.saveFolder = folder;
    // Nothing is played: the requests only keep their records.
    engine.settings.pcm = 0;
    engine.settings.sePlay = 0;
    sv.sound = [this](Engine&) { return &sound; };
    sv.takeSnapshot = [](Engine& e) { e.saves->TakeSnapshot(e); };
    engine.saves->Connect(v);
    v.scene = [this](Engine&) { return &commands; };
    v.sound = [this](Engine&) { return &sound; };
  }
};

// Music restarts looping whatever mode it was started with; of the effects
// only a looping one comes back.
TEST(SaveScene, LoadRestartsTheMusicLoopingAndOnlyALoopingEffect) {
  struct Case {
    const char* sound;  // played before the page
    int music, musicLoop, effect, effectLoop;  // after the load
  } const cases[] = {
      {"Music 3 0", 3, 1, -1, 0},
      {"Music 3 2", 3, 1, -1, 0},  // played once before the save
      {"SoundEffect 5 1", -1, 0, 5, 1},
      {"SoundEffect 5 0", -1, 0, -1, 0},
      {"Music 7 2\nSoundEffect 6 1", 7, 1, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sound);
    SaveSceneHarness h;
    h.Add("t", std::string(c.sound) + "\nText \"a\"\nPageWait\nStopMusic\nSoundEffect 255 0\n"
                                      "Text \"b\"\nPageWait\n");
    ASSERT_TRUE(h.Start("t"));
    h.FrameAt(0);  // shows the message window
    h.FrameAt(16);  // the page's first frame takes the snapshot
    ASSERT_TRUE(h.engine.saves->SaveGame(h.engine, 0));
    // The scene moves on: the music and the effect stop.
    h.sound.musicTrack = h.sound.effect = -1;
    h.sound.musicLoop = h.sound.effectLoop = 0;
    ASSERT_TRUE(h.engine.saves->LoadGame(h.engine, 0));
    EXPECT_EQ(h.sound.musicTrack, c.music);
    EXPECT_EQ(h.sound.musicLoop, c.musicLoop);
    EXPECT_EQ(h.sound.effect, c.effect);
    EXPECT_EQ(h.sound.effectLoop, c.effectLoop);
  }
}

// A background moved before the page comes back where the move left it, the
// picture as well as the record.
TEST(SaveScene, LoadPutsAMovedBackgroundWhereTheMoveLeftIt) {
  SaveSceneHarness h;
  h.Add("t", "Background bg\\wide\nBackgroundMove -300 -20 1\nText \"a\"\nPageWait\n");
  ASSERT_TRUE(h.Start("t"));
  h.FrameAt(0);
  h.FrameAt(16);
  ASSERT_TRUE(h.engine.saves->SaveGame(h.engine, 0));
  ASSERT_TRUE(h.engine.saves->LoadGame(h.engine, 0));
  const Layer* layer = h.L(kSlotBackground);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(SceneHarness::PosX(*layer), -300);
  EXPECT_EQ(SceneHarness::PosY(*layer), -20);
  EXPECT_EQ(h.commands.background.x, -300);
  EXPECT_EQ(h.commands.background.y, -20);
}

}  // namespace
