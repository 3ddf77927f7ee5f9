// The system configuration screen (mode 50) with its switches and sliders,
// which apply at once, and the system-voice picker over it (mode 51).
#pragma once

#include <cstdint>
#include <memory>

#include "common/pack_reader.h"
#include "player/core/game_mode.h"
#include "player/core/settings.h"
#include "player/ui/screen_selection.h"

class Engine;
class GameActions;
class SoundManager;
struct Scene;

constexpr int32_t kConfigNone = 300;
constexpr int32_t kPickerOutside = 16;

// Items of the screen.
enum ConfigItem : int32_t {
  kConfigMascot = 0,
  kConfigTransparency = 1,
  kConfigEffects = 2,
  kConfigTextCut = 3,
  kConfigStrip = 4,  // highlighted only; confirming it does nothing
  kConfigVoices = 5,
  kConfigBack = 6,
  kConfigItemCount = 7,
};

// What a slider box of the pen sets: the setting and its value, or none.
struct SliderHit {
  SettingKey key = kSettingKeyCount;
  int32_t value = 0;
};
// The slider box under the pen (volumes 10..100 in ten boxes from x 541,
// WINDOW_TRANS 0..10 in eleven from x 528).
SliderHit SliderUnderPen(const Engine& engine);

class ConfigScreen {
 public:
  ConfigScreen(Scene& scene, SoundManager* sound, GameActions& actions)
      : scene_(scene), sound_(sound), actions_(actions) {}

  // Enters mode 50 over whatever mode runs now.
  void Open(Engine& engine);
  void Step(Engine& engine);        // mode 50
  void PickerStep(Engine& engine);  // mode 51
  void VoiceStep(Engine& engine);   // mode 52

  // Stores a setting, shows it in the popup menu and applies it.
  void ApplySetting(Engine& engine, SettingKey key, int32_t value);

  int32_t selected() const { return selection_.selected; }
  int32_t pickerSelected() const { return picker_.selected; }
  int32_t voiceSelected() const { return voices_.selected; }

 private:
  void Build(Engine& engine);
  void DrawSwitch(Engine& engine, int32_t item, bool highlighted);
  void DrawMascot(Engine& engine, bool highlighted);
  void DrawSlider(SettingKey key, int32_t value);
  ScreenItemLayer ItemLayer(Engine& engine, int32_t item) const;
  void Close(Engine& engine);
  void OpenPicker(Engine& engine);
  void ClosePicker(Engine& engine);
  void ApplyVolume(Engine& engine, SettingKey key, int32_t value);
  bool LoadPictures(Engine& engine, const char* const names[], int32_t count);
  void ClearLayers();
  void OpenVoices(Engine& engine);
  void CloseVoices(Engine& engine);
  ScreenItemLayer VoiceItem(Engine& engine, int32_t item) const;

  Scene& scene_;
  SoundManager* sound_;
  GameActions& actions_;
  PackReader pack_;
  ScreenSelection selection_;
  ScreenSelection picker_;
  ScreenSelection voices_;
  ScreenReturn return_;
};

// Registers modes 50 and 51; the title's configuration item and the
// quick-option panel open it through the returned screen.
std::shared_ptr<ConfigScreen> InstallConfigScreen(Engine& engine, Scene& scene, SoundManager* sound,
                                                  GameActions& actions);
