// The volume commands reach what plays at once.
#include <gtest/gtest.h>

#include <filesystem>

#include "manual_device.h"
#include "menu_harness.h"
#include "player/audio/sound_manager.h"
#include "player/audio/sound_requests.h"
#include "test_sounds.h"

namespace {

using namespace menu_id;

TEST(MenuVolume, VolumeCommandsReachThePlayingChannelsAtOnce) {
  HeadlessPlatform pluginHost{PlatformOptions{}};
  DecoderPlugins plugins;
  // The plugins are loaded from the build's binary folder; without the mp3 decoder nothing could
  // play, so the test stops there.
  plugins.Load(pluginHost, VELVIN_BIN_DIR);
  ASSERT_TRUE(plugins.mp3().loaded());
  const std::string folder = MakeTempFolder("menu_volume");
  WriteBytes(folder + "001.mp3", MakeMp3({22050, 1, 2000, 440, 12000}));

  const struct {
    const char* name;
    int32_t musicVol, masterVol;
    int32_t id;
    int32_t music, voice, effect;  // channel volumes after the command
  } cases[] = {
      {"master 40% with music at 80", 80, 100, kMasterVolFirst + 6, 32, 40, 40},
      {"music 50% under master 60", 100, 60, kMusicVolFirst + 5, 30, 60, 60},
      {"voice 70% under master 100", 100, 100, kVoiceVolFirst + 3, 100, 70, 100},
      {"effects 10%", 100, 100, kSeVolFirst + 9, 100, 100, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManualDevice device;
    // Every iteration gets its own output device, sound manager and harness, so channel volumes
    // never carry over between cases.
    SoundManager sound(plugins, &device, [] { return 0u; });
    sound.OpenOutput(22050);
    MenuHarness h;
    h.engine.sound = &sound;
    h.engine.settings.musicVol = c.musicVol;
    h.engine.settings.masterVol = c.masterVol;
    // The music plays at music volume scaled by master: 80 * 100 / 100 = 80 in the first case,
    // where the 40% master command then gives 80 * 40 / 100 = 32 for music and 40 for voice and
    // effects.
    const int32_t start = c.musicVol * c.masterVol / 100;
    for (int slot : {kMusicSlot, kEffectSlot, kVoiceSlot}) {
      ASSERT_EQ(sound.PlaySound(slot, "001.mp3", folder, nullptr,
                                slot == kMusicSlot ? start : c.masterVol, 0, true, true, true),
                1);
    }
    SoundRequests requests(sound);
    requests.musicTrack = 1;
    requests.effect = 4;
    // The command reaches the playing channels through these requests, which the sound action
    // returns.
    h.actions.sound = [&](Engine&) { return &requests; };
    h.Command(c.id);
    EXPECT_EQ(sound.ChannelVolume(kMusicSlot), c.music);
    EXPECT_EQ(sound.ChannelVolume(kVoiceSlot), c.voice);
    EXPECT_EQ(sound.ChannelVolume(kEffectSlot), c.effect);
    h.engine.sound = nullptr;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
