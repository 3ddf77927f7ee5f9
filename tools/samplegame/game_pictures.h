// Every picture of the sample game: what it is called, how it is stored and
// how it is drawn. Sheets hold their cells at the rectangles the screens cut
// from them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/game_data.h"
#include "tools/samplegame/picture.h"
#include "tools/samplegame/tqz_writer.h"

struct PlannedPicture {
  std::string path;  // inside the game, Shift-JIS with '\'
  int variant = 2;   // 1 or 2
  TqzMode mode = TqzMode::k24;
  int filter = kFilterCycle;  // variant 2, 24- and 32-bit modes
  std::function<Picture()> draw;
};

std::vector<PlannedPicture> GamePictures(const GameData& data);

// Encodes a planned picture; a palette picture with too many colours falls back
// to 24 bits in the same variant.
std::vector<uint8_t> EncodePlannedPicture(const PlannedPicture& planned, const Picture& pic);
