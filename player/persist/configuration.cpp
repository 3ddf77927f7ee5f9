#include "player/persist/configuration.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/profile.h"
#include "common/sjis_string.h"
#include "player/audio/sound_manager.h"
#include "player/core/engine.h"
#include "player/text/font.h"

const char kAntialiasLevelKey[] = "ANTIALIAS_LEVEL";

namespace {

constexpr char kMusic[] = "MUSIC_CONFIG";
constexpr char kVoice[] = "VOICE_CONFIG";
constexpr char kEffects[] = "SE_CONFIG";
constexpr char kMovie[] = "MOV_CONFIG";
constexpr char kMessage[] = "MESSAGE_CONFIG";
constexpr char kSystem[] = "SYSTEM_CONFIG";
constexpr char kTransMode[] = "TRANS_MODE";
constexpr char kFontNameKey[] = "MESSAGE_FONT_NAME";
// The player's own keys, beside the game's sections.
constexpr char kVelvin[] = "VELVIN";

// What the loader does with a value outside a key's accepted set.
enum class Accept {
  kAsRead,  // stored unchanged (a menu then shows no mark)
  kFlag,    // nonzero is read as 1
  kRange,   // lo..hi, else the fallback
};

struct IntKey {
  const char* section;
  const char* key;
  int32_t Settings::*field;
  int32_t defaultValue;
  Accept accept;
  int32_t lo, hi, fallback;
  SettingKey mark;
};

constexpr IntKey AsRead(const char* section, const char* key, int32_t Settings::*field,
                        int32_t defaultValue, SettingKey mark) {
  return {section, key, field, defaultValue, Accept::kAsRead, 0, 0, 0, mark};
}
constexpr IntKey Flag(const char* section, const char* key, int32_t Settings::*field,
                      int32_t defaultValue, SettingKey mark) {
  return {section, key, field, defaultValue, Accept::kFlag, 0, 1, 0, mark};
}
constexpr IntKey Range(const char* section, const char* key, int32_t Settings::*field,
                       int32_t defaultValue, int32_t lo, int32_t hi, int32_t fallback,
                       SettingKey mark) {
  return {section, key, field, defaultValue, Accept::kRange, lo, hi, fallback, mark};
}
constexpr IntKey Volume(const char* section, const char* key, int32_t Settings::*field,
                        SettingKey mark) {
  return Range(section, key, field, 100, 10, 100, 100, mark);
}

// The integer keys in the order the loader reads them. The antialiasing
// level (first TRANS_MODE) and the per-character voices have their own
// handling at their places, marked by the entries without a key.
const IntKey kLoadOrder[] = {
    AsRead(kVoice, "VOICE_PLAY", &Settings::voicePlay, 2, kSettingVoicePlay),
    AsRead(kEffects, "SE_PLAY", &Settings::sePlay, 2, kSettingSePlay),
    AsRead(kMusic, "PCM", &Settings::pcm, 2, kSettingPcm),
    Volume(kMusic, "MASTER_VOL", &Settings::masterVol, kSettingMasterVol),
    Volume(kMusic, "MUSIC_VOL", &Settings::musicVol, kSettingMusicVol),
    Volume(kVoice, "VOICE_VOL", &Settings::voiceVol, kSettingVoiceVol),
    Volume(kEffects, "SE_VOL", &Settings::seVol, kSettingSeVol),
    Volume(kMovie, "MOV_VOL", &Settings::movVol, kSettingMovVol),
    AsRead(kMessage, "EFFECT_USE", &Settings::effectUse, 1, kSettingEffectUse),
    AsRead(kSystem, "SACRA_MODE", &Settings::sacraMode, 1, kSettingSacraMode),
    Flag(kSystem, "MAP_ANIME_USE", &Settings::mapAnimeUse, 1, kSettingMapAnimeUse),
    AsRead(kMessage, nullptr, &Settings::antialiasLevel, 0, kSettingAntialiasLevel),
    AsRead(kMessage, "MESSAGE_SPEED", &Settings::messageSpeed, 1, kSettingMessageSpeed),
    AsRead(kMessage, "READ_SKIP", &Settings::readSkip, 0, kSettingReadSkip),
    AsRead(kMessage, "LOCK_SKIP", &Settings::lockSkip, 0, kSettingLockSkip),
    Flag(kMessage, "MESSAGE_SADOW", &Settings::messageSadow, 0, kSettingMessageSadow),
    Flag(kSystem, nullptr, nullptr, 1, kSettingCharVoiceUse01),
    Flag(kMessage, "MESSAGE_AUTO", &Settings::messageAuto, 0, kSettingMessageAuto),
    AsRead(kMessage, "MESSAGE_AUTO_BASE", &Settings::messageAutoBase, 0, kSettingMessageAutoBase),
    AsRead(kMessage, "MESSAGE_AUTO_ONE", &Settings::messageAutoOne, 0, kSettingMessageAutoOne),
    Flag(kMessage, "TEXT_CUT_MODE", &Settings::textCutMode, 0, kSettingTextCutMode),
    AsRead(kMessage, "WINDOW_TRANS", &Settings::windowTrans, 5, kSettingWindowTrans),
    Flag(kMessage, kTransMode, &Settings::transparency, 1, kSettingTransparency),
    AsRead(kSystem, "MASCOT_VOICE", &Settings::mascotVoice, 0, kSettingMascotVoice),
    AsRead(kSystem, "SAVE_MASCOT_ICON", &Settings::saveMascotIcon, 0, kSettingSaveMascotIcon),
    AsRead(kSystem, "KEY_CEN_CTRL", &Settings::keyCenCtrl, 1, kSettingKeyCenCtrl),
    AsRead(kSystem, "KET_CUR_MODE", &Settings::ketCurMode, 0, kSettingKetCurMode),
    AsRead(kSystem, "KET_DOUBLE_CLICK", &Settings::ketDoubleClick, 0, kSettingKetDoubleClick),
    Flag(kSystem, "LINER_MODE", &Settings::linerMode, 0, kSettingLinerMode),
    AsRead(kMessage, "VOICE_AUTOLOCK", &Settings::voiceAutolock, 0, kSettingVoiceAutolock),
    AsRead(kSystem, "DISP_FREE_MODE", &Settings::dispFreeMode, 0, kSettingDispFreeMode),
    AsRead(kSystem, "MANA_VOICE_CUT", &Settings::manaVoiceCut, 0, kSettingManaVoiceCut),
    AsRead(kSystem, "MANA_FULL_CUT", &Settings::manaFullCut, 0, kSettingManaFullCut),
    Range(kVoice, "VOICE_CUT_MODE", &Settings::voiceCutMode, 0, 0, 2, 0, kSettingVoiceCutMode),
    Range(kMessage, "MES_LOG_START", &Settings::mesLogStart, 0, 0, 1, 0, kSettingMesLogStart),
    Range(kSystem, "CG_MODE_CHAR", &Settings::cgModeChar, 0, 0, 6, 0, kSettingCgModeChar),
    Range(kSystem, "CG_MODE_PAGE", &Settings::cgModePage, 0, 0, 1, 0, kSettingCgModePage),
    Range(kSystem, "EV_MODE_CHAR", &Settings::evModeChar, 0, 0, 6, 0, kSettingEvModeChar),
    Range(kSystem, "EV_MODE_PAGE", &Settings::evModePage, 0, 0, 7, 0, kSettingEvModePage),
    Flag(kMovie, "VGA_QUALITY", &Settings::vgaQuality, 1, kSettingVgaQuality),
};

int32_t Accepted(const IntKey& k, int32_t value) {
  switch (k.accept) {
    case Accept::kFlag:
      return value != 0 ? 1 : 0;
    case Accept::kRange:
      return (value >= k.lo && value <= k.hi) ? value : k.fallback;
    case Accept::kAsRead:
      break;
  }
  return value;
}

std::string CharVoiceKey(int32_t index) {
  char key[32];
  std::snprintf(key, sizeof key, "CHAR_VOICE_USE_%02d", static_cast<int>(index + 1));
  return key;
}

// Calls visit(markKey, value) for every setting of the load order, once the
// record holds it.
template <typename Visit>
void ReadIntKeys(Settings& s, const char* path, Visit visit) {
  for (const IntKey& k : kLoadOrder) {
    if (k.field == nullptr) {
      for (int32_t i = 0; i < kCharVoiceCount; ++i) {
        const std::string key = CharVoiceKey(i);
        s.charVoiceUse[i] = Accepted(k, ProfileGetInt(k.section, key.c_str(), 1, path));
        visit(static_cast<SettingKey>(kSettingCharVoiceUse01 + i), s.charVoiceUse[i]);
      }
      continue;
    }
    int32_t value = 0;
    if (k.key == nullptr) {
      // The antialiasing level: its own key when the file has it, else the
      // first reading of TRANS_MODE.
      value = ProfileGetInt(k.section, kTransMode, k.defaultValue, path);
      value = ProfileGetInt(k.section, kAntialiasLevelKey, value, path);
    } else {
      value = ProfileGetInt(k.section, k.key, k.defaultValue, path);
    }
    s.*k.field = Accepted(k, value);
    visit(k.mark, s.*k.field);
  }
}

// The sound keys that are not in the load order.
void ReadSoundKeys(Settings& s, const char* path) {
  s.saoundQuality = ProfileGetInt(kMusic, "SAOUND_QUALITY", 0, path) == 1 ? 1 : 0;
  s.oggUseLevel = ProfileGetInt(kMusic, "OGG_USE_LEVEL", 0, path) == 1 ? 1 : 0;
  s.memStream = ProfileGetInt(kMusic, "MEM_STREAM", 0, path);
  s.deviceVol = ProfileGetInt(kMusic, "DEVICE_VOL", 65535, path);
}

// The keys of the player's own section, edited by hand and never written:
// their lines stay in the file as they are.
void ReadOwnKeys(Settings& s, const char* path) {
  // Exactly 1 is on: a value half typed ("1x", "yes") is off, not a guess.
  char copyPages[16] = {};
  ProfileGetString(kVelvin, "COPY_PAGES", "0", copyPages, sizeof copyPages - 1, path);
  std::string value = copyPages;
  const size_t first = value.find_first_not_of(" \t");
  const size_t last = value.find_last_not_of(" \t");
  value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
  s.copyPages = value == "1" ? 1 : 0;
}

void ReadFontName(Settings& s, const char* path) {
  ProfileGetString(kSystem, kFontNameKey, "", s.messageFontName, kFontNameMax, path);
}

void ApplyKeyNames(Engine& engine, const char* path) {
  // Handed over in the order up, down, left, right, start, A to E.
  constexpr LogicalKey kOrder[kLogicalKeyCount] = {kKeyUp,    kKeyDown, kKeyLeft, kKeyRight,
                                                   kKeyStart, kKeyA,    kKeyB,    kKeyC,
                                                   kKeyD,     kKeyE};
  for (LogicalKey key : kOrder) {
    char value[31] = {};
    if (ProfileGetString(kKeyConfigSection, kKeyConfigNames[key], "", value, 30, path) > 0) {
      SetKeyFromConfig(&engine.keyMap, key, value);
    }
  }
}

void Put(const char* section, const char* key, int32_t value, const char* path) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  ProfileSetString(section, key, text, path);
}

}  // namespace

void ReadSettingsKeys(Settings& settings, const char* path) {
  ReadSoundKeys(settings, path);
  ReadIntKeys(settings, path, [](SettingKey, int32_t) {});
  ReadFontName(settings, path);
  ReadOwnKeys(settings, path);
}

void WriteSettingsKeys(const Settings& s, const char* fontName, const char* path) {
  Put(kMusic, "PCM", s.pcm, path);
  Put(kVoice, "VOICE_PLAY", s.voicePlay, path);
  Put(kEffects, "SE_PLAY", s.sePlay, path);
  Put(kMusic, "MASTER_VOL", s.masterVol, path);
  Put(kMusic, "MUSIC_VOL", s.musicVol, path);
  Put(kVoice, "VOICE_VOL", s.voiceVol, path);
  Put(kEffects, "SE_VOL", s.seVol, path);
  Put(kMovie, "MOV_VOL", s.movVol, path);
  Put(kVoice, "VOICE_CUT_MODE", s.voiceCutMode, path);
  Put(kMovie, "VGA_QUALITY", s.vgaQuality, path);
  ProfileSetString(kSystem, kFontNameKey, fontName ? fontName : "", path);
  Put(kMessage, "MES_LOG_START", s.mesLogStart, path);
  Put(kMessage, "EFFECT_USE", s.effectUse, path);
  Put(kSystem, "SACRA_MODE", s.sacraMode, path);
  Put(kSystem, "LINER_MODE", s.linerMode, path);
  Put(kSystem, "MAP_ANIME_USE", s.mapAnimeUse, path);
  for (int32_t i = 0; i < kCharVoiceCount; ++i) {
    Put(kSystem, CharVoiceKey(i).c_str(), s.charVoiceUse[i], path);
  }
  Put(kMessage, "READ_SKIP", s.readSkip, path);
  Put(kMessage, "LOCK_SKIP", s.lockSkip, path);
  Put(kMessage, "VOICE_AUTOLOCK", s.voiceAutolock, path);
  // TRANS_MODE is written twice, as it always was: the level first (which
  // places the line), the transparency flag last (which the line keeps). The
  // level keeps its own key beside it.
  Put(kMessage, kTransMode, s.antialiasLevel, path);
  Put(kMessage, kAntialiasLevelKey, s.antialiasLevel, path);
  Put(kMessage, "MESSAGE_SPEED", s.messageSpeed, path);
  Put(kMessage, "MESSAGE_AUTO", s.messageAuto, path);
  Put(kMessage, "MESSAGE_AUTO_BASE", s.messageAutoBase, path);
  Put(kMessage, "MESSAGE_AUTO_ONE", s.messageAutoOne, path);
  Put(kSystem, "CG_MODE_CHAR", s.cgModeChar, path);
  Put(kSystem, "CG_MODE_PAGE", s.cgModePage, path);
  Put(kSystem, "EV_MODE_CHAR", s.evModeChar, path);
  Put(kSystem, "EV_MODE_PAGE", s.evModePage, path);
  Put(kMessage, "TEXT_CUT_MODE", s.textCutMode, path);
  Put(kMessage, "WINDOW_TRANS", s.windowTrans, path);
  Put(kMessage, kTransMode, s.transparency, path);
  Put(kSystem, "MASCOT_VOICE", s.mascotVoice, path);
  Put(kSystem, "SAVE_MASCOT_ICON", s.saveMascotIcon, path);
  Put(kMessage, "MESSAGE_SADOW", s.messageSadow, path);
  Put(kMusic, "SAOUND_QUALITY", s.saoundQuality, path);
  Put(kMusic, "OGG_USE_LEVEL", s.oggUseLevel, path);
  Put(kSystem, "KEY_CEN_CTRL", s.keyCenCtrl, path);
  Put(kSystem, "KET_CUR_MODE", s.ketCurMode, path);
  Put(kSystem, "KET_DOUBLE_CLICK", s.ketDoubleClick, path);
  Put(kSystem, "DISP_FREE_MODE", s.dispFreeMode, path);
  Put(kSystem, "MANA_VOICE_CUT", s.manaVoiceCut, path);
  Put(kSystem, "MANA_FULL_CUT", s.manaFullCut, path);
}

void LoadSettings(Engine& engine) {
  const char* path = engine.paths.configFile.c_str();
  Settings& s = engine.settings;
  EngineHooks& hooks = engine.hooks();

  // Fonts, then the menu that lists them.
  *engine.fontList = FontList{};
  ReadPreferredFonts(*engine.fontList, path);
  BuildFontList(*engine.fontList, engine.platform().Fonts());
  hooks.BuildMenu(engine);

  // Sound. The quality stays 1 only when the output really opened at 44100 Hz;
  // without a sound system the choice is kept as it was asked for.
  ReadSoundKeys(s, path);
  if (engine.sound != nullptr) {
    const int rate = engine.sound->OpenOutput(s.saoundQuality == 1 ? 44100 : 22050);
    s.saoundQuality = (rate == 44100 && engine.sound->outputOpen()) ? 1 : 0;
    engine.sound->SetPreferOgg(s.oggUseLevel);
    // The desktop has no device volume of the program's own: the device
    // applies it as a gain on the mixed output.
    if (s.deviceVol >= 1 && s.deviceVol <= 65534) {
      engine.sound->SetDeviceVolume(static_cast<uint32_t>(s.deviceVol));
    }
  }
  hooks.MarkSetting(engine, kSettingSaoundQuality, s.saoundQuality);
  hooks.MarkSetting(engine, kSettingOggUseLevel, s.oggUseLevel);

  ReadIntKeys(s, path,
              [&](SettingKey key, int32_t value) { hooks.MarkSetting(engine, key, value); });
  ApplyInputSettings(engine);

  // The message face.
  ReadFontName(s, path);
  s.messageFontIndex = FontIndexOf(*engine.fontList, s.messageFontName);
  hooks.MarkSetting(engine, kSettingMessageFont, s.messageFontIndex);
  const char* face = FontNameAt(*engine.fontList, s.messageFontIndex);
  if (face[0] != '\0') SetMessageFace(*engine.messageFont, face);

  ApplyKeyNames(engine, path);
  ReadOwnKeys(s, path);
}

void SaveSettings(Engine& engine) {
  const Settings& s = engine.settings;
  const char* font = FontNameAt(*engine.fontList, s.messageFontIndex);
  // Before the font list exists, the name read from the file goes back.
  if (FontCount(*engine.fontList) == 0) font = s.messageFontName;
  WriteSettingsKeys(s, font, engine.paths.configFile.c_str());
}

void ApplyInputSettings(Engine& engine) {
  const Settings& s = engine.settings;
  engine.inputSettings.centreKey = s.keyCenCtrl;
  engine.inputSettings.cursorMode = s.ketCurMode;
  engine.inputSettings.doublePress = s.ketDoubleClick;
  engine.inputSettings.lockSkip = s.lockSkip;
}

