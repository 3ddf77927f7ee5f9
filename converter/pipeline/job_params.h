// The settings of one conversion, as the dialog and the command line collect
// them.
#pragma once

#include <string>

namespace ferrule {

struct JobParams {
  std::string sourceFolder;  // host path of the folder holding "QUARTO.EXE"
  std::string outputRoot;    // host path under which "data" is created
  int bgmBitRateIndex = 3;   // 0-12
  int voiceBitRateIndex = 3;
  int bgmRateIndex = 0;  // 0 = 22050 Hz, 1 = 44100 Hz
  int voiceRateIndex = 0;
  int bgmStereo = 1;
  int voiceStereo = 0;    // always 0
  int scalePercent = 80;  // 40 (320 x 240) or 80 (640 x 480)
  int qualityType = 2;    // 1-4
  int doImages = 1;       // pictures and scenario
  int doMusic = 1;        // music and sound effects
  int doVoices = 1;
  int encoder = 0;               // 0 = MP3, 1 = OGG
  int compressImageRecords = 0;  // always 0: image records are stored
  int workers = 1;               // threads converting pictures and sounds
};

// Dialog and command-line choices mapped to job fields.
inline int ScaleForScreen(int screenIndex) {
  return screenIndex == 0 ? 40 : 80;
}
inline int QualityTypeForIndex(int qualityIndex) {
  return qualityIndex + 1;
}

}  // namespace ferrule
