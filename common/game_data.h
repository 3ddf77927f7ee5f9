// The game's own tables: character codes and names, the scene table, the
// reserved script names, the title variants, the ending series and the map
// characters. The built-in values describe the sample game; a profile file
// "gamedata.cfg" (read from the data folder by the player and from the source
// folder by the converter) replaces any table, so that other data can be
// played without rebuilding.
//
// Every text is Shift-JIS, as the scripts and the pack members are. Counts are
// fixed where the screens and menus have a fixed number of entries.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kGameDataFileName = "gamedata.cfg";

inline constexpr int kVoiceFolderCount = 15;    // characters with a voice folder
inline constexpr int kSystemVoiceCount = 16;    // characters with system voices
inline constexpr int kMenuCharacterCount = 15;  // items of each per-character menu
inline constexpr int kSpriteCodeCount = 33;
inline constexpr int kThumbnailCodeCount = 8;
inline constexpr int kFirstScenarioCount = 3;
inline constexpr int kEndingSeriesCount = 4;   // series 0 is the common one
inline constexpr int kEndingScriptCount = 3;   // select series 1, 2 and 3
inline constexpr int kMiniGameEntryCount = 2;  // one per mini-game variant
inline constexpr int kMiniGameSceneCount = 10;
inline constexpr int kTitleVariantCount = 4;
inline constexpr int kMapCharacterCount = 10;
inline constexpr int kMapMaxFrames = 24;
inline constexpr int kMapCount = 2;      // the school map, then the island map
inline constexpr int kMapPlaceCount = 6;  // places of each map
inline constexpr int kEventPictureMax = 999;
// Limits of the fixed records that hold these names.
inline constexpr size_t kSceneNameMax = 31;  // script names and scene titles
inline constexpr size_t kPictureNameMax = 63;  // a picture as the scripts name it
inline constexpr size_t kCharacterNameMax = 31;

// One row of the scene table: the heading of a save made in that script.
// Month 0 with day 1 marks a prologue, day 2 an epilogue.
struct SceneEntry {
  int16_t month = 0;
  int16_t day = 0;
  std::string script;  // EqualNoCase against the current script name
  std::string title;
  bool operator==(const SceneEntry&) const = default;
};

// The three pictures of one title variant, names under "AdvData\grp\system\".
struct TitleVariant {
  std::string scroll;   // 800 x 1200
  std::string main;     // 800 x 600
  std::string overlay;  // 800 x 548 shown
  bool operator==(const TitleVariant&) const = default;
};

// A character of the map screen: its chip picture (frames of 168 x 152, five a
// row, highlighted rows 762 pixels lower), its animation and the column of
// its portrait in the map's marker picture (0..9: columns 0-5 of the upper
// rows, 6-9 of the lower ones).
struct MapCharacter {
  std::string chip;  // full member name with the source extension
  int32_t frameCount = 1;
  std::array<int32_t, kMapMaxFrames> durations{};  // ms per frame
  int32_t portrait = 0;
  bool operator==(const MapCharacter&) const = default;
};

// One place of a map, in the 800 x 600 layer space: the number the script
// gets when it is chosen, where a character's chip and the place's marker
// stand, and the place's highlight area (a strip of the areas picture at
// source x 0) with its position.
struct MapPlace {
  int32_t number = 0;
  int32_t chipX = 0, chipY = 0;
  int32_t markerX = 0, markerY = 0;
  int32_t areaSrcY = 0, areaW = 0, areaH = 0, areaX = 0, areaY = 0;
  bool operator==(const MapPlace&) const = default;
};

// A map: its pictures (full member names with the source extension) and its
// six places. The banner of place number n is row n of the banner picture.
struct MapLayout {
  std::string background;  // 800 x 600
  std::string banners;     // 424 x 56 rows from y 1
  std::string areas;
  std::array<MapPlace, kMapPlaceCount> places;
  bool operator==(const MapLayout&) const = default;
};
enum MapKind : int { kMapSchool = 0, kMapIsland = 1 };

// Indices into GameData::miniGameScenes.
enum MiniGameScene : int {
  kMiniGameClosing0 = 0,  // variant 0 after two visits
  kMiniGameClosing1 = 1,  // variant 1 after two visits
  kMiniGame0Choice0 = 2,
  kMiniGame0Choice1 = 3,
  kMiniGame0Choice2 = 4,
  kMiniGame0Choice3B = 5,
  kMiniGame1Choice1 = 6,
  kMiniGame1Choice2 = 7,
  kMiniGame1Choice3A = 8,
  kMiniGame1Choice3B = 9,
};

struct GameData {
  // Three-letter codes; the voice folder of entry i is "VOICE\" + code + "\".
  std::array<std::string, kVoiceFolderCount> voiceFolderCodes;
  // Three-letter codes of the system voices "VOICE\sys\sys_" + code + "_%z2".
  std::array<std::string, kSystemVoiceCount> systemVoiceCodes;
  // Labels of the three per-character menus: save icon, voice per character
  // (in the order of voiceFolderCodes) and system voice.
  std::array<std::string, kMenuCharacterCount> saveIconNames;
  std::array<std::string, kMenuCharacterCount> voiceCharacterNames;
  std::array<std::string, kMenuCharacterCount> systemVoiceNames;
  std::vector<SceneEntry> scenes;
  std::array<std::string, kFirstScenarioCount> firstScenarios;
  std::array<std::string, kEndingSeriesCount> endingSeries;
  std::array<std::string, kEndingScriptCount> endingScripts;
  std::array<std::string, kMiniGameEntryCount> miniGameEntries;
  std::array<std::string, kMiniGameSceneCount> miniGameScenes;  // see MiniGameScene
  std::array<TitleVariant, kTitleVariantCount> titleVariants;
  std::string protagonistName;
  std::array<std::string, kSpriteCodeCount> spriteCodes;
  std::array<std::string, kThumbnailCodeCount> thumbnailCodes;
  std::array<MapCharacter, kMapCharacterCount> mapCharacters;
  std::array<MapLayout, kMapCount> maps;  // see MapKind
  // The event pictures the title's gallery ("おまけ") shows, in its order, as
  // the scripts' Background command names them ("ev\ev01_aki", under
  // "AdvData\GRP\"). One counts as seen when the seen-picture list of the
  // system data holds its name after the last '\'.
  std::vector<std::string> eventPictures;
  bool operator==(const GameData&) const = default;
};

// The sample game's tables.
const GameData& BuiltInGameData();

// The built-in tables with the overrides of "gamedata.cfg" in the given host
// folder applied; the built-in tables alone when the file does not exist.
GameData LoadGameData(const std::string& hostFolder);

// Applies the sections of one profile file to data. Keys that are absent keep
// their value; a value that does not parse or does not fit its record is
// ignored. Returns false when the file does not exist. The profile engine
// caches one file: flush the configuration before calling this.
//
// Sections and keys (numbers from 01 unless told; Shift-JIS values):
//   [VOICE_FOLDERS] CODE01-15   [SYSTEM_VOICES] CODE01-16   three-letter codes
//   [SAVE_ICON_NAMES] [VOICE_NAMES] [SYSTEM_VOICE_NAMES] NAME01-15
//   [SCENES] COUNT, SCENE001... = month,day,script,title (replaces the table)
//   [FIRST_SCENARIOS] SCRIPT01-03   [ENDING_SCRIPTS] SCRIPT01-03
//   [ENDING_SERIES] SERIES00-03     [MINIGAME_ENTRIES] SCRIPT00-01
//   [MINIGAME_SCENES] SCRIPT00-09 (in MiniGameScene order)
//   [TITLE_VARIANTS] VARIANT00-03 = scroll,main,overlay
//   [PROTAGONIST] NAME   [SPRITE_CODES] CODE01-33   [THUMBNAIL_CODES] CODE01-08
//   [MAP_CHARACTERS] CHIP00-09, FRAMES00-09 (1-24), DURATIONS00-09 = ms,ms,...,
//                    PORTRAIT00-09 (0-9)
//   [MAP_SCHOOL] [MAP_ISLAND] PICTURES = background,banners,areas;
//                PLACE0-5 = number,chipX,chipY,markerX,markerY,
//                           areaSrcY,areaW,areaH,areaX,areaY
//   [EVENT_PICTURES] COUNT (0-999; 0: a game without event pictures),
//                PICTURE001... = a picture name as the scripts give it
//                (replaces the list; without COUNT the built-in one stays)
bool ApplyGameDataOverrides(const std::string& cfgPath, GameData* data);

// The tables as a "gamedata.cfg" text (CR LF lines, Shift-JIS) that reads
// back to the same tables: a starting point for other data.
std::string GameDataProfileText(const GameData& data);

// Lookups used by the commands and screens.
// The scene-table row whose script equals the name, or nullptr.
const SceneEntry* FindScene(const GameData& data, const char* script);
// 1, 2 or 3 when the name is an ending script, else 0 (the common series).
int EndingSeriesForScript(const GameData& data, const char* script);
// 0 or 1 when the name is a mini-game entry, else -1.
int MiniGameVariantForScript(const GameData& data, const char* script);
// The mini-game's scenes: the one a visit of variant 0 or 1 loads for choice
// 0..3 (option 0 is card A, 1 card B, read only for choice 3), or -1 when the
// variant has no such visit (variant 1 offers no choice 0, variant 0 no card
// A); and the closing scene of a variant. Indices into miniGameScenes.
int MiniGameSceneIndex(int variant, int choice, int option);
int MiniGameClosingIndex(int variant);
// Index 0..14 of the first voice folder that prefixes the voice name, else 15.
int VoiceCharacterIndex(const GameData& data, const char* voiceName);
// Whether the file name begins with a sprite code and '_'.
bool IsSpriteName(const GameData& data, const char* fileName);
// The slot 0..5 of the map's place with that number, or -1 when the map has
// no such place.
int MapPlaceSlot(const MapLayout& map, int32_t number);
// Whether the file name is "thumbnail_" + a thumbnail code + ".TQZ".
bool IsThumbnailName(const GameData& data, const char* fileName);
