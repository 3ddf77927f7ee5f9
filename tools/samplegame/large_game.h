// A game of a commercial title's size, from the sample game's own pieces: the
// sample game whole, then thousands of backgrounds, figures in many outfits
// and event pictures, tens of thousands of voices in the voice archives, long
// music tracks, hundreds of effects and the scripts that use them. Every file
// is a function of its number alone, so the game comes out the same on every
// run whatever the number of threads drawing it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/game_data.h"

// The first music and effect numbers of the large game's own sounds (the
// sample game's keep theirs).
inline constexpr int kLargeFirstMusic = 33;
inline constexpr int kLargeFirstEffect = 8;

struct LargeGamePlan {
  int backgrounds = 500;
  int figures = 1600;  // characters x expressions x outfits
  int events = 900;
  int voices = 20000;
  int music = 40;    // 1.5 to 3 minutes each
  // Every effect number the converter takes (up to 241) above the sample's
  // own; a script's effect number 255 stops the effect channel.
  int effects = 242 - kLargeFirstEffect;
  int scripts = 160;
  int threads = 2;  // drawing and encoding; the output does not depend on it
};

struct LargeGameReport {
  bool ok = false;
  std::vector<std::string> errors;
  size_t files = 0;
  uint64_t bytes = 0;
  int pictures = 0;  // beyond the sample game's
  int voices = 0;
  int music = 0;
  int effects = 0;
  int scripts = 0;
};

// Writes the large game under hostFolder; progress lines go to log when set.
LargeGameReport WriteLargeGame(const std::string& hostFolder, const GameData& data,
                               const LargeGamePlan& plan, std::FILE* log);

