/*
 * Builds the game's descriptive tables once from built-in constants: character codes and names,
 * scenes, title variants, map characters, map layouts and event pictures. A profile file can then
 * replace entries key by key. LoadGameData copies BuiltInGameData and passes it to
 * ApplyGameDataOverrides, whose helpers read each section through GetValue and overwrite a field
 * only when its value passes their checks, so a missing or rejected entry keeps the earlier value.
 * GameDataProfileText writes the same sections and key names, so its output can be read back in.
 * The lookup functions at the end match script and file names case-insensitively.
 */
#include "common/game_data.h"

#include <cstdio>
#include <cstring>

#include "common/file_io.h"
#include "common/profile.h"
#include "common/sjis_string.h"

namespace {

// Character order of the voice folders, the per-character menus and the first
// fifteen system voices. Names are Shift-JIS.
constexpr const char* kCharacterCodes[kVoiceFolderCount] = {"aki", "ayu", "chi", "eri", "hin",
                                                            "kae", "kou", "mai", "mio", "nat",
                                                            "rei", "sak", "shi", "yuk", "yur"};
// Entries line up by index with kCharacterCodes; MakeBuiltIn fills both from one loop index.
constexpr const char* kCharacterNames[kVoiceFolderCount] = {
    "\x96\xbe\x97\xa2",  // 明里
    "\x95\xe0\x94\xfc",  // 歩美
    "\x90\xe7\x90\x71",  // 千尋
    "\x8a\x47\x97\xa2",  // 絵里
    "\x97\x7a\x8d\xd8",  // 陽菜
    "\x95\x96",          // 楓
    "\x8c\xf5",          // 光
    "\x95\x91",          // 舞
    "\x94\xfc\x8f\x8f",  // 美緒
    "\x89\xc4\x8a\xf3",  // 夏希
    "\x97\xe6",          // 玲
    "\x8d\xe7",          // 咲
    "\x90\xc3\x8d\x81",  // 静香
    "\x90\xe1\x94\x54",  // 雪乃
    "\x95\x53\x8d\x87",  // 百合
};
// The sixteenth system voice belongs to the narrator.
constexpr const char* kNarratorCode = "nar";
// Sprite codes beyond the fifteen speaking characters: passers-by and props.
constexpr const char* kExtraSpriteCodes[kSpriteCodeCount - kVoiceFolderCount] = {
    "ban", "bus", "cat", "clk", "doc", "dog", "fis", "gra", "gua",
    "kid", "mob", "nur", "off", "pol", "sch", "sho", "tea", "wai"};
// Frame counts of the ten map characters (the screen's own layout sets them).
constexpr int32_t kMapFrameCounts[kMapCharacterCount] = {18, 19, 18, 18, 20, 22, 17, 18, 16, 24};

// The two maps of the sample game: place numbers, chip and marker positions
// and the highlight areas.
constexpr MapPlace kSchoolPlaces[kMapPlaceCount] = {
    {0, 64, 148, 71, 231, 113, 248, 143, 0, 137},   {1, 188, 368, 203, 451, 993, 264, 263, 0, 225},
    {2, 272, 228, 288, 309, 417, 208, 151, 144, 217}, {3, 400, 8, 408, 91, 0, 208, 112, 320, 0},
    {5, 536, 212, 543, 295, 257, 200, 159, 504, 209}, {6, 608, 364, 618, 437, 753, 224, 239, 576, 249},
};
// Each row lists number, chipX, chipY, markerX, markerY, areaSrcY, areaW, areaH, areaX and areaY.
// GameDataProfileText writes them in this order, and ApplyMapLayouts reads them back in the same
// order.
constexpr MapPlace kIslandPlaces[kMapPlaceCount] = {
    {0, 480, 324, 494, 398, 80, 96, 88, 456, 368},  {1, 308, 304, 324, 380, 257, 128, 79, 280, 353},
    {2, 408, 252, 426, 332, 168, 104, 88, 384, 304}, {3, 200, 252, 214, 332, 337, 192, 127, 128, 289},
    {4, 616, 120, 629, 192, 0, 104, 80, 592, 168},   {5, 104, 164, 124, 240, 464, 104, 72, 80, 217},
};

// Fills a GameData from the constants above; BuiltInGameData calls it once.
GameData MakeBuiltIn() {
  GameData d;
  for (int i = 0; i < kVoiceFolderCount; ++i) {
    d.voiceFolderCodes[i] = kCharacterCodes[i];
    // The system voice slots take the character order too; after the loop, slot kSystemVoiceCount
    // - 1 is set to the narrator.
    d.systemVoiceCodes[i] = kCharacterCodes[i];
    d.saveIconNames[i] = kCharacterNames[i];
    d.voiceCharacterNames[i] = kCharacterNames[i];
    d.systemVoiceNames[i] = kCharacterNames[i];
    d.spriteCodes[i] = kCharacterCodes[i];
  }
  d.systemVoiceCodes[kSystemVoiceCount - 1] = kNarratorCode;
  for (int i = kVoiceFolderCount; i < kSpriteCodeCount; ++i) {
    d.spriteCodes[i] = kExtraSpriteCodes[i - kVoiceFolderCount];
  }
  // Thumbnails use the first kThumbnailCodeCount character codes.
  for (int i = 0; i < kThumbnailCodeCount; ++i) d.thumbnailCodes[i] = kCharacterCodes[i];

  // Each row is month, day, script name and Shift-JIS title, the same order ApplyScenes parses;
  // FindScene matches on the script name.
  d.scenes = {
      {0, 1, "s01_start", "\x82\xcd\x82\xb6\x82\xdc\x82\xe8\x82\xcc\x92\xa9"},  // はじまりの朝
      {4, 8, "s02_school", "\x8d\xf7\x82\xcc\x8d\xe2\x93\xb9"},                 // 桜の坂道
      {4, 9, "s03_night", "\x96\xe9\x82\xcc\x96\xf1\x91\xa9"},                  // 夜の約束
      {4, 10, "s04_shore", "\x8a\x43\x95\xd3\x82\xcc\x8b\x4c\x89\xaf"},         // 海辺の記憶
      {0, 1, "s21_second",
       "\x82\xe0\x82\xa4\x82\xd0\x82\xc6\x82\xc2\x82\xcc\x8f\x74"},     // もうひとつの春
      {0, 1, "s31_third", "\x8e\x4f\x82\xc2\x96\xda\x82\xcc\x94\xe0"},  // 三つ目の扉
      {4, 9, "mg_close0", "\x8a\xcc\x8e\x8e\x82\xb5"},                  // 肝試し
      {4, 9, "mg_close1", "\x8a\xcc\x8e\x8e\x82\xb5"},                  // 肝試し
      {4, 9, "mg0_0", "\x8b\x8c\x8d\x5a\x8e\xc9"},                      // 旧校舎
      {4, 9, "mg0_1", "\x89\xb9\x8a\x79\x8e\xba"},                      // 音楽室
      {4, 9, "mg0_2", "\x90\x7d\x8f\x91\x8e\xba"},                      // 図書室
      {4, 9, "mg0_3b", "\x89\xae\x8f\xe3"},                             // 屋上
      {4, 9, "mg1_1", "\x92\x86\x92\xeb"},                              // 中庭
      {4, 9, "mg1_2", "\x91\xcc\x88\xe7\x8a\xd9"},                      // 体育館
      {4, 9, "mg1_3a", "\x97\xa0\x8e\x52"},                             // 裏山
      {4, 9, "mg1_3b", "\x93\x94\x91\xe4"},                             // 灯台
      {0, 2, "end_aki", "\x96\xbe\x97\xa2\x82\xcc\x8c\x8b\x96\x96"},    // 明里の結末
      {0, 2, "end_mio", "\x94\xfc\x8f\x8f\x82\xcc\x8c\x8b\x96\x96"},    // 美緒の結末
      {0, 2, "end_sak", "\x8d\xe7\x82\xcc\x8c\x8b\x96\x96"},            // 咲の結末
  };
  d.firstScenarios = {"s01_start", "s21_second", "s31_third"};
  d.endingSeries = {"edall", "edaki", "edmio", "edsak"};
  d.endingScripts = {"end_aki", "end_mio", "end_sak"};
  d.miniGameEntries = {"minigame_a", "minigame_b"};
  d.miniGameScenes = {"mg_close0", "mg_close1", "mg0_0", "mg0_1",  "mg0_2",
                      "mg0_3b",    "mg1_1",     "mg1_2", "mg1_3a", "mg1_3b"};
  for (int v = 0; v < kTitleVariantCount; ++v) {
    char buf[32];
    // %02d gives names such as title_scroll00 and title_scroll01.
    std::snprintf(buf, sizeof buf, "title_scroll%02d", v);
    d.titleVariants[v].scroll = buf;
    std::snprintf(buf, sizeof buf, "title_main%02d", v);
    d.titleVariants[v].main = buf;
    std::snprintf(buf, sizeof buf, "title_over%02d", v);
    d.titleVariants[v].overlay = buf;
  }
  d.protagonistName = "\x97\x49\x90\x5e";  // 悠真
  for (int k = 0; k < kMapCharacterCount; ++k) {
    MapCharacter& c = d.mapCharacters[k];
    // Map chips take the first kMapCharacterCount character codes and use backslash paths.
    c.chip = std::string("AdvData\\GRP\\MAP\\mapchip_") + kCharacterCodes[k] + ".TQZ";
    c.frameCount = kMapFrameCounts[k];
    // A slow breath with a quicker blink every sixth frame.
    for (int f = 0; f < kMapMaxFrames; ++f) c.durations[f] = (f % 6 == 5) ? 80 : 120 + 10 * k;
    // Each map character starts with its own index as its portrait.
    c.portrait = k;
  }
  d.maps[kMapSchool] = {"AdvData\\GRP\\MAP\\moveschool_BG00.TQZ",
                        "AdvData\\GRP\\MAP\\moveschool_chip00.TQZ",
                        "AdvData\\GRP\\MAP\\moveschool_chip01.TQZ", {}};
  d.maps[kMapIsland] = {"AdvData\\GRP\\MAP\\moveisland_BG00.TQZ",
                        "AdvData\\GRP\\MAP\\moveland_chip00.TQZ",
                        "AdvData\\GRP\\MAP\\moveisland_chip01.TQZ", {}};
  for (int i = 0; i < kMapPlaceCount; ++i) {
    d.maps[kMapSchool].places[i] = kSchoolPlaces[i];
    d.maps[kMapIsland].places[i] = kIslandPlaces[i];
  }
  // The three endings each show their own event picture.
  d.eventPictures = {"ev\\ev01_aki", "ev\\ev02_mio", "ev\\ev03_sak"};
  return d;
}

// Marks a key as absent: no profile value starts with this byte.
constexpr char kAbsent[] = "\x01";
// buf holds kValueMax bytes plus one more for the NUL.
constexpr size_t kValueMax = 255;

bool GetValue(const char* section, const char* key, const std::string& path, std::string* out) {
  char buf[kValueMax + 1];
  // Passing kAbsent as the default tells a missing key apart from a key set to an empty value.
  ProfileGetString(section, key, kAbsent, buf, kValueMax, path.c_str());
  if (std::strcmp(buf, kAbsent) == 0) return false;
  *out = buf;
  return true;
}

// Key("SCENE", 7, 3) gives "SCENE007", and Key("CHIP", 3) gives "CHIP03".
std::string Key(const char* stem, int number, int width = 2) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%0*d", stem, width, number);
  return buf;
}

// A name fits its fixed record and holds no separator that would make it two.
bool FitsName(const std::string& v, size_t max) {
  // An empty value is rejected, so a blank entry keeps the earlier name; max counts bytes, so a
  // two-byte Shift-JIS name of n characters needs 2n.
  return !v.empty() && v.size() <= max;
}

template <size_t N>
void ApplyNames(const char* section, const char* stem, int first, size_t max,
                const std::string& path, std::array<std::string, N>* names) {
  // first sets the number of the first key: with 1, slot 0 reads NAME01; with 0, slot 0 reads
  // SCRIPT00.
  for (size_t i = 0; i < N; ++i) {
    std::string v;
    if (GetValue(section, Key(stem, static_cast<int>(i) + first).c_str(), path, &v) &&
        FitsName(v, max)) {
      (*names)[i] = v;
    }
  }
}

bool IsCode(const std::string& v) {
  // Only the length is checked, so any three bytes count as a code.
  return v.size() == 3;
}

template <size_t N>
void ApplyCodes(const char* section, const std::string& path, std::array<std::string, N>* codes) {
  for (size_t i = 0; i < N; ++i) {
    std::string v;
    if (GetValue(section, Key("CODE", static_cast<int>(i) + 1).c_str(), path, &v) && IsCode(v)) {
      (*codes)[i] = v;
    }
  }
}

// Splits at commas; the last field keeps any further commas (scene titles).
std::vector<std::string> SplitFields(const std::string& v, size_t fields) {
  std::vector<std::string> out;
  size_t start = 0;
  // fields caps the number of splits: SplitFields("4,9,mg0_0,A, B", 4) gives "4", "9", "mg0_0" and
  // "A, B". Fewer commas give fewer fields, which the callers reject with their size checks.
  while (out.size() + 1 < fields) {
    size_t comma = v.find(',', start);
    if (comma == std::string::npos) break;
    out.push_back(v.substr(start, comma - start));
    start = comma + 1;
  }
  out.push_back(v.substr(start));
  return out;
}

bool ParseInt(const std::string& text, int32_t lo, int32_t hi, int32_t* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  // Trailing text fails ("12a"), and so does a value out of range; strtol's overflow result,
  // LONG_MAX or LONG_MIN, falls outside every range used here.
  if (*end != '\0' || value < lo || value > hi) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

void ApplyScenes(const std::string& path, GameData* d) {
  // A missing COUNT, or one outside 0 to 999, keeps the built-in scene list; any valid COUNT
  // replaces the whole list, even with zero rows.
  int32_t count = ProfileGetInt("SCENES", "COUNT", -1, path.c_str());
  if (count < 0 || count > 999) return;
  std::vector<SceneEntry> rows;
  for (int i = 1; i <= count; ++i) {
    std::string v;
    // Missing SCENE keys are skipped, so the new list can be shorter than COUNT.
    if (!GetValue("SCENES", Key("SCENE", i, 3).c_str(), path, &v)) continue;
    std::vector<std::string> f = SplitFields(v, 4);
    int32_t month = 0, day = 0;
    if (f.size() != 4 || !ParseInt(f[0], 0, 32767, &month) || !ParseInt(f[1], 0, 32767, &day) ||
        !FitsName(f[2], kSceneNameMax) || f[3].size() > kSceneNameMax) {
      continue;
    }
    // Month and day were limited to 0 to 32767, so the int16_t cast keeps their value.
    rows.push_back({static_cast<int16_t>(month), static_cast<int16_t>(day), f[2], f[3]});
  }
  d->scenes = std::move(rows);
}

void ApplyTitles(const std::string& path, GameData* d) {
  for (int v = 0; v < kTitleVariantCount; ++v) {
    std::string text;
    // Variants are read one by one; a missing or rejected variant keeps its earlier three names.
    if (!GetValue("TITLE_VARIANTS", Key("VARIANT", v).c_str(), path, &text)) continue;
    std::vector<std::string> f = SplitFields(text, 3);
    if (f.size() != 3 || !FitsName(f[0], kSceneNameMax) || !FitsName(f[1], kSceneNameMax) ||
        !FitsName(f[2], kSceneNameMax)) {
      continue;
    }
    d->titleVariants[v] = {f[0], f[1], f[2]};
  }
}

void ApplyMap(const std::string& path, GameData* d) {
  for (int k = 0; k < kMapCharacterCount; ++k) {
    MapCharacter& c = d->mapCharacters[k];
    std::string v;
    if (GetValue("MAP_CHARACTERS", Key("CHIP", k).c_str(), path, &v) && FitsName(v, 63)) {
      c.chip = v;
    }
    int32_t frames = 0;
    if (GetValue("MAP_CHARACTERS", Key("FRAMES", k).c_str(), path, &v) &&
        ParseInt(v, 1, kMapMaxFrames, &frames)) {
      c.frameCount = frames;
    }
    if (GetValue("MAP_CHARACTERS", Key("DURATIONS", k).c_str(), path, &v)) {
      // Asking for one field more than kMapMaxFrames lets an over-long list show up as too large,
      // and it is then rejected whole.
      std::vector<std::string> f = SplitFields(v, kMapMaxFrames + 1);
      std::array<int32_t, kMapMaxFrames> durations{};
      bool ok = f.size() <= static_cast<size_t>(kMapMaxFrames);
      for (size_t i = 0; ok && i < f.size(); ++i) ok = ParseInt(f[i], 1, 60000, &durations[i]);
      // Frames the list leaves out keep the last duration given.
      for (size_t i = f.size(); ok && i < durations.size(); ++i) durations[i] = durations[i - 1];
      // One bad entry rejects the whole list, and all earlier durations stay.
      if (ok) c.durations = durations;
    }
    if (GetValue("MAP_CHARACTERS", Key("PORTRAIT", k).c_str(), path, &v)) {
      // ParseInt writes only on success, so an out-of-range portrait keeps the earlier value.
      ParseInt(v, 0, kMapCharacterCount - 1, &c.portrait);
    }
  }
}

// A list of event pictures replaces the built-in one only with its count;
// entries that are missing or too long are left out.
void ApplyEventPictures(const std::string& path, GameData* d) {
  int32_t count = ProfileGetInt("EVENT_PICTURES", "COUNT", -1, path.c_str());
  // A missing or out-of-range COUNT keeps the earlier list.
  if (count < 0 || count > kEventPictureMax) return;
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) {
    std::string v;
    if (GetValue("EVENT_PICTURES", Key("PICTURE", i, 3).c_str(), path, &v) &&
        FitsName(v, kPictureNameMax)) {
      names.push_back(v);
    }
  }
  d->eventPictures = std::move(names);
}

constexpr const char* kMapSections[kMapCount] = {"MAP_SCHOOL", "MAP_ISLAND"};

void ApplyMapLayouts(const std::string& path, GameData* d) {
  for (int m = 0; m < kMapCount; ++m) {
    MapLayout& map = d->maps[m];
    std::string v;
    // The three pictures are replaced together or not at all.
    if (GetValue(kMapSections[m], "PICTURES", path, &v)) {
      std::vector<std::string> f = SplitFields(v, 3);
      if (f.size() == 3 && FitsName(f[0], 63) && FitsName(f[1], 63) && FitsName(f[2], 63)) {
        map.background = f[0];
        map.banners = f[1];
        map.areas = f[2];
      }
    }
    for (int i = 0; i < kMapPlaceCount; ++i) {
      // Width 1 gives keys PLACE0, PLACE1 and so on, numbered from zero like the slots.
      if (!GetValue(kMapSections[m], Key("PLACE", i, 1).c_str(), path, &v)) continue;
      std::vector<std::string> f = SplitFields(v, 11);
      std::array<int32_t, 10> n{};
      bool ok = f.size() == n.size();
      // Place numbers pick a banner row; positions stay within reach of the
      // 800 x 600 space and sizes within a picture.
      for (size_t j = 0; ok && j < n.size(); ++j) {
        ok = j == 0 ? ParseInt(f[j], 0, 99, &n[j]) : ParseInt(f[j], -2000, 4000, &n[j]);
      }
      // Area width (n[6]) and height (n[7]) must be positive, and the area source Y (n[5]) must
      // not be negative.
      ok = ok && n[6] > 0 && n[7] > 0 && n[5] >= 0;
      if (ok) map.places[i] = {n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9]};
    }
  }
}

}  // namespace

const GameData& BuiltInGameData() {
  // A function-local static is built on first use; every call then returns the same object.
  static const GameData data = MakeBuiltIn();
  return data;
}

bool ApplyGameDataOverrides(const std::string& cfgPath, GameData* d) {
  // Returns false only when the file is missing; entries that fail their checks still leave the
  // result true.
  if (!FileExists(cfgPath)) return false;
  ApplyCodes("VOICE_FOLDERS", cfgPath, &d->voiceFolderCodes);
  ApplyCodes("SYSTEM_VOICES", cfgPath, &d->systemVoiceCodes);
  ApplyNames("SAVE_ICON_NAMES", "NAME", 1, kCharacterNameMax, cfgPath, &d->saveIconNames);
  ApplyNames("VOICE_NAMES", "NAME", 1, kCharacterNameMax, cfgPath, &d->voiceCharacterNames);
  ApplyNames("SYSTEM_VOICE_NAMES", "NAME", 1, kCharacterNameMax, cfgPath, &d->systemVoiceNames);
  ApplyScenes(cfgPath, d);
  ApplyNames("FIRST_SCENARIOS", "SCRIPT", 1, kSceneNameMax, cfgPath, &d->firstScenarios);
  ApplyNames("ENDING_SERIES", "SERIES", 0, kSceneNameMax, cfgPath, &d->endingSeries);
  ApplyNames("ENDING_SCRIPTS", "SCRIPT", 1, kSceneNameMax, cfgPath, &d->endingScripts);
  ApplyNames("MINIGAME_ENTRIES", "SCRIPT", 0, kSceneNameMax, cfgPath, &d->miniGameEntries);
  ApplyNames("MINIGAME_SCENES", "SCRIPT", 0, kSceneNameMax, cfgPath, &d->miniGameScenes);
  ApplyTitles(cfgPath, d);
  std::string name;
  if (GetValue("PROTAGONIST", "NAME", cfgPath, &name) && FitsName(name, kCharacterNameMax)) {
    d->protagonistName = name;
  }
  ApplyCodes("SPRITE_CODES", cfgPath, &d->spriteCodes);
  ApplyCodes("THUMBNAIL_CODES", cfgPath, &d->thumbnailCodes);
  ApplyMap(cfgPath, d);
  ApplyMapLayouts(cfgPath, d);
  ApplyEventPictures(cfgPath, d);
  ProfileDiscard(cfgPath.c_str());
  return true;
}

GameData LoadGameData(const std::string& hostFolder) {
  // Overrides go into a copy, so the shared built-in data never changes.
  GameData d = BuiltInGameData();
  std::string path = hostFolder;
  // An empty folder gets no slash, leaving the bare file name.
  if (!path.empty() && path.back() != '/') path += '/';
  path += kGameDataFileName;
  // The result is ignored: without the file the built-in data is returned unchanged.
  ApplyGameDataOverrides(path, &d);
  return d;
}

namespace {

void Line(std::string* out, const std::string& key, const std::string& value) {
  *out += key + "=" + value + "\r\n";
}

template <size_t N>
void Section(std::string* out, const char* section, const char* stem, int first,
             const std::array<std::string, N>& values) {
  *out += std::string("[") + section + "]\r\n";
  // Key numbers start at first, as in ApplyNames and ApplyCodes, so the text reads back into the
  // same slots.
  for (size_t i = 0; i < N; ++i) Line(out, Key(stem, static_cast<int>(i) + first), values[i]);
}

}  // namespace

std::string GameDataProfileText(const GameData& d) {
  std::string t;
  Section(&t, "VOICE_FOLDERS", "CODE", 1, d.voiceFolderCodes);
  Section(&t, "SYSTEM_VOICES", "CODE", 1, d.systemVoiceCodes);
  Section(&t, "SAVE_ICON_NAMES", "NAME", 1, d.saveIconNames);
  Section(&t, "VOICE_NAMES", "NAME", 1, d.voiceCharacterNames);
  Section(&t, "SYSTEM_VOICE_NAMES", "NAME", 1, d.systemVoiceNames);
  t += "[SCENES]\r\n";
  // SCENE keys count from 1 with three digits, as ApplyScenes reads them; the title is written
  // last, so commas in it survive SplitFields.
  Line(&t, "COUNT", std::to_string(d.scenes.size()));
  for (size_t i = 0; i < d.scenes.size(); ++i) {
    const SceneEntry& s = d.scenes[i];
    Line(&t, Key("SCENE", static_cast<int>(i) + 1, 3),
         std::to_string(s.month) + "," + std::to_string(s.day) + "," + s.script + "," + s.title);
  }
  Section(&t, "FIRST_SCENARIOS", "SCRIPT", 1, d.firstScenarios);
  Section(&t, "ENDING_SERIES", "SERIES", 0, d.endingSeries);
  Section(&t, "ENDING_SCRIPTS", "SCRIPT", 1, d.endingScripts);
  Section(&t, "MINIGAME_ENTRIES", "SCRIPT", 0, d.miniGameEntries);
  Section(&t, "MINIGAME_SCENES", "SCRIPT", 0, d.miniGameScenes);
  t += "[TITLE_VARIANTS]\r\n";
  for (int v = 0; v < kTitleVariantCount; ++v) {
    const TitleVariant& tv = d.titleVariants[v];
    // VARIANT keys count from 0 with two digits, matching ApplyTitles.
    Line(&t, Key("VARIANT", v), tv.scroll + "," + tv.main + "," + tv.overlay);
  }
  t += "[PROTAGONIST]\r\n";
  Line(&t, "NAME", d.protagonistName);
  Section(&t, "SPRITE_CODES", "CODE", 1, d.spriteCodes);
  Section(&t, "THUMBNAIL_CODES", "CODE", 1, d.thumbnailCodes);
  t += "[MAP_CHARACTERS]\r\n";
  for (int k = 0; k < kMapCharacterCount; ++k) {
    const MapCharacter& c = d.mapCharacters[k];
    Line(&t, Key("CHIP", k), c.chip);
    Line(&t, Key("FRAMES", k), std::to_string(c.frameCount));
    std::string list;
    // All kMapMaxFrames durations are written, not only the first frameCount.
    for (int f = 0; f < kMapMaxFrames; ++f) {
      if (f) list += ',';
      list += std::to_string(c.durations[f]);
    }
    Line(&t, Key("DURATIONS", k), list);
    Line(&t, Key("PORTRAIT", k), std::to_string(c.portrait));
  }
  for (int m = 0; m < kMapCount; ++m) {
    const MapLayout& map = d.maps[m];
    t += std::string("[") + kMapSections[m] + "]\r\n";
    Line(&t, "PICTURES", map.background + "," + map.banners + "," + map.areas);
    for (int i = 0; i < kMapPlaceCount; ++i) {
      const MapPlace& p = map.places[i];
      std::string row;
      // The order matches the n[0] to n[9] positions ApplyMapLayouts reads.
      for (int32_t n : {p.number, p.chipX, p.chipY, p.markerX, p.markerY, p.areaSrcY, p.areaW,
                        p.areaH, p.areaX, p.areaY}) {
        if (!row.empty()) row += ',';
        row += std::to_string(n);
      }
      Line(&t, Key("PLACE", i, 1), row);
    }
  }
  t += "[EVENT_PICTURES]\r\n";
  Line(&t, "COUNT", std::to_string(d.eventPictures.size()));
  for (size_t i = 0; i < d.eventPictures.size(); ++i) {
    Line(&t, Key("PICTURE", static_cast<int>(i) + 1, 3), d.eventPictures[i]);
  }
  return t;
}

const SceneEntry* FindScene(const GameData& d, const char* script) {
  for (const SceneEntry& s : d.scenes) {
    // The first match wins, so a later scene with the same script name is never found.
    if (EqualNoCase(s.script.c_str(), script)) return &s;
  }
  return nullptr;
}

int EndingSeriesForScript(const GameData& d, const char* script) {
  for (int i = 0; i < kEndingScriptCount; ++i) {
    // The result counts from 1, and 0 means the script is not an ending.
    if (EqualNoCase(d.endingScripts[i].c_str(), script)) return i + 1;
  }
  return 0;
}

int MiniGameVariantForScript(const GameData& d, const char* script) {
  for (int i = 0; i < kMiniGameEntryCount; ++i) {
    // Returns -1 when the script is not a mini-game entry.
    if (EqualNoCase(d.miniGameEntries[i].c_str(), script)) return i;
  }
  return -1;
}

// Turns a mini-game variant, choice and option into a scene index, or -1 when the combination has
// no scene. Variant 0 with choice 3 and option 0 gives -1, and so does variant 1 with choice 0.
int MiniGameSceneIndex(int variant, int choice, int option) {
  if (variant == 0) {
    // Choices 0 to 2 of variant 0 are taken as consecutive indices after kMiniGame0Choice0.
    if (choice >= 0 && choice <= 2) return kMiniGame0Choice0 + choice;
    return choice == 3 && option == 1 ? kMiniGame0Choice3B : -1;
  }
  if (variant != 1) return -1;
  switch (choice) {
    case 1: return kMiniGame1Choice1;
    case 2: return kMiniGame1Choice2;
    case 3:
      if (option == 0) return kMiniGame1Choice3A;
      return option == 1 ? kMiniGame1Choice3B : -1;
    default: return -1;
  }
}

int MiniGameClosingIndex(int variant) {
  // Any variant other than 1, invalid ones included, gets the first closing scene.
  return variant == 1 ? kMiniGameClosing1 : kMiniGameClosing0;
}

int VoiceCharacterIndex(const GameData& d, const char* voiceName) {
  for (int i = 0; i < kVoiceFolderCount; ++i) {
    // The prefix is VOICE\<code>\, matched without regard to case; the closing backslash stops one
    // code from matching a longer folder name.
    std::string prefix = "VOICE\\" + d.voiceFolderCodes[i] + "\\";
    if (StartsWithNoCase(voiceName, prefix.c_str())) return i;
  }
  // kVoiceFolderCount, one past the last folder, stands for no match.
  return kVoiceFolderCount;
}

bool IsSpriteName(const GameData& d, const char* fileName) {
  for (const std::string& code : d.spriteCodes) {
    // The underscore is required, so the code "cat" does not match a name such as "catalog".
    std::string prefix = code + "_";
    if (StartsWithNoCase(fileName, prefix.c_str())) return true;
  }
  return false;
}

int MapPlaceSlot(const MapLayout& map, int32_t number) {
  for (int i = 0; i < kMapPlaceCount; ++i) {
    // Returns the first slot holding that place number, or -1 when the map has none.
    if (map.places[i].number == number) return i;
  }
  return -1;
}

bool IsThumbnailName(const GameData& d, const char* fileName) {
  for (const std::string& code : d.thumbnailCodes) {
    // The whole file name must match, in any letter case.
    std::string name = "thumbnail_" + code + ".TQZ";
    if (EqualNoCase(fileName, name.c_str())) return true;
  }
  return false;
}
