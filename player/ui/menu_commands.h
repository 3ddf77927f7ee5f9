// The content of the popup menu (its tree, labels and command identifiers),
// the routines that keep settings and menu marks in step, the save and load
// items filled from the save files, and the handler of the menu's commands.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/game_data.h"
#include "player/core/settings.h"
#include "player/ui/popup_menu.h"

class Engine;
class GameActions;
class SoundRequests;
struct FontList;

// Command identifiers of the fixed commands and the first of each run.
namespace menu_id {
constexpr int32_t kQuit = 40007, kTitle = 40008, kLoadFirst = 40017, kSaveFirst = 40032,
                  kEffectUse = 40049, kAntialiasFirst = 40051, kReadSkip = 40059,
                  kVoicePlay = 40067, kPcm = 40068, kMusicVolFirst = 40069,
                  kVoiceVolFirst = 40079, kVoiceAutolock = 40098, kSePlay = 40108,
                  kSeVolFirst = 40109, kCursorModeFirst = 40120, kMessageSadow = 40125,
                  kMasterVolFirst = 40126, kMovVolFirst = 40136, kLockSkip = 40146,
                  kDoubleClick = 40158, kDispFreeFirst = 40160, kCentreKeyFirst = 40163,
                  kManaVoiceCut = 40177, kFontFirst = 40178, kFontLast = 40192,
                  kVoiceCutFirst = 40193, kVgaQuality = 40196, kMessageAuto = 40205,
                  kLogStartFirst = 40220, kQuickLoadFirst = 40222, kSpeedFirst = 40225,
                  kAutoBaseFirst = 40235, kAutoOneFirst = 40245, kQualityFirst = 40258,
                  kSearchFirst = 40260, kSacraMode = 40262, kTextCutMode = 40263,
                  kTransparency = 40264, kWindowTransFirst = 40265, kWindowTransLast = 40275,
                  kMascotVoiceFirst = 40276, kSaveIconFirst = 40291, kPause = 40306,
                  kMapAnimeUse = 40307, kCharVoiceFirst = 40312, kManaFullCut = 40327,
                  kLinerMode = 40328;
}  // namespace menu_id

constexpr int32_t kMenuSaveSlots = 15;
// Root indices of the load and save submenus.
constexpr int32_t kRootLoadIndex = 0;
constexpr int32_t kRootSaveIndex = 1;

// Builds the whole tree (once, before the settings are read): the character
// lists from the game data, one font item per name of the font list.
void BuildMenuTree(PopupMenu& menu, const FontList& fonts, const GameData& data);
// Relabels the three character lists (the game data may be read after the
// tree was built).
void LabelCharacterItems(PopupMenu& menu, const GameData& data);

// The toggle or radio routine of a setting: stores the value into its field
// (as the routine maps it) and marks the items.
void SetSettingAndMark(PopupMenu* menu, Settings& settings, SettingKey key, int32_t value);

// Reads the 15 save files and the three quick saves of the folder into the
// load and save items: texts, enabled flags, pictures and the newest marks.
void RefreshSaveItems(PopupMenu& menu, const std::string& saveFolder);
// The root's load item enabled; its save item only while a game is in
// progress (kept as the menu's save-enabled flag).
void EnableSaveMenus(PopupMenu& menu, bool gameInProgress);

// Carries out a command; identifiers outside the table are ignored. Saves,
// loads, the sound records and the weather are the game's actions. status
// receives a message for the reader (a failed save), UTF-8.
void HandleMenuCommand(Engine& engine, PopupMenu& menu, GameActions& actions, int32_t id,
                       const std::function<void(const std::string&)>& status);
