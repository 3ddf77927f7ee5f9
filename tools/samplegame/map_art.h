// The maps: the school grounds and the island seen from above, the places'
// banners and lit areas, the markers, portraits and the characters' small
// animated figures.
#pragma once

#include <array>
#include <string>

#include "common/game_data.h"
#include "tools/samplegame/picture.h"

// Names of a map's places by place number (the school has no place 4).
const std::array<const char*, 7>& PlaceNames(int map);

Picture MapBackground(const MapLayout& layout, int map);
Picture MapBanners(int map);  // for the key colour, on a clear ground
Picture MapAreas(const MapLayout& layout);
// The marker and, per map row, the characters' portraits by column.
Picture MarkerSheet(const GameData& data, const std::array<std::string, kMapCharacterCount>& names);
Picture MapChip(const MapCharacter& character, int look);
