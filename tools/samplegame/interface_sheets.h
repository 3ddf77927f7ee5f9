// The interface's sheets: every picture the screens cut cells from, drawn
// cell by cell at the rectangles the player uses. Sheets for the key colour
// are returned on a clear ground; the caller flattens them.
#pragma once

#include <array>
#include <string>

#include "tools/samplegame/picture.h"

// Names shown with the characters' pictures, by system-voice index (0..15).
using CharacterNames = std::array<std::string, 16>;

Picture MessageWindowSheet();
Picture WindowTypeSheet();
Picture RainSheet();

Picture TitleLogo();
Picture TitleMain(int variant);
Picture TitleOverlay(int variant);
Picture TitleItemSheet();
Picture TitleOrnamentSheet();

Picture QuickOptionSheet();
Picture SaveRowSheet();
Picture PageButtonSheet();
Picture IconSheet();
Picture YesNoSheet();
Picture SaveLoadGround(bool save, int page);

Picture ConfigGround();
Picture ConfigSheet(const CharacterNames& names);
Picture MascotSheet(const CharacterNames& names);
Picture VoiceGround();
Picture VoiceButtonSheet();
Picture VoiceSwitchSheet(const CharacterNames& names);

Picture AlarmSheet();
Picture GhostIcon();
Picture MiniGameButtonSheet();
Picture MiniGamePanelSheet();

Picture CreditsPage(int series, int page, const std::string& seriesTitle);
Picture SmallButton(int w, int h, const std::string& label);
Picture Portrait(int w, int h, int character, const std::string& name);
