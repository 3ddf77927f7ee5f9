// The player's sound system as the entry assembles it: the decoder plug-ins,
// the output device of the platform in use and the sound manager over both.
#pragma once

#include <memory>
#include <string>

#include "player/audio/plugin_loader.h"
#include "player/audio/sound_manager.h"
#include "player/platform/audio_device.h"
#include "player/platform/headless/headless_audio_device.h"
#include "player/platform/platform.h"

class PlayerAudio {
 public:
  // desktopDevice: the output of a platform with sound of its own. Without
  // one (headless), a device that follows the platform's virtual clock,
  // recording to wavPath when it is not empty.
  PlayerAudio(Platform& platform, std::unique_ptr<AudioDevice> desktopDevice,
              const std::string& wavPath);
  ~PlayerAudio();

  // False when the recording file could not be created.
  bool ok() const { return device_ != nullptr; }

  DecoderPlugins& plugins() { return plugins_; }
  SoundManager& sound() { return *sound_; }

  void Pause();
  void Resume();
  // Closes the output for good and completes the recording.
  void Close();
  // Headless: plays the buffers due by the virtual clock. Called once per
  // frame so that a recording is the same on every run.
  void Pump();

 private:
  DecoderPlugins plugins_;
  std::unique_ptr<AudioDevice> device_;
  HeadlessAudioDevice* headless_ = nullptr;
  std::unique_ptr<SoundManager> sound_;
  bool closed_ = false;
};
