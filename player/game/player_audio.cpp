/*
 * Builds the sound stack: the given desktop device, or else a headless one on the platform's
 * millisecond clock, under a SoundManager that decodes through the plug-ins. The clock captures
 * the platform by reference, so the platform must outlive this object. Once Close has run, Pause,
 * Resume, Pump and further Close calls do nothing.
 */
#include "player/game/player_audio.h"

PlayerAudio::PlayerAudio(Platform& platform, std::unique_ptr<AudioDevice> desktopDevice,
                         const std::string& wavPath) {
  auto clock = [&platform] { return platform.Milliseconds(); };
  if (desktopDevice) {
    device_ = std::move(desktopDevice);
  } else {
    auto device = MakeHeadlessAudioDevice(clock, wavPath);
    headless_ = device.get();
    device_ = std::move(device);
  }
  sound_ = std::make_unique<SoundManager>(plugins_, device_.get(), clock);
}

PlayerAudio::~PlayerAudio() {
  Close();
  // Reset here so the manager is gone before the device it was handed as a raw pointer.
  sound_.reset();
}

void PlayerAudio::Pause() {
  if (device_ && !closed_) sound_->SuspendOutput();
}

void PlayerAudio::Resume() {
  if (device_ && !closed_) sound_->ResumeOutput();
}

void PlayerAudio::Close() {
  if (!device_ || closed_) return;
  closed_ = true;
  sound_->CloseOutput();
  if (headless_ != nullptr) headless_->FinishRecording();
}

void PlayerAudio::Pump() {
  if (headless_ != nullptr && !closed_) headless_->Pump();
}
