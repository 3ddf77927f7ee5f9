// The configuration file "velvin.cfg": reading it into the engine's settings
// at start-up (and applying them to sound, fonts, keys and the menu marks),
// and putting the writable keys back when the window is destroyed. The file
// reaches the disk once, through ProfileFlush at the very end, and only when
// a value differs from what it holds.
#pragma once

#include <cstdint>

#include "player/audio/sound_requests.h"
#include "player/core/settings.h"

class Engine;

// The antialiasing level's own key in MESSAGE_CONFIG. TRANS_MODE holds the
// window's transparency flag once the file has been written (both settings
// are written to it, the flag last), so the level is kept here as well and
// read from here first.
extern const char kAntialiasLevelKey[];

// Reads every integer key of the file into the record with its default and
// accepted values, and the message font's name. The sound quality is the
// rate asked for (1: 44100 Hz) until the output has opened.
void ReadSettingsKeys(Settings& settings, const char* path);
// Puts the writable keys into the cached file in their fixed order; fontName
// is the chosen font's name. Keys already in the file keep their lines; a
// file made from nothing gets its sections and keys in the order of the
// writes' insertion rule (new sections last, new keys first).
void WriteSettingsKeys(const Settings& settings, const char* fontName, const char* path);

// The start-up pass, once the data folder is known and the subsystems exist:
// the font list, the menu tree, the sound output at the chosen rate, every
// setting with its menu mark, the message face and the key assignments.
void LoadSettings(Engine& engine);
// Writes the settings back into the cached configuration file.
void SaveSettings(Engine& engine);

// Copies the settings that shape the keys into the input block's own; called
// after anything changes KEY_CEN_CTRL, KET_CUR_MODE, KET_DOUBLE_CLICK or
// LOCK_SKIP.
void ApplyInputSettings(Engine& engine);
