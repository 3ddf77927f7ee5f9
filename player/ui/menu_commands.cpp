/*
 * Keeps the game's settings and the popup menu's ticks in agreement, and carries out the menu's
 * commands. kRoutines ties each setting key to its Settings field and to how a value maps onto a
 * run of menu item ids. SetSettingAndMark stores a value and ticks or enables the matching items,
 * with every command going through it. RefreshSaveItems reads each save file to label the load and
 * save items with their time, heading and thumbnail, then ticks the newest one. HandleMenuCommand
 * matches a command id first against the plain toggles, then the volume runs, then a chain of id
 * ranges, each of which stores its setting and applies the effect.
 */
#include "player/ui/menu_commands.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/host_path.h"
#include "common/file_io.h"
#include "common/format_text.h"
#include "player/audio/sound_manager.h"
#include "player/audio/sound_requests.h"
#include "player/core/engine.h"
#include "player/imaging/screen_units.h"
#include "player/persist/configuration.h"
#include "player/persist/save_file.h"
#include "player/script/interpreter.h"
#include "player/text/font.h"
#include "player/text/message_window.h"
#include "player/ui/game_actions.h"

namespace {

using namespace menu_id;

// How a stored value maps onto its run of item ids.
enum class Routine {
  kToggle,       // one item, ticked when the value is not 0
  kVolume,       // 100 <-> first ... 10 <-> first + 9
  kOffset,       // v <-> first + v
  kWindowTrans,  // v <-> last - v
  kPair,         // 1 <-> second, anything else ticks the first and is stored as 0
  kVoiceCut,     // 1, 2 <-> second, third, anything else the first and 0
  kFont,         // the current font's item ticked and disabled
  kStoreOnly,    // no items
};

// One setting: its key, a pointer to its member of Settings, how its value maps onto items, and
// the first item id with the run's length (0 for store-only).
struct SettingRoutine {
  SettingKey key;
  int32_t Settings::*field;
  Routine routine;
  int32_t first;
  int32_t count;
};

// Searched linearly by RoutineOf, so the first entry with a key wins. The character voice keys are
// absent because SetSettingAndMark handles them by range before looking up this table.
constexpr SettingRoutine kRoutines[] = {
    {kSettingPcm, &Settings::pcm, Routine::kToggle, kPcm, 1},
    {kSettingMasterVol, &Settings::masterVol, Routine::kVolume, kMasterVolFirst, 10},
    {kSettingMusicVol, &Settings::musicVol, Routine::kVolume, kMusicVolFirst, 10},
    {kSettingSaoundQuality, &Settings::saoundQuality, Routine::kPair, kQualityFirst, 2},
    {kSettingOggUseLevel, &Settings::oggUseLevel, Routine::kPair, kSearchFirst, 2},
    {kSettingVoicePlay, &Settings::voicePlay, Routine::kToggle, kVoicePlay, 1},
    {kSettingVoiceVol, &Settings::voiceVol, Routine::kVolume, kVoiceVolFirst, 10},
    {kSettingVoiceCutMode, &Settings::voiceCutMode, Routine::kVoiceCut, kVoiceCutFirst, 3},
    {kSettingSePlay, &Settings::sePlay, Routine::kToggle, kSePlay, 1},
    {kSettingSeVol, &Settings::seVol, Routine::kVolume, kSeVolFirst, 10},
    {kSettingMovVol, &Settings::movVol, Routine::kVolume, kMovVolFirst, 10},
    {kSettingVgaQuality, &Settings::vgaQuality, Routine::kToggle, kVgaQuality, 1},
    {kSettingEffectUse, &Settings::effectUse, Routine::kToggle, kEffectUse, 1},
    {kSettingAntialiasLevel, &Settings::antialiasLevel, Routine::kOffset, kAntialiasFirst, 4},
    {kSettingTransparency, &Settings::transparency, Routine::kToggle, kTransparency, 1},
    {kSettingMessageSpeed, &Settings::messageSpeed, Routine::kOffset, kSpeedFirst, 10},
    {kSettingReadSkip, &Settings::readSkip, Routine::kToggle, kReadSkip, 1},
    {kSettingLockSkip, &Settings::lockSkip, Routine::kToggle, kLockSkip, 1},
    {kSettingMessageSadow, &Settings::messageSadow, Routine::kToggle, kMessageSadow, 1},
    {kSettingMessageAuto, &Settings::messageAuto, Routine::kToggle, kMessageAuto, 1},
    {kSettingMessageAutoBase, &Settings::messageAutoBase, Routine::kOffset, kAutoBaseFirst, 10},
    {kSettingMessageAutoOne, &Settings::messageAutoOne, Routine::kOffset, kAutoOneFirst, 10},
    {kSettingTextCutMode, &Settings::textCutMode, Routine::kToggle, kTextCutMode, 1},
    {kSettingWindowTrans, &Settings::windowTrans, Routine::kWindowTrans, kWindowTransFirst, 11},
    {kSettingVoiceAutolock, &Settings::voiceAutolock, Routine::kToggle, kVoiceAutolock, 1},
    {kSettingMesLogStart, &Settings::mesLogStart, Routine::kPair, kLogStartFirst, 2},
    {kSettingSacraMode, &Settings::sacraMode, Routine::kToggle, kSacraMode, 1},
    {kSettingMapAnimeUse, &Settings::mapAnimeUse, Routine::kToggle, kMapAnimeUse, 1},
    {kSettingLinerMode, &Settings::linerMode, Routine::kToggle, kLinerMode, 1},
    {kSettingKeyCenCtrl, &Settings::keyCenCtrl, Routine::kOffset, kCentreKeyFirst, 6},
    {kSettingKetCurMode, &Settings::ketCurMode, Routine::kOffset, kCursorModeFirst, 5},
    {kSettingKetDoubleClick, &Settings::ketDoubleClick, Routine::kToggle, kDoubleClick, 1},
    {kSettingDispFreeMode, &Settings::dispFreeMode, Routine::kOffset, kDispFreeFirst, 3},
    {kSettingManaVoiceCut, &Settings::manaVoiceCut, Routine::kToggle, kManaVoiceCut, 1},
    {kSettingManaFullCut, &Settings::manaFullCut, Routine::kToggle, kManaFullCut, 1},
    {kSettingMascotVoice, &Settings::mascotVoice, Routine::kOffset, kMascotVoiceFirst, 15},
    {kSettingSaveMascotIcon, &Settings::saveMascotIcon, Routine::kOffset, kSaveIconFirst, 15},
    {kSettingCgModeChar, &Settings::cgModeChar, Routine::kStoreOnly, 0, 0},
    {kSettingCgModePage, &Settings::cgModePage, Routine::kStoreOnly, 0, 0},
    {kSettingEvModeChar, &Settings::evModeChar, Routine::kStoreOnly, 0, 0},
    {kSettingEvModePage, &Settings::evModePage, Routine::kStoreOnly, 0, 0},
    {kSettingMessageFont, &Settings::messageFontIndex, Routine::kFont, kFontFirst,
     kFontLast - kFontFirst + 1},
};

// Returns nullptr for a key with no entry; SetSettingAndMark then ignores that key, and Value
// reads it as 0.
const SettingRoutine* RoutineOf(SettingKey key) {
  for (const SettingRoutine& r : kRoutines) {
    if (r.key == key) return &r;
  }
  return nullptr;
}

// Ticks the one item of the run that is `chosen` (none when outside it).
void TickRun(PopupMenu* menu, int32_t first, int32_t count, int32_t chosen) {
  // Without a menu nothing is ticked; the caller has already stored the value.
  if (menu == nullptr) return;
  for (int32_t i = 0; i < count; ++i) menu->SetMenuTicked(first + i, first + i == chosen);
}

}  // namespace

// The menu may be null, in which case only the Settings field changes. Character voice keys are
// matched by range before the table lookup.
void SetSettingAndMark(PopupMenu* menu, Settings& s, SettingKey key, int32_t value) {
  if (key >= kSettingCharVoiceUse01 && key < kSettingCharVoiceUse01 + kCharVoiceCount) {
    const int32_t i = key - kSettingCharVoiceUse01;
    s.charVoiceUse[i] = value;
    // CHAR_VOICE_USE_16 covers the voices of no listed character: no item.
    if (menu != nullptr && i < kMenuCharacterCount) {
      menu->SetMenuEnabled(kCharVoiceFirst + i, true);
      menu->SetMenuTicked(kCharVoiceFirst + i, value != 0);
    }
    return;
  }
  const SettingRoutine* r = RoutineOf(key);
  if (r == nullptr) return;
  int32_t& field = s.*(r->field);
  switch (r->routine) {
    case Routine::kToggle:
      field = value;
      if (menu != nullptr) {
        menu->SetMenuEnabled(r->first, true);
        menu->SetMenuTicked(r->first, value != 0);
      }
      break;
    case Routine::kVolume:
      // Only multiples of ten from 10 to 100 tick an item: 100 ticks first, 70 ticks first + 3,
      // and 10 ticks first + 9. A value such as 75 or 0 is stored but ticks nothing.
      field = value;
      TickRun(menu, r->first, r->count,
              value % 10 == 0 && value >= 10 && value <= 100 ? r->first + (100 - value) / 10 : -1);
      break;
    case Routine::kOffset:
      field = value;
      // For example, value 3 ticks first + 3; a value outside 0..count-1 is stored but clears
      // every tick.
      TickRun(menu, r->first, r->count, value >= 0 && value < r->count ? r->first + value : -1);
      break;
    case Routine::kWindowTrans:
      field = value;
      // The run is reversed: 0 ticks kWindowTransLast and 10 ticks kWindowTransLast - 10.
      TickRun(menu, r->first, r->count,
              value >= 0 && value <= 10 ? kWindowTransLast - value : -1);
      break;
    case Routine::kPair:
      // Anything but 1 is normalised to 0 before storing, so 2 or -5 ticks the first item.
      field = value == 1 ? 1 : 0;
      TickRun(menu, r->first, r->count, r->first + field);
      break;
    case Routine::kVoiceCut:
      // Only 1 and 2 survive; any other value is stored as 0 and ticks the first item.
      field = value == 1 || value == 2 ? value : 0;
      TickRun(menu, r->first, r->count, r->first + field);
      break;
    case Routine::kFont:
      // The current font's item is ticked and disabled, so it cannot be chosen again. An
      // out-of-range value leaves every item enabled and none ticked.
      field = value;
      if (menu != nullptr) {
        for (int32_t i = 0; i < r->count; ++i) {
          menu->SetMenuTicked(r->first + i, i == value);
          menu->SetMenuEnabled(r->first + i, i != value);
        }
      }
      break;
    case Routine::kStoreOnly:
      field = value;
      break;
  }
}

// --- Save and load items ------------------------------------------------------------

namespace {

// What one save slot shows. valid is set only when the summary parsed, packedTime is used to find
// the newest save, and thumbnail is empty when the save has no picture.
struct SaveItemInfo {
  bool valid = false;
  std::string text;
  uint32_t packedTime = 0;
  std::vector<uint16_t> thumbnail;  // top-down
  int32_t width = 0, height = 0;
};

// A missing or unparsable file gives the placeholder text with valid false. The 16 time bytes go
// into a zeroed 17-byte buffer, so they end in a terminator even if the file's bytes have none.
SaveItemInfo ReadSaveItem(const std::string& path) {
  SaveItemInfo info;
  info.text = Utf8ToSjis("---- 未定義 ----");
  size_t size = 0;
  const std::unique_ptr<uint8_t[]> data = LoadFile(path, &size);
  SaveSummary summary;
  if (!data || !ParseSaveSummary(data.get(), size, &summary)) return info;
  SaveImage image;
  DecodeSaveImage(data.get(), &image);
  info.valid = true;
  char time[17] = {};
  std::memcpy(time, image.time, 16);
  info.text = FormatString("%s %s", time, image.heading);
  if (info.text.size() > kMenuTextMax) info.text.resize(kMenuTextMax);
  info.packedTime = summary.packedTime;
  const Image& picture = summary.thumbnail;
  if (picture.HasPixels()) {
    info.width = static_cast<int32_t>(picture.width);
    info.height = static_cast<int32_t>(picture.height);
    // The pixel count is computed in size_t, so width × height cannot overflow 32 bits.
    info.thumbnail.assign(picture.pixels, picture.pixels + size_t{picture.width} * picture.height);
  }
  return info;
}

// A load item is enabled only for a valid save, while a save item is always enabled so that an
// empty slot can be written. saveId 0 means the slot has no save item, as for quick saves. Ticks
// are cleared here so that RefreshSaveItems can tick the newest afterwards.
void ApplySaveItem(PopupMenu& menu, const SaveItemInfo& info, int32_t loadId, int32_t saveId) {
  menu.SetMenuText(loadId, info.text.c_str());
  menu.SetMenuEnabled(loadId, info.valid);
  menu.SetMenuTicked(loadId, false);
  if (info.valid && !info.thumbnail.empty()) {
    menu.SetMenuPicturePixels(loadId, info.thumbnail.data(), info.width, info.height);
  } else {
    menu.SetMenuPicturePixels(loadId, nullptr, 0, 0);
  }
  if (saveId == 0) return;
  menu.SetMenuText(saveId, info.text.c_str());
  menu.SetMenuEnabled(saveId, true);
  menu.SetMenuTicked(saveId, false);
  if (info.valid && !info.thumbnail.empty()) {
    menu.SetMenuPicturePixels(saveId, info.thumbnail.data(), info.width, info.height);
  } else {
    menu.SetMenuPicturePixels(saveId, nullptr, 0, 0);
  }
}

}  // namespace

// The newest ordinary save is found with a strict comparison, so on equal times the lower slot
// keeps the tick. Quick saves never tick through this loop; NewestQuickSave picks theirs on its
// own.
void RefreshSaveItems(PopupMenu& menu, const std::string& saveFolder) {
  int32_t newest = -1;
  uint32_t newestTime = 0;
  for (int32_t slot = 0; slot < kMenuSaveSlots; ++slot) {
    const SaveItemInfo info = ReadSaveItem(saveFolder + SaveFileName(slot));
    ApplySaveItem(menu, info, kLoadFirst + slot, kSaveFirst + slot);
    if (info.valid && (newest < 0 || info.packedTime > newestTime)) {
      newest = slot;
      newestTime = info.packedTime;
    }
  }
  if (newest >= 0) {
    menu.SetMenuTicked(kLoadFirst + newest, true);
    menu.SetMenuTicked(kSaveFirst + newest, true);
  }
  for (int32_t q = 0; q < kQuickSaveCount; ++q) {
    const SaveItemInfo info = ReadSaveItem(saveFolder + SaveFileName(kQuickSaveSlot + q));
    ApplySaveItem(menu, info, kQuickLoadFirst + q, 0);
  }
  const int32_t newestQuick = NewestQuickSave(saveFolder);
  if (newestQuick >= 0) menu.SetMenuTicked(kQuickLoadFirst + newestQuick, true);
}

// Load stays reachable at the root at all times, while save follows whether a game is in progress.
// saveEnabled records the same state on the menu.
void EnableSaveMenus(PopupMenu& menu, bool gameInProgress) {
  menu.SetMenuEnabled(kRootLoadIndex, true, kMenuByRootIndex);
  menu.SetMenuEnabled(kRootSaveIndex, gameInProgress, kMenuByRootIndex);
  menu.saveEnabled = gameInProgress;
}

// --- Commands -------------------------------------------------------------------------

namespace {

// A run of ten items from first; item first + n sets the value 100 - 10n, which is passed with
// kind to the sound requests.
struct VolumeRun {
  int32_t first;
  SettingKey key;
  int32_t kind;
};
constexpr VolumeRun kVolumeRuns[] = {
    {kMusicVolFirst, kSettingMusicVol, kVolumeMusic},
    {kVoiceVolFirst, kSettingVoiceVol, kVolumeVoice},
    {kSeVolFirst, kSettingSeVol, kVolumeEffects},
    {kMasterVolFirst, kSettingMasterVol, kVolumeMaster},
    {kMovVolFirst, kSettingMovVol, kVolumeMovie},
};

struct Toggle {
  int32_t id;
  SettingKey key;
};
// Items whose command only flips their setting; HandleMenuCommand checks these first.
constexpr Toggle kToggles[] = {
    {kEffectUse, kSettingEffectUse},         {kReadSkip, kSettingReadSkip},
    {kLockSkip, kSettingLockSkip},           {kVoicePlay, kSettingVoicePlay},
    {kPcm, kSettingPcm},                     {kSePlay, kSettingSePlay},
    {kVoiceAutolock, kSettingVoiceAutolock}, {kDoubleClick, kSettingKetDoubleClick},
    {kManaVoiceCut, kSettingManaVoiceCut},   {kManaFullCut, kSettingManaFullCut},
    {kVgaQuality, kSettingVgaQuality},       {kMessageAuto, kSettingMessageAuto},
    {kTextCutMode, kSettingTextCutMode},     {kMapAnimeUse, kSettingMapAnimeUse},
};

// Gives 0 for keys without a routine, so Flip turns such a key on.
int32_t Value(const Settings& s, SettingKey key) {
  const SettingRoutine* r = RoutineOf(key);
  return r != nullptr ? s.*(r->field) : 0;
}

// Any non-zero value becomes 0, and 0 becomes 1.
void Flip(Engine& engine, PopupMenu& menu, SettingKey key) {
  SetSettingAndMark(&menu, engine.settings, key, Value(engine.settings, key) == 0 ? 1 : 0);
}

void Set(Engine& engine, PopupMenu& menu, SettingKey key, int32_t value) {
  SetSettingAndMark(&menu, engine.settings, key, value);
}

void RedrawWholeScreen(Engine& engine) {
  engine.RequestRedraw(0, 0, kVirtualWidth, kVirtualHeight);
}

// Reapplies the message window's transparency, if a window exists, before the full redraw.
void RedrawMessageWindow(Engine& engine) {
  if (engine.messageWindow) ApplyWindowTransparency(*engine.messageWindow);
  RedrawWholeScreen(engine);
}

// Prefers the game's sound requests. Without them, and with a sound manager present, a temporary
// record counts whatever occupies the music and effect channels as current (0) and otherwise not
// (-1), so the volume reaches what is playing.
void ApplyVolume(Engine& engine, GameActions& actions, int32_t kind, int32_t value) {
  const SoundSettings settings = SoundSettingsOf(engine.settings);
  if (SoundRequests* requests = actions.Sound(engine)) {
    requests->ApplyVolumeChange(kind, value, settings);
    return;
  }
  if (engine.sound == nullptr) return;
  // Without the request records, whatever plays on the music and effect
  // channels counts as music and an effect.
  SoundRequests direct(*engine.sound);
  direct.musicTrack = engine.sound->HasChannel(kMusicSlot) ? 0 : -1;
  direct.effect = engine.sound->HasChannel(kEffectSlot) ? 0 : -1;
  direct.ApplyVolumeChange(kind, value, settings);
}

void StopMovie(Engine& engine) {
  if (engine.hooks().MoviePlaying(engine)) engine.hooks().StopMovie(engine);
}

}  // namespace

// A toggle also reapplies the input settings, whichever setting it flipped. After the toggles and
// volume runs, the first matching id range in the chain handles the command, and an id that
// matches nothing does nothing.
void HandleMenuCommand(Engine& engine, PopupMenu& menu, GameActions& actions, int32_t id,
                       const std::function<void(const std::string&)>& status) {
  Settings& s = engine.settings;
  for (const Toggle& t : kToggles) {
    if (t.id == id) {
      Flip(engine, menu, t.key);
      ApplyInputSettings(engine);
      return;
    }
  }
  for (const VolumeRun& run : kVolumeRuns) {
    if (id >= run.first && id < run.first + 10) {
      const int32_t value = 100 - 10 * (id - run.first);
      Set(engine, menu, run.key, value);
      ApplyVolume(engine, actions, run.kind, value);
      return;
    }
  }
  auto in = [id](int32_t first, int32_t count) { return id >= first && id < first + count; };
  // Quitting stops any movie and all sound, then posts a close event instead of leaving directly.
  if (id == kQuit) {
    StopMovie(engine);
    if (engine.sound != nullptr) engine.sound->StopAllChannels();
    engine.PostEvent(PlatformEvent{PlatformEventType::kClose, 0, 0, 0});
  } else if (id == kTitle) {
    ReturnToTitle(engine);
  } else if (in(kLoadFirst, kMenuSaveSlots) || in(kQuickLoadFirst, kQuickSaveCount)) {
    // Quick load ids map onto the quick save slots; for example, kQuickLoadFirst + 1 loads slot
    // kQuickSaveSlot + 1.
    const int32_t slot =
        id >= kQuickLoadFirst ? kQuickSaveSlot + (id - kQuickLoadFirst) : id - kLoadFirst;
    actions.LoadGame(engine, slot);
  } else if (in(kSaveFirst, kMenuSaveSlots)) {
    // A failed save is printed and, if a status callback was given, reported through it. The items
    // are refreshed either way, and save stays enabled only while the script mode runs.
    std::string why;
    const bool saved = actions.SaveGame(engine, id - kSaveFirst, &why);
    if (!saved) {
      std::fprintf(stderr, "velvin: %s\n", why.c_str());
      if (status) status(why);
    }
    RefreshSaveItems(menu, engine.paths.saveFolder);
    EnableSaveMenus(menu, engine.mode == kModeScript);
  } else if (in(kAntialiasFirst, 4)) {
    // The setting changes only when it differs, but the screen is redrawn in both cases.
    if (s.antialiasLevel != id - kAntialiasFirst) {
      Set(engine, menu, kSettingAntialiasLevel, id - kAntialiasFirst);
    }
    RedrawWholeScreen(engine);
  } else if (in(kCursorModeFirst, 5)) {
    if (s.ketCurMode != id - kCursorModeFirst) {
      Set(engine, menu, kSettingKetCurMode, id - kCursorModeFirst);
    }
    // The cursor modes' held state starts afresh.
    for (int32_t& armed : engine.input.armed) armed = 0;
    ApplyInputSettings(engine);
  } else if (id == kMessageSadow) {
    Flip(engine, menu, kSettingMessageSadow);
    RedrawWholeScreen(engine);
  } else if (in(kDispFreeFirst, 3)) {
    if (s.dispFreeMode != id - kDispFreeFirst) {
      Set(engine, menu, kSettingDispFreeMode, id - kDispFreeFirst);
    }
  } else if (in(kCentreKeyFirst, 6)) {
    if (s.keyCenCtrl != id - kCentreKeyFirst) {
      Set(engine, menu, kSettingKeyCenCtrl, id - kCentreKeyFirst);
    }
    ApplyInputSettings(engine);
  } else if (id >= kFontFirst && id <= kFontLast) {
    const int32_t index = id - kFontFirst;
    Set(engine, menu, kSettingMessageFont, index);
    // An empty face name leaves the message font as it is, though the index is still stored.
    const char* face = FontNameAt(*engine.fontList, index);
    if (face[0] != '\0') SetMessageFace(*engine.messageFont, face);
    RedrawWholeScreen(engine);
  } else if (in(kVoiceCutFirst, 3)) {
    Set(engine, menu, kSettingVoiceCutMode, (id - kVoiceCutFirst) % 3);
  } else if (in(kLogStartFirst, 2)) {
    Set(engine, menu, kSettingMesLogStart, (id - kLogStartFirst) % 2);
  } else if (in(kSpeedFirst, 10)) {
    Set(engine, menu, kSettingMessageSpeed, id - kSpeedFirst);
  } else if (in(kAutoBaseFirst, 10)) {
    Set(engine, menu, kSettingMessageAutoBase, id - kAutoBaseFirst);
  } else if (in(kAutoOneFirst, 10)) {
    Set(engine, menu, kSettingMessageAutoOne, id - kAutoOneFirst);
  } else if (in(kQualityFirst, 2)) {
    // The output rate changes at the next start.
    Set(engine, menu, kSettingSaoundQuality, id - kQualityFirst);
  } else if (in(kSearchFirst, 2)) {
    // The sound manager is switched at once, before the setting is stored.
    if (engine.sound != nullptr) engine.sound->SetPreferOgg(id - kSearchFirst);
    Set(engine, menu, kSettingOggUseLevel, id - kSearchFirst);
  } else if (id == kSacraMode) {
    Flip(engine, menu, kSettingSacraMode);
    // The weather is told the state that the flip has just stored.
    actions.WeatherSwitched(engine, s.sacraMode != 0);
  } else if (id == kTransparency) {
    Flip(engine, menu, kSettingTransparency);
    RedrawMessageWindow(engine);
  } else if (id >= kWindowTransFirst && id <= kWindowTransLast) {
    // Item ids run backwards from kWindowTransLast; for example, kWindowTransLast - 4 stores 4.
    Set(engine, menu, kSettingWindowTrans, kWindowTransLast - id);
    RedrawMessageWindow(engine);
  } else if (in(kMascotVoiceFirst, 15)) {
    Set(engine, menu, kSettingMascotVoice, id - kMascotVoiceFirst);
  } else if (in(kSaveIconFirst, 15)) {
    Set(engine, menu, kSettingSaveMascotIcon, id - kSaveIconFirst);
  } else if (id == kPause) {
    StopMovie(engine);
    if (engine.sound != nullptr) engine.sound->SuspendOutput();
    // Inactive until the window is brought back: the engine then takes the
    // display back and resumes the sound.
    engine.Deactivate();
    engine.platform().SuspendDisplay();
    engine.platform().MinimiseToBackground();
  } else if (in(kCharVoiceFirst, 15)) {
    // The item flips the voice setting of character i, starting from the first character voice
    // key.
    const int32_t i = id - kCharVoiceFirst;
    Set(engine, menu, static_cast<SettingKey>(kSettingCharVoiceUse01 + i),
        s.charVoiceUse[i] == 0 ? 1 : 0);
  } else if (id == kLinerMode) {
    Flip(engine, menu, kSettingLinerMode);
    RedrawWholeScreen(engine);
  }
}
