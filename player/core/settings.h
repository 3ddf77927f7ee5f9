// The user's settings: one 32-bit integer per configuration key of
// "velvin.cfg", held by the engine. Only the configuration loader, the menu
// commands and the configuration screens write them; everything else reads.
// Field names follow the keys (the keys' own spellings included, so that a
// search for a key finds its field); each comment names the key and the
// accepted values. The defaults are those of a file made from nothing.
#pragma once

#include <algorithm>
#include <cstdint>

constexpr int32_t kCharVoiceCount = 16;     // CHAR_VOICE_USE_01 .. _16
constexpr int32_t kFontNameMax = 127;       // MESSAGE_FONT_NAME, bytes without the NUL

struct Settings {
  int32_t keyCenCtrl = 1;        // KEY_CEN_CTRL: centre key 0 none, 1 menu, 2 hide window,
                                 // 3 text log, 4 quick save, 5 quick load
  int32_t antialiasLevel = 0;    // ANTIALIAS_LEVEL, else TRANS_MODE (first use):
                                 // 0 none, 1 weak, 2 medium, 3 strong
  int32_t readSkip = 0;          // READ_SKIP: skipping stops at unread text
  int32_t lockSkip = 0;          // LOCK_SKIP: the skip key locks skip mode on
  int32_t skipMode = 0;          // engine state, not stored: skip mode is on
  int32_t messageSadow = 0;      // MESSAGE_SADOW: shadowed message text, 0/1
  int32_t messageSpeed = 1;      // MESSAGE_SPEED: 0 (fastest) .. 9
  int32_t textCutMode = 0;       // TEXT_CUT_MODE: synopsis function, 0/1
  int32_t windowTrans = 5;       // WINDOW_TRANS: message window opacity 0..10 (10 opaque)
  int32_t transparency = 1;      // TRANS_MODE (second use): window transparency, 0/1
  int32_t sacraMode = 1;         // SACRA_MODE: weather effects allowed
  int32_t effectUse = 1;         // EFFECT_USE: display effects (transitions)
  int32_t mesLogStart = 0;       // MES_LOG_START: log by the up key (0) or by cancel while hidden (1)
  int32_t mapAnimeUse = 1;       // MAP_ANIME_USE: characters shown on the map, 0/1
  int32_t voiceCutMode = 0;      // VOICE_CUT_MODE: 0 stop, 1 play on, 2 fade out over 1500 ms
  int32_t memStream = 0;         // MEM_STREAM: music files loaded whole (read only)
  int32_t ketCurMode = 0;        // KET_CUR_MODE: cursor motion mode 0..4
  int32_t ketDoubleClick = 0;    // KET_DOUBLE_CLICK: double-press setting 0/1
  int32_t pcm = 2;               // PCM: music on (nonzero)
  int32_t voicePlay = 2;         // VOICE_PLAY: voices on (nonzero)
  int32_t sePlay = 2;            // SE_PLAY: sound effects on (nonzero)
  int32_t messageAuto = 0;       // MESSAGE_AUTO: automatic text advance, 0/1
  int32_t messageAutoBase = 0;   // MESSAGE_AUTO_BASE: base wait (n + 1) x 200 ms, 0..9
  int32_t messageAutoOne = 0;    // MESSAGE_AUTO_ONE: wait per character n x 10 ms, 0..9
  int32_t voiceAutolock = 0;     // VOICE_AUTOLOCK: the automatic advance waits for the voice
  int32_t masterVol = 100;       // MASTER_VOL: percent, 10..100
  int32_t voiceVol = 100;        // VOICE_VOL: percent, 10..100
  int32_t musicVol = 100;        // MUSIC_VOL: percent, 10..100
  int32_t seVol = 100;           // SE_VOL: percent, 10..100
  int32_t movVol = 100;          // MOV_VOL: percent, 10..100
  int32_t vgaQuality = 1;        // VGA_QUALITY: interpolated enlarged movies, 0/1
  int32_t messageFontIndex = 0;  // MESSAGE_FONT_NAME as an index into the font list
  int32_t saoundQuality = 0;     // SAOUND_QUALITY: 1 when 44100 Hz output is open, else 0
  int32_t oggUseLevel = 0;       // OGG_USE_LEVEL: 1 tries ".ogg" first, 0 ".mp3" first
  int32_t dispFreeMode = 0;      // DISP_FREE_MODE: manner mode level 0..2 (shown only)
  int32_t manaVoiceCut = 0;      // MANA_VOICE_CUT: 0/1 (shown only)
  int32_t manaFullCut = 0;       // MANA_FULL_CUT: 0/1 (shown only)
  int32_t titleOverride = 0;     // engine state, not stored: title picture override
  int32_t linerMode = 0;         // LINER_MODE: smooth scaling of pictures, 0/1
  int32_t charVoiceUse[kCharVoiceCount] = {1, 1, 1, 1, 1, 1, 1, 1,
                                           1, 1, 1, 1, 1, 1, 1, 1};  // CHAR_VOICE_USE_01..16
  int32_t mascotVoice = 0;       // MASCOT_VOICE: 0..14
  int32_t saveMascotIcon = 0;    // SAVE_MASCOT_ICON: 0..14

  // Read from the file only (edited by hand).
  int32_t deviceVol = 65535;     // DEVICE_VOL: output gain 1..65534, other values leave it
  int32_t copyPages = 0;         // COPY_PAGES in [VELVIN]: each new page to the clipboard,
                                 // 1 on, anything else off

  // Kept and written back; no screen reads them.
  int32_t cgModeChar = 0;        // CG_MODE_CHAR: 0..6
  int32_t cgModePage = 0;        // CG_MODE_PAGE: 0..1
  int32_t evModeChar = 0;        // EV_MODE_CHAR: 0..6
  int32_t evModePage = 0;        // EV_MODE_PAGE: 0..7

  // MESSAGE_FONT_NAME as read (Shift-JIS), for the font list to look up.
  char messageFontName[kFontNameMax + 1] = {};
};

// A hand-edited file may give the keys kept as read any 32-bit number. The
// record keeps it (so the file does too, and a menu shows no mark), and the
// places that compute with it take the nearest accepted value.
inline int32_t MessageSpeedInUse(const Settings& s) {
  return std::clamp(s.messageSpeed, 0, 9);
}
inline int32_t AutoBaseInUse(const Settings& s) {
  return std::clamp(s.messageAutoBase, 0, 9);
}
inline int32_t AutoOneInUse(const Settings& s) {
  return std::clamp(s.messageAutoOne, 0, 9);
}
inline int32_t WindowTransInUse(const Settings& s) {
  return std::clamp(s.windowTrans, 0, 10);
}

// The settings the popup menu shows, for the marks the configuration pass
// asks of it (EngineHooks::MarkSetting). CHAR_VOICE_USE_nn is
// kSettingCharVoiceUse01 + nn - 1.
enum SettingKey : int32_t {
  kSettingPcm = 0,
  kSettingMasterVol,
  kSettingMusicVol,
  kSettingSaoundQuality,  // the value: 1 when 44100 Hz output is open
  kSettingOggUseLevel,
  kSettingVoicePlay,
  kSettingVoiceVol,
  kSettingVoiceCutMode,
  kSettingSePlay,
  kSettingSeVol,
  kSettingMovVol,
  kSettingVgaQuality,
  kSettingEffectUse,
  kSettingAntialiasLevel,
  kSettingTransparency,
  kSettingMessageSpeed,
  kSettingReadSkip,
  kSettingLockSkip,
  kSettingMessageSadow,
  kSettingMessageAuto,
  kSettingMessageAutoBase,
  kSettingMessageAutoOne,
  kSettingTextCutMode,
  kSettingWindowTrans,
  kSettingVoiceAutolock,
  kSettingMesLogStart,
  kSettingSacraMode,
  kSettingMapAnimeUse,
  kSettingLinerMode,
  kSettingKeyCenCtrl,
  kSettingKetCurMode,
  kSettingKetDoubleClick,
  kSettingDispFreeMode,
  kSettingManaVoiceCut,
  kSettingManaFullCut,
  kSettingMascotVoice,
  kSettingSaveMascotIcon,
  kSettingCharVoiceUse01,
  kSettingCgModeChar = kSettingCharVoiceUse01 + kCharVoiceCount,
  kSettingCgModePage,
  kSettingEvModeChar,
  kSettingEvModePage,
  kSettingMessageFont,  // the value: the font's index in the font list
  kSettingKeyCount
};
