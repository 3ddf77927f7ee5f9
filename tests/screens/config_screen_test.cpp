// The system configuration screen opened from the title: switches and
// sliders stored, shown in the popup menu and applied at once, and the
// system-voice picker.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../scene/scene_harness.h"
#include "manual_device.h"
#include "player/audio/plugin_loader.h"
#include "player/audio/sound_manager.h"
#include "player/scene/layer.h"
#include "player/text/message_window.h"
#include "screen_harness.h"
#include "test_sounds.h"

namespace {

// A tap on a virtual point, in the 640 x 480 picture.
std::string TapAt(int frame, int32_t vx, int32_t vy) {
  // Four fifths maps the 800 x 600 virtual space to the picture the input lines address, so (400,
  // 330) becomes (320, 264). The tap is on one frame and the release on the next.
  const std::string at = std::to_string(vx * 4 / 5) + " " + std::to_string(vy * 4 / 5);
  return std::to_string(frame) + " tap " + at + "\n" + std::to_string(frame + 1) + " release " +
         at + "\n";
}
std::string TwoTaps(int frame, int32_t vx, int32_t vy) {
  // Two taps six frames apart: a first tap can only select an item, and the second one acts on it.
  return TapAt(frame, vx, vy) + TapAt(frame + 6, vx, vy);
}

// Past the start prompt (frame 500), item 3 of the title twice: the screen
// is open from frame 521.
const std::string kToConfig = "500 press C\n501 release C\n" + TwoTaps(510, 400, 330);

int32_t WindowBodyAlpha(const Scene& scene) {
  const Layer* body = scene.GetLayer(kLayerWindowBody);
  // Returns -1 when there is no window body layer.
  return body != nullptr ? body->item.alpha : -1;
}

// One step of a run: the input from its frame on and what the screen shows
// ten frames later.
struct ConfigStep {
  const char* what;
  std::string input;
  std::function<void(const TitleFrame&)> check;
};

// `opened` runs once the screen is open (the title's system voices have
// replaced what the voice slot held by then).
void RunConfigSteps(const std::vector<ConfigStep>& steps, SoundManager* sound,
                    const std::function<void(Engine&)>& setup = nullptr,
                    const std::function<void(const TitleFrame&)>& opened = nullptr) {
  std::string input = kToConfig;
  std::map<int64_t, size_t> checks;
  // Each step gets a 30-frame slot starting at 530. Its input is shifted to the slot's start, and
  // its check runs 20 frames in. For example, step 0's "0 tap" becomes "530 tap" and is checked at
  // 550.
  int frame = 530;
  for (size_t i = 0; i < steps.size(); ++i) {
    std::string in = steps[i].input;
    // Frame numbers in a step count from its start.
    std::string shifted;
    size_t pos = 0;
    // Every input line, the last one included, must end with a newline.
    while (pos < in.size()) {
      const size_t end = in.find('\n', pos);
      const std::string line = in.substr(pos, end - pos);
      const size_t space = line.find(' ');
      // Adds the slot's start to the leading frame number and keeps the rest of the line from the
      // space onwards.
      shifted += std::to_string(frame + std::stoi(line.substr(0, space))) + line.substr(space) + "\n";
      pos = end + 1;
    }
    input += shifted;
    checks[frame + 20] = i;
    frame += 30;
  }
  size_t done = 0;
  // Runs until 5 frames past the last slot, which covers the last check at frame - 10.
  RunTitle(input, frame + 5, setup,
           [&](const TitleFrame& f) {
             if (f.frame == 528) {
               EXPECT_EQ(f.engine.mode, kModeSystemConfig);
               DumpFrame("config_open.png", f.shown);
               // The opened screen is compared with a stored checksum of a render; DumpFrame
               // writes that render for a look.
               EXPECT_EQ(FrameChecksum(f.shown), 11876520180907297046ull) << "config_open";
               if (opened) opened(f);
             }
             auto it = checks.find(f.frame);
             if (it == checks.end()) return;
             SCOPED_TRACE(steps[it->second].what);
             steps[it->second].check(f);
             ++done;
           },
           sound);
  // Makes sure that every step's check frame was reached.
  EXPECT_EQ(done, steps.size());
}

TEST(ConfigScreen, SwitchesPickerAndBackFromTheTitle) {
  const std::vector<ConfigStep> steps = {
      {"the transparency switch off: the window turns opaque whatever WINDOW_TRANS holds",
       "0 tap 228 85\n1 release 228 85\n6 tap 228 85\n7 release 228 85\n",
       [](const TitleFrame& f) {
         EXPECT_EQ(f.engine.settings.transparency, 0);
         EXPECT_EQ(WindowBodyAlpha(f.scene), 256);
         EXPECT_EQ(f.config.selected(), kConfigNone);
         ASSERT_FALSE(f.hooks.marks.empty());
         EXPECT_EQ(f.hooks.marks.back(), std::make_pair(kSettingTransparency, 0));
       }},
      {"and on again: WINDOW_TRANS 5 of 10",
       "0 tap 228 85\n1 release 228 85\n6 tap 228 85\n7 release 228 85\n",
       [](const TitleFrame& f) {
         EXPECT_EQ(f.engine.settings.transparency, 1);
         EXPECT_EQ(WindowBodyAlpha(f.scene), 128);
       }},
      {"the WINDOW_TRANS slider's first box sets 0 at once",
       TapAt(0, 528 + 6, 332 + 7),
       [](const TitleFrame& f) {
         EXPECT_EQ(f.engine.settings.windowTrans, 0);
         EXPECT_EQ(WindowBodyAlpha(f.scene), 0);
         EXPECT_EQ(f.hooks.marks.back(), std::make_pair(kSettingWindowTrans, 0));
       }},
      {"the effects switch: a first tap only selects it", TapAt(0, 286, 152),
       [](const TitleFrame& f) {
         EXPECT_EQ(f.engine.settings.effectUse, 1);
         EXPECT_EQ(f.config.selected(), kConfigEffects);
       }},
      {"the mascot opens the picker", TwoTaps(0, 220, 382),
       [](const TitleFrame& f) {
         EXPECT_EQ(f.engine.mode, kModeVoicePicker);
         DumpFrame("config_picker.png", f.shown);
         EXPECT_EQ(FrameChecksum(f.shown), 6270694585715002677ull) << "config_picker";
       }},
      {"the sixteenth character, which no menu item shows", TwoTaps(0, 530, 418),
       [](const TitleFrame& f) {
         EXPECT_EQ(f.engine.mode, kModeSystemConfig);
         EXPECT_EQ(f.engine.settings.mascotVoice, 15);
         EXPECT_EQ(f.hooks.marks.back(), std::make_pair(kSettingMascotVoice, 15));
         EXPECT_EQ(f.config.selected(), kConfigNone);
         const Layer* mascot = f.scene.GetLayer(221);
         ASSERT_NE(mascot, nullptr);
         // With 104 virtual units per character, index 15 starts at 104 * 15 * 4 / 5 = 1248
         // pixels.
         EXPECT_EQ(mascot->item.src.left, 104 * 15 * 4 / 5);
         DumpFrame("config_mascot15.png", f.shown);
         EXPECT_EQ(FrameChecksum(f.shown), 4164897495229428356ull) << "config_mascot15";
       }},
      {"in the picker a tap outside selects 16, a second cancels",
       TwoTaps(0, 220, 382) + TwoTaps(12, 20, 20),
       [](const TitleFrame& f) {
         EXPECT_EQ(f.engine.mode, kModeSystemConfig);
         EXPECT_EQ(f.engine.settings.mascotVoice, 15);
       }},
      {"the voice screen replaces the configuration screen", TwoTaps(0, 589, 386),
       [](const TitleFrame& f) {
         EXPECT_EQ(f.engine.mode, kModeVoiceConfig);
         DumpFrame("config_voices.png", f.shown);
         EXPECT_EQ(FrameChecksum(f.shown), 582269711075617142ull) << "config_voices";
       }},
      {"a character's switch turns its voices off", TwoTaps(0, 324, 156),
       [](const TitleFrame& f) {
         EXPECT_EQ(f.engine.settings.charVoiceUse[0], 0);
         EXPECT_EQ(f.engine.settings.charVoiceUse[1], 1);
         EXPECT_EQ(f.hooks.marks.back(), std::make_pair(kSettingCharVoiceUse01, 0));
       }},
      {"all off, then the last character's switch on", TwoTaps(0, 143, 278) + TwoTaps(12, 594, 426),
       [](const TitleFrame& f) {
         for (int k = 0; k < 15; ++k) EXPECT_EQ(f.engine.settings.charVoiceUse[k], 0) << k;
         EXPECT_EQ(f.engine.settings.charVoiceUse[15], 1);
         DumpFrame("config_voices_last_on.png", f.shown);
       }},
      {"KEY_A rebuilds the configuration screen", "0 press A\n1 release A\n",
       [](const TitleFrame& f) {
         EXPECT_EQ(f.engine.mode, kModeSystemConfig);
         // Layer 226 existing again shows that the configuration screen was rebuilt.
         EXPECT_NE(f.scene.GetLayer(226), nullptr);
       }},
      {"KEY_A goes back to the title's menu", "0 press A\n1 release A\n",
       [](const TitleFrame& f) {
         EXPECT_EQ(f.engine.mode, kModeTitle);
         EXPECT_EQ(f.engine.subState, kTitleMenuState);
         // Going back to the title frees layer 220 and its picture.
         EXPECT_EQ(f.scene.GetLayer(220), nullptr);
         EXPECT_EQ(f.scene.images.Get(220), nullptr);
       }},
  };
  RunConfigSteps(steps, nullptr);
}

TEST(ConfigScreen, VolumeBoxesSetTheSettingAndTheChannelAtOnce) {
  HeadlessPlatform pluginHost{PlatformOptions{}};
  DecoderPlugins plugins;
  plugins.Load(pluginHost, VELVIN_BIN_DIR);
  ASSERT_TRUE(plugins.mp3().loaded());
  const std::string folder = MakeTempFolder("screens_volume");
  WriteBytes(folder + "001.mp3", MakeMp3({22050, 1, 2000, 440, 12000}));
  ManualDevice device;
  // The device is driven by hand, and the clock always reads 0.
  SoundManager sound(plugins, &device, [] { return 0u; });
  sound.OpenOutput(22050);

  // Box k of a volume row sets 10 k; MASTER_VOL 50 halves what the channel
  // gets.
  struct Box {
    const char* what;
    int32_t y, k, slot;
    SettingKey key;
  };
  const std::vector<Box> boxes = {{"sixth voice box", 152, 6, kVoiceSlot, kSettingVoiceVol},
                                  {"first music box", 107, 1, kMusicSlot, kSettingMusicVol},
                                  {"tenth effects box", 197, 10, kEffectSlot, kSettingSeVol}};
  std::vector<ConfigStep> steps;
  for (const Box& b : boxes) {
    // The sixth voice box is tapped at (612, 159). It stores 60, and the channel gets 60 * 50 /
    // 100 = 30 because MASTER_VOL is 50.
    steps.push_back({b.what, TapAt(0, 528 + 13 * b.k + 6, b.y + 7), [&sound, b](const TitleFrame& f) {
                       const int32_t value = 10 * b.k;
                       const int32_t stored = b.key == kSettingVoiceVol   ? f.engine.settings.voiceVol
                                              : b.key == kSettingMusicVol ? f.engine.settings.musicVol
                                                                          : f.engine.settings.seVol;
                       EXPECT_EQ(stored, value);
                       EXPECT_EQ(sound.ChannelVolume(b.slot), value * 50 / 100);
                       EXPECT_EQ(f.hooks.marks.back(), std::make_pair(b.key, value));
                     }});
  }
  auto opened = [&](const TitleFrame& f) {
    // The sounds played here stand for the script's music and effect.
    f.player.sound()->musicTrack = 1;
    f.player.sound()->effect = 1;
    for (int slot : {kMusicSlot, kEffectSlot, kVoiceSlot}) {
      // Every channel must be playing before the boxes are tapped, so that ChannelVolume reports
      // the volume that was just applied.
      ASSERT_EQ(sound.PlaySound(slot, "001.mp3", folder, nullptr, 50, 0, true, true, true), 1);
    }
  };
  // The setup sets MASTER_VOL to 50 before the title runs, which halves every channel volume the
  // checks expect.
  RunConfigSteps(steps, &sound, [](Engine& e) { e.settings.masterVol = 50; }, opened);
  // Removes the temporary folder with the generated sound.
  std::filesystem::remove_all(folder);
}

}  // namespace
