// Writes the whole installed sample game under a folder: the placeholder
// program, pictures, scripts, music, effects and the voice archives.
#pragma once

#include <string>
#include <vector>

#include "common/game_data.h"
#include "tools/samplegame/sound_files.h"

struct SampleGameReport {
  bool ok = false;
  std::vector<std::string> errors;
  size_t files = 0;
  uint64_t bytes = 0;
  int spokenVoices = 0;  // voices that espeak-ng spoke
  int toneVoices = 0;    // voices made of tones instead
};

// With keepVoices, the voice archives are not written: their entries are
// handed back instead, for a writer that adds its own.
SampleGameReport WriteSampleGame(const std::string& hostFolder, const GameData& data,
                                 std::vector<VoiceEntry>* keepVoices = nullptr);

// Music and effect numbers the builder writes, and how (for the tests).
struct SoundPlan {
  int number;
  bool music;
  const char* how;  // "plain", "coded", "skip", "wave", "adpcm"
};
const std::vector<SoundPlan>& SoundPlans();
