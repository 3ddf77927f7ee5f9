/*
 * Runs the system configuration screen, its character-voice picker and the per-character voice
 * screen, each as an engine mode whose handler is registered by InstallConfigScreen. Open loads
 * four pictures into slots 220..223 and builds layers 220..256. Step then moves a ScreenSelection
 * over the seven items, applies switches and slider taps at once through ApplySetting, and redraws
 * the changed layer. OpenPicker and OpenVoices switch the engine mode so that PickerStep or
 * VoiceStep runs on later frames. ClosePicker and CloseVoices return to mode kModeSystemConfig,
 * and Close frees every slot and layer before handing control back through return_.
 */
#include "player/ui/config_screen.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "player/audio/sound_manager.h"
#include "player/core/engine.h"
#include "player/core/input.h"
#include "player/imaging/image_slots.h"
#include "player/resources/data_folder_check.h"
#include "player/scene/layer.h"
#include "player/scene/scene.h"
#include "player/script/interpreter.h"
#include "player/script/script_state.h"
#include "player/text/message_window.h"
#include "player/ui/game_actions.h"
#include "player/ui/menu_commands.h"
#include "player/ui/title_screen.h"

namespace {

// Image slots filled by LoadPictures in order: the entries of a picture list go to slots
// kFirstImage, kFirstImage + 1, and so on, so these four match the order of the list in Build.
constexpr int32_t kSlotBackground = 220;
constexpr int32_t kSlotChips = 221;
constexpr int32_t kSlotMascots = 222;
constexpr int32_t kSlotButtons = 223;
constexpr int32_t kFirstImage = 220;
constexpr int32_t kLastImage = 223;

// Layer slots of the screen.
constexpr int32_t kLayerBackground = 220;
constexpr int32_t kLayerFirstItem = 221;  // 221..227
constexpr int32_t kLayerFixed = 228;      // 228..231
constexpr int32_t kLayerSliders = 232;    // bar and knob of each slider, 232..239
// At equal priority the lower slot is in front: the characters before the
// panel.
constexpr int32_t kLayerFirstMascot = 240;  // 240..255
constexpr int32_t kLayerPanel = 256;
constexpr int32_t kLastLayer = 256;

// Width of a full slider bar in screen units; DrawSlider scales each value to 0..138 of it.
constexpr int32_t kSliderLength = 138;
constexpr int32_t kSliderX = 528;
constexpr int32_t kPriority = 4;
constexpr int32_t kPanelPriority = 3;
constexpr ScreenBox kPanelBox = {208, 96, 400, 392};
constexpr int32_t kMascotCount = 16;
// Picker value meaning no character is selected; PickerStep treats any value of kMascotCount or
// more as none.
constexpr int32_t kPickerNone = 300;

// One slider row: the setting it drives, the y of its bar and knob, and the value that maps to the
// full kSliderLength.
struct Slider {
  SettingKey key;
  int32_t y;
  int32_t scale;  // the value that fills the bar
};
// The order here fixes the layer pair of each slider in DrawSlider: entry i uses bar layer 232 +
// 2i and knob layer 233 + 2i.
constexpr std::array<Slider, 4> kSliders = {{{kSettingMusicVol, 107, 100},
                                             {kSettingVoiceVol, 152, 100},
                                             {kSettingSeVol, 197, 100},
                                             {kSettingWindowTrans, 332, 10}}};

// Reads the stored value of one of the eight settings this screen shows; any other key reads as 0.
int32_t SettingOf(const Settings& s, SettingKey key) {
  switch (key) {
    case kSettingMusicVol: return s.musicVol;
    case kSettingVoiceVol: return s.voiceVol;
    case kSettingSeVol: return s.seVol;
    case kSettingWindowTrans: return s.windowTrans;
    case kSettingTransparency: return s.transparency;
    case kSettingEffectUse: return s.effectUse;
    case kSettingTextCutMode: return s.textCutMode;
    case kSettingMascotVoice: return s.mascotVoice;
    default: return 0;
  }
}

// Maps the three switch items to their settings; any item other than the first two falls to the
// text-cut setting, so it must only be called with a switch item.
SettingKey SwitchKey(int32_t item) {
  switch (item) {
    case kConfigTransparency: return kSettingTransparency;
    case kConfigEffects: return kSettingEffectUse;
    default: return kSettingTextCutMode;
  }
}

// Cell k of the 4 x 4 picker grid, 82 units apart; for example k = 5 is column 1, row 1, at (330,
// 218).
ScreenBox MascotBox(int32_t k) {
  return {248 + 82 * (k % 4), 136 + 82 * (k / 4), 72, 72};
}

}  // namespace

// Tests the ten or eleven 13-unit-wide boxes of each slider in kSliders order and returns the
// first hit; without a hit the key stays kSettingKeyCount.
SliderHit SliderUnderPen(const Engine& engine) {
  for (const Slider& s : kSliders) {
    const bool trans = s.key == kSettingWindowTrans;
    // Volume sliders start at box 1, so a volume cannot be set to 0 by tapping; the transparency
    // slider also has box 0 at x 528.
    for (int32_t k = trans ? 0 : 1; k <= 10; ++k) {
      if (TapInRect(engine, kSliderX + 13 * k, s.y, 13, 14)) {
        // A tap in x 567..579 on the music row is box 3, giving volume 30; the same box on the
        // transparency row gives 3.
        return {s.key, trans ? k : 10 * k};
      }
    }
  }
  return {};
}

// Builds the layer description of one main-screen item from the current settings, so callers
// rebuild it after a setting changes to show the new state.
ScreenItemLayer ConfigScreen::ItemLayer(Engine& engine, int32_t item) const {
  ScreenItemLayer l;
  l.layer = kLayerFirstItem + item;
  l.priority = kPriority;
  switch (item) {
    case kConfigMascot: {
      // MASCOT_VOICE is kept as read; the picture shows the nearest character.
      const int32_t m = std::clamp(engine.settings.mascotVoice, 0, kMascotCount - 1);
      // The stored voice is clamped only for the picture: a value of 20 shows character 15, cut
      // from x 1560 of the mascot sheet.
      l = {l.layer, kSlotMascots, 104 * m, 0, 104, 104, 104 * m, 104, 168, 330, kPriority};
      break;
    }
    case kConfigTransparency:
    case kConfigEffects:
    case kConfigTextCut: {
      // A switch that is on is cut from x 0 of the chip sheet and one that is off from x 72.
      const int32_t x = 72 * (1 - (SettingOf(engine.settings, SwitchKey(item)) != 0 ? 1 : 0));
      // Switch rows are 45 units apart: y 95, 140 and 185 for transparency, effects and text cut.
      const int32_t y = 95 + 45 * (item - kConfigTransparency);
      l = {l.layer, kSlotChips, x, 0, 72, 24, x, 24, 250, y, kPriority};
      break;
    }
    case kConfigStrip:
      l = {l.layer, kSlotChips, 633, 0, 159, 32, 633, 33, 514, 443, kPriority};
      break;
    case kConfigVoices:
      l = {l.layer, kSlotChips, 457, 1, 175, 31, 457, 33, 502, 371, kPriority};
      break;
    default:
      l = {l.layer, kSlotButtons, 0, 0, 112, 32, 0, 33, 608, 531, kPriority};
      break;
  }
  return l;
}

// Redraws the bar and knob of the slider for key; keys without a slider draw nothing.
void ConfigScreen::DrawSlider(SettingKey key, int32_t value) {
  for (size_t i = 0; i < kSliders.size(); ++i) {
    const Slider& s = kSliders[i];
    if (s.key != key) continue;
    // Values are clamped to the slider's range before scaling: volume 50 of 100 gives 50 * 138 /
    // 100 = 69, and transparency 3 of 10 gives 414 / 10 = 41.
    const int32_t length = std::clamp(value, 0, s.scale) * kSliderLength / s.scale;
    // Each slider owns two consecutive layers, so slider i must stay below 4 to fit within
    // 232..239.
    const int32_t bar = kLayerSliders + static_cast<int32_t>(i) * 2;
    // A bar of no length draws nothing (a zero source size would mean the
    // whole picture).
    if (length > 0) {
      CreateImageLayer(scene_, bar, kSlotChips, 144, 96, length, 8, kSliderX, s.y + 2, 0, 0,
                       kPriority);
    } else {
      FreeLayer(scene_, bar, true);
    }
    // The knob sits at the end of the bar, for example at x 597 for a volume of 50; at 0 it stands
    // alone at x 528.
    CreateImageLayer(scene_, bar + 1, kSlotChips, 144, 104, 6, 14, kSliderX + length, s.y, 0, 0,
                     kPriority);
  }
}

// Order matters: return_.Enter records where to come back to before the save menus are disabled
// and the layers are built.
void ConfigScreen::Open(Engine& engine) {
  return_.Enter(engine, kModeSystemConfig);
  actions_.EnableSaveMenus(engine, false);
  Build(engine);
}

// Loads the pictures in order and stops at the first that fails, showing a message box; pictures
// loaded before the failure stay in their slots until ClearLayers frees them.
bool ConfigScreen::LoadPictures(Engine& engine, const char* const names[], int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    // Errors accumulate in engine.errorFlags, unlike the gallery, which uses a local flag word.
    if (!LoadImageSlot(scene_.images, kFirstImage + i, names[i], pack_, engine.paths.imagePack,
                       engine.errorFlags, nullptr, nullptr)) {
      const std::string text = "The picture " + QuotedName(names[i]) +
                               " cannot be read from the graphics pack " +
                               engine.paths.imagePack + kPictureFaultEnd;
      engine.platform().MessageBox(text.c_str(), "Error");
      return false;
    }
  }
  return true;
}

// Frees every layer from 220 to 256, which also covers the picker panel and characters, and the
// four image slots of this screen.
void ConfigScreen::ClearLayers() {
  for (int32_t layer = kLayerBackground; layer <= kLastLayer; ++layer) {
    FreeLayer(scene_, layer, true);
  }
  for (int32_t slot = kFirstImage; slot <= kLastImage; ++slot) FreeImageSlot(scene_.images, slot);
}

// Draws the whole main screen from the current settings; if a picture fails to load it returns
// with nothing drawn.
void ConfigScreen::Build(Engine& engine) {
  static constexpr const char* kPictures[] = {
      "AdvData\\grp\\system\\systemconfig_bg", "AdvData\\grp\\system\\systemconfig_chip00",
      "AdvData\\grp\\system\\systemconfig_chip01", "AdvData\\grp\\system\\common_load_chip00"};
  if (!LoadPictures(engine, kPictures, 4)) return;
  // Priority 5 keeps the full-screen background behind the items, which use priority 4.
  CreateImageLayer(scene_, kLayerBackground, kSlotBackground, 0, 0, 800, 600, 0, 0, 0, 0, 5);
  for (int32_t item = 0; item < kConfigItemCount; ++item) {
    ShowItemLayer(scene_, ItemLayer(engine, item), false);
  }
  CreateImageLayer(scene_, kLayerFixed, kSlotChips, 72, 72, 72, 24, 250, 230, 0, 0, kPriority);
  CreateImageLayer(scene_, kLayerFixed + 1, kSlotChips, 305, 0, 151, 24, 528, 232, 0, 0,
                   kPriority);
  CreateImageLayer(scene_, kLayerFixed + 2, kSlotChips, 144, 96, kSliderLength, 8, kSliderX, 289,
                   0, 0, kPriority);
  CreateImageLayer(scene_, kLayerFixed + 3, kSlotChips, 144, 104, 6, 14, kSliderX + kSliderLength,
                   287, 0, 0, kPriority);
  // Sliders are drawn from the stored settings, so a value changed elsewhere shows correctly after
  // each rebuild.
  for (const Slider& s : kSliders) DrawSlider(s.key, SettingOf(engine.settings, s.key));
  // The rebuild starts with no item highlighted.
  selection_.Reset(kConfigNone);
}

// Stores the value first and then passes it to the engine hooks, so a hook sees the updated
// settings.
void ConfigScreen::ApplySetting(Engine& engine, SettingKey key, int32_t value) {
  SetSettingAndMark(nullptr, engine.settings, key, value);
  engine.hooks().MarkSetting(engine, key, value);
}

// Handles a slider tap: it stores and redraws the value, then carries it to the matching output.
void ConfigScreen::ApplyVolume(Engine& engine, SettingKey key, int32_t value) {
  ApplySetting(engine, key, value);
  DrawSlider(key, value);
  // Window transparency affects no sound; it reaches an open message window only while the
  // transparency switch is on.
  if (key == kSettingWindowTrans) {
    if (engine.messageWindow && engine.settings.transparency != 0) {
      ApplyWindowTransparency(*engine.messageWindow);
    }
    return;
  }
  // Without a sound manager the new volume is only stored and drawn.
  if (sound_ == nullptr) return;
  // The slider value is scaled by the master volume: 70 with a master of 50 gives 35.
  const int32_t volume = value * engine.settings.masterVol / 100;
  if (key == kSettingMusicVol) {
    const bool current = actions_.MusicCurrent(engine);
    // Music volume is applied only to the music that is current and not while a movie plays;
    // otherwise only the stored setting changes.
    if (current && !engine.hooks().MoviePlaying(engine)) sound_->SetChannelVolume(kMusicSlot, volume);
  } else if (key == kSettingVoiceVol) {
    sound_->SetChannelVolume(kVoiceSlot, volume);
  } else if (key == kSettingSeVol) {
    const bool current = actions_.EffectCurrent(engine);
    if (current) sound_->SetChannelVolume(kEffectSlot, volume);
  }
}

void ConfigScreen::Close(Engine& engine) {
  ClearLayers();
  actions_.EnableSaveMenus(engine, true);
  return_.Leave(engine);
}

void ConfigScreen::Step(Engine& engine) {
  // The sliders answer the pen at once.
  if (engine.input.tap != 0) {
    const SliderHit hit = SliderUnderPen(engine);
    if (hit.key != kSettingKeyCount) {
      // The tap is consumed so that selection_.Step on this frame cannot also read it as a pen
      // selection.
      engine.input.tap = 0;
      ApplyVolume(engine, hit.key, hit.value);
      if (selection_.selected != kConfigNone) {
        HighlightItemLayer(scene_, ItemLayer(engine, selection_.selected), false);
      }
      selection_.Reset(kConfigNone);
      return;
    }
  }
  // Keys step through items 0..6 and the pen picks an item by its drawn box.
  SelectionRules rules;
  rules.none = kConfigNone;
  rules.up = [](int32_t s) { return StepBack(s, kConfigNone, 0, kConfigItemCount - 1); };
  rules.down = [](int32_t s) { return StepForward(s, kConfigNone, kConfigItemCount, 0); };
  rules.pen = [this](const Engine& e) {
    // ItemLayer takes a non-const Engine, so the const engine given to the pen rule is cast to
    // call it.
    Engine& mutableEngine = const_cast<Engine&>(e);
    for (int32_t item = 0; item < kConfigItemCount; ++item) {
      ScreenBox box = BoxOf(ItemLayer(mutableEngine, item));
      // The strip's hit box is set apart from its drawn place at y 443, 30 units above it.
      if (item == kConfigStrip) box = {514, 413, 160, 32};
      if (PenHit(e, box)) return item;
    }
    return kConfigNone;
  };
  // Highlight changes are drawn before the action is acted on, so a confirm on a newly touched
  // item shows it as selected first.
  const ScreenAction action = selection_.Step(engine, rules);
  if (selection_.Changed()) {
    if (selection_.previous != kConfigNone) {
      HighlightItemLayer(scene_, ItemLayer(engine, selection_.previous), false);
    }
    if (selection_.selected != kConfigNone) {
      HighlightItemLayer(scene_, ItemLayer(engine, selection_.selected), true);
    }
  }
  if (action == ScreenAction::kCancel) {
    Close(engine);
    return;
  }
  if (action != ScreenAction::kConfirm) return;
  const int32_t item = selection_.selected;
  switch (item) {
    case kConfigMascot:
      OpenPicker(engine);
      break;
    case kConfigTransparency:
    case kConfigEffects:
    case kConfigTextCut: {
      const SettingKey key = SwitchKey(item);
      // A switch flips between 0 and 1, with any non-zero value counted as on.
      ApplySetting(engine, key, SettingOf(engine.settings, key) != 0 ? 0 : 1);
      // The switch is redrawn without a highlight because the selection is reset right after.
      ShowItemLayer(scene_, ItemLayer(engine, item), false);
      selection_.Reset(kConfigNone);
      if (item == kConfigTransparency && engine.messageWindow) {
        ApplyWindowTransparency(*engine.messageWindow);
      }
      break;
    }
    case kConfigVoices:
      OpenVoices(engine);
      break;
    case kConfigBack:
      Close(engine);
      break;
    default:
      break;
  }
}

// Draws the picker over the main screen without removing it; the main layers stay underneath until
// ClosePicker frees only layers 240..256.
void ConfigScreen::OpenPicker(Engine& engine) {
  CreateImageLayer(scene_, kLayerPanel, kSlotChips, 0, 144, 400, 392, kPanelBox.x, kPanelBox.y, 0,
                   0, kPanelPriority);
  for (int32_t k = 0; k < kMascotCount; ++k) {
    const ScreenBox b = MascotBox(k);
    CreateImageLayer(scene_, kLayerFirstMascot + k, kSlotChips, 72 * k, 536, 72, 72, b.x, b.y, 0,
                     0, kPanelPriority);
  }
  // Starts with no character selected, so the first key or pen move sets the highlight.
  picker_.Reset(kPickerNone);
  // From the next frame the engine runs PickerStep instead of Step.
  engine.mode = kModeVoicePicker;
}

// Frees the 16 character layers and the panel, leaving layers below 240 intact.
void ConfigScreen::ClosePicker(Engine& engine) {
  for (int32_t layer = kLayerFirstMascot; layer <= kLastLayer; ++layer) {
    FreeLayer(scene_, layer, true);
  }
  // The mascot item is rebuilt from the settings here, so a newly picked voice shows its picture
  // as the picker closes.
  HighlightItemLayer(scene_, ItemLayer(engine, kConfigMascot), false);
  selection_.Reset(kConfigNone);
  engine.mode = kModeSystemConfig;
}

// Runs one frame of the character picker: moves the grid selection, redraws highlights and applies
// a confirmed choice.
void ConfigScreen::PickerStep(Engine& engine) {
  std::vector<ScreenBox> boxes;
  for (int32_t k = 0; k < kMascotCount; ++k) boxes.push_back(MascotBox(k));
  // Cells are listed in index order, so the value the grid rules return is the character number.
  const SelectionRules rules = PanelGridRules(kPickerNone, kPanelBox, std::move(boxes));
  const ScreenAction action = picker_.Step(engine, rules);
  // A character layer shows source y 536 normally and y 608 when highlighted.
  auto mascot = [](int32_t k) {
    const ScreenBox b = MascotBox(k);
    return ScreenItemLayer{kLayerFirstMascot + k, kSlotChips, 72 * k, 536, 72, 72, 72 * k, 608,
                           b.x, b.y, kPanelPriority};
  };
  if (picker_.Changed()) {
    if (picker_.previous < kMascotCount) HighlightItemLayer(scene_, mascot(picker_.previous), false);
    if (picker_.selected < kMascotCount) HighlightItemLayer(scene_, mascot(picker_.selected), true);
  }
  if (action == ScreenAction::kCancel) {
    ClosePicker(engine);
  } else if (action == ScreenAction::kConfirm) {
    const int32_t k = picker_.selected;
    if (k < kMascotCount) {
      // The chosen character's system voice is played before the setting is stored.
      actions_.SystemVoice(engine, k, 14);
      ApplySetting(engine, kSettingMascotVoice, k);
    }
    ClosePicker(engine);
  }
}

// The per-character voice screen: sixteen switches and three buttons.
constexpr int32_t kVoiceAllOn = 16;
constexpr int32_t kVoiceAllOff = 17;
constexpr int32_t kVoiceBack = 18;
constexpr int32_t kVoiceItemCount = 19;

// Builds an item of the voice screen: indexes below kCharVoiceCount are character switches, and
// the next three are the all-on, all-off and back buttons.
ScreenItemLayer ConfigScreen::VoiceItem(Engine& engine, int32_t item) const {
  if (item < kCharVoiceCount) {
    const bool on = engine.settings.charVoiceUse[item] != 0;
    // Switches stand in a four-column grid 90 units apart; an on switch is cut from y 1 of the
    // mascot sheet and an off one from y 217.
    return {kLayerFirstItem + item, kSlotMascots, 72 * item, on ? 1 : 217, 72, 71, 72 * item,
            on ? 73 : 289, 288 + 90 * (item % 4), 120 + 90 * (item / 4), kPriority};
  }
  static constexpr int32_t kX[] = {176, 0, 352};
  static constexpr int32_t kY[] = {193, 263, 334};
  // Button b, counted from kVoiceAllOn, picks its source x and screen y from the tables; for
  // example all-off (b = 1) is cut from x 0 and drawn at y 263.
  const int32_t b = item - kVoiceAllOn;
  return {kLayerFirstItem + item, kSlotChips, kX[b], 1, 176, 31, kX[b], 33, 55, kY[b], kPriority};
}

// Replaces the main screen with the voice screen; its items take layers 221..239, which is safe
// only because ClearLayers has just freed them.
void ConfigScreen::OpenVoices(Engine& engine) {
  ClearLayers();
  static constexpr const char* kPictures[] = {"AdvData\\grp\\system\\voiceconfig_BG00",
                                              "AdvData\\grp\\system\\voiceconfig_chip00",
                                              "AdvData\\grp\\system\\voiceconfig_chip01"};
  // The mode changes before the pictures load, so it is already kModeVoiceConfig if a load fails.
  engine.mode = kModeVoiceConfig;
  if (!LoadPictures(engine, kPictures, 3)) return;
  CreateImageLayer(scene_, kLayerBackground, kSlotBackground, 0, 0, 800, 600, 0, 0, 0, 0, 5);
  for (int32_t item = 0; item < kVoiceItemCount; ++item) {
    ShowItemLayer(scene_, VoiceItem(engine, item), false);
  }
  voices_.Reset(kConfigNone);
}

// Leaves the voice screen by rebuilding the main screen from scratch, with no item selected.
void ConfigScreen::CloseVoices(Engine& engine) {
  ClearLayers();
  engine.mode = kModeSystemConfig;
  Build(engine);
}

void ConfigScreen::VoiceStep(Engine& engine) {
  SelectionRules rules;
  rules.none = kConfigNone;
  rules.up = [](int32_t s) { return StepBack(s, kConfigNone, 0, kVoiceItemCount - 1); };
  rules.down = [](int32_t s) { return StepForward(s, kConfigNone, kVoiceItemCount, 0); };
  rules.pen = [this](const Engine& e) {
    Engine& mutableEngine = const_cast<Engine&>(e);
    for (int32_t item = 0; item < kVoiceItemCount; ++item) {
      ScreenBox box = BoxOf(VoiceItem(mutableEngine, item));
      // Hit boxes are 72 high for characters and 32 for buttons, independent of the cut heights of
      // 71 and 31.
      box.height = item < kCharVoiceCount ? 72 : 32;
      if (PenHit(e, box)) return item;
    }
    return kConfigNone;
  };
  const ScreenAction action = voices_.Step(engine, rules);
  if (voices_.Changed()) {
    if (voices_.previous != kConfigNone) {
      HighlightItemLayer(scene_, VoiceItem(engine, voices_.previous), false);
    }
    if (voices_.selected != kConfigNone) {
      HighlightItemLayer(scene_, VoiceItem(engine, voices_.selected), true);
    }
  }
  if (action == ScreenAction::kCancel) {
    CloseVoices(engine);
    return;
  }
  if (action != ScreenAction::kConfirm) return;
  const int32_t item = voices_.selected;
  if (item < kCharVoiceCount) {
    // The new state is the opposite of the stored one.
    const int32_t on = engine.settings.charVoiceUse[item] != 0 ? 0 : 1;
    ApplySetting(engine, static_cast<SettingKey>(kSettingCharVoiceUse01 + item), on);
    // The switch is redrawn highlighted because it stays selected after the toggle.
    ShowItemLayer(scene_, VoiceItem(engine, item), true);
    // The cue played differs for switching on and switching off.
    actions_.SystemVoice(engine, item, on ? 14 : 15);
  } else if (item == kVoiceAllOn || item == kVoiceAllOff) {
    // All on and all off set every character and redraw each switch unhighlighted; the selection
    // stays on the button.
    for (int32_t k = 0; k < kCharVoiceCount; ++k) {
      ApplySetting(engine, static_cast<SettingKey>(kSettingCharVoiceUse01 + k),
                   item == kVoiceAllOn ? 1 : 0);
      ShowItemLayer(scene_, VoiceItem(engine, k), false);
    }
  } else {
    CloseVoices(engine);
  }
}

std::shared_ptr<ConfigScreen> InstallConfigScreen(Engine& engine, Scene& scene, SoundManager* sound,
                                                  GameActions& actions) {
  // Each mode handler holds its own copy of the shared pointer, so the screen lives as long as the
  // engine keeps any of the three handlers.
  auto screen = std::make_shared<ConfigScreen>(scene, sound, actions);
  engine.SetModeHandler(kModeSystemConfig, [screen](Engine& e) { screen->Step(e); });
  engine.SetModeHandler(kModeVoicePicker, [screen](Engine& e) { screen->PickerStep(e); });
  engine.SetModeHandler(kModeVoiceConfig, [screen](Engine& e) { screen->VoiceStep(e); });
  return screen;
}
