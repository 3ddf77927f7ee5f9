// Starts, stops, fades, replaces and suspends channels from the main thread
// while a device thread of its own runs the mixer. Meant for the thread
// sanitizer (scripts/build tsan test_audio); under the other builds it still
// checks that nothing deadlocks, leaks or touches freed memory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "player/audio/sound_manager.h"
#include "player/platform/headless/headless_audio_device.h"
#include "player/platform/headless/headless_platform.h"
#include "player/platform/sdl/sdl_audio_device.h"
#include "test_sounds.h"

namespace {

// The headless device pumped by its own thread on a fast clock, and SDL's
// audio thread through its dummy driver at real time (fewer changes).
class SoundStress : public ::testing::TestWithParam<const char*> {};

TEST_P(SoundStress, ChannelChangesWhileTheMixerRuns) {
  const bool sdl = std::string(GetParam()) == "sdl";
  DecoderPlugins plugins;
  HeadlessPlatform platform{PlatformOptions{}};
  plugins.Load(platform, VELVIN_BIN_DIR);
  ASSERT_TRUE(plugins.mp3().loaded() && plugins.ogg().loaded());
  const std::string folder = MakeTempFolder("stress");
  WriteBytes(folder + "001.mp3", MakeMp3({22050, 1, 300, 440}));
  WriteBytes(folder + "002.ogg", MakeOgg({44100, 2, 300, 550}));
  WriteBytes(folder + "003.mp3", MakeMp3({44100, 2, 200, 660}, {128, false}));

  // Twenty times real time: the device thread finishes a buffer every few ms.
  const auto origin = std::chrono::steady_clock::now();
  auto clock = [origin] {
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - origin)
                                     .count() *
                                 20);
  };
  std::unique_ptr<AudioDevice> device;
  if (sdl) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    device = std::make_unique<SdlAudioDevice>();
  } else {
    auto headless = std::make_unique<HeadlessAudioDevice>(clock);
    headless->StartPumpThread();
    device = std::move(headless);
  }
  ASSERT_TRUE(device->PlaysOnItsOwn());
  {
    SoundManager sound(plugins, device.get(), clock);
    sound.OpenOutput(22050);
    if (!sound.outputOpen()) GTEST_SKIP() << "no audio driver";
    std::mt19937 rng(20261212);
    const int slots[] = {kMusicSlot, kEffectSlot, kVoiceSlot, 33, 63};
    const char* names[] = {"001.mp3", "002.mp3", "003.ogg", "missing.mp3"};
    const int changes = sdl ? 80 : 600;
    for (int i = 0; i < changes; ++i) {
      const int slot = slots[rng() % 5];
      switch (rng() % 9) {
        case 0:
        case 1:
        case 2:
          sound.SetPreferOgg(static_cast<int>(rng() % 2));
          sound.PlaySound(slot, names[rng() % 4], folder, nullptr, static_cast<int>(rng() % 110),
                          static_cast<int>(rng() % 3) * 100, rng() % 2 == 0, true, rng() % 2 == 0);
          break;
        case 3:
          sound.StopChannel(slot);
          break;
        case 4:
          sound.FadeOutChannel(slot, static_cast<int>(rng() % 400));
          break;
        case 5:
          sound.FadeInChannel(slot, static_cast<int>(rng() % 400));
          break;
        case 6:
          sound.SetChannelVolume(slot, static_cast<int>(rng() % 100));
          sound.GetPlayingPosition(slot);
          break;
        case 7:
          if (rng() % 8 == 0) {
            sound.SuspendOutput();
            sound.ResumeOutput();
          }
          break;
        default:
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          break;
      }
    }
    EXPECT_GT(sound.buffersQueued(), 3u) << "the mixer never ran";
    sound.StopAllChannels();
    for (int slot = 0; slot < kSoundSlots; ++slot) EXPECT_FALSE(sound.HasChannel(slot));
    sound.CloseOutput();
  }
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Devices, SoundStress, ::testing::Values("headless", "sdl"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
