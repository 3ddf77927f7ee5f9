// A small installed game built in a temporary folder for the job tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ferrule::testing {

using Bytes = std::vector<uint8_t>;

// A variant-2 picture of one colour: 24-bit (bgr) or 32-bit (bgra).
Bytes SolidTqz(uint16_t w, uint16_t h, std::vector<uint8_t> pixel);
// A game audio file of plain 16-bit PCM: a short square wave.
Bytes PlainGameSound(uint16_t channels, uint32_t rate, size_t frames);
// A game audio header announcing a coding that is left out (2).
Bytes StoredCodingSound();
// A PCM WAVE file.
Bytes WaveFile(uint16_t channels, uint32_t rate, size_t frames);

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }
  void Write(const std::string& relative, const Bytes& bytes) const;
  void Write(const std::string& relative, const std::string& text) const;

 private:
  std::string path_;
};

// Fills folder with: QUARTO.EXE; bg\bg01.tqz, bg\sub\startup.TQZ, bg\sub\ev01.TQZ,
// bg\zz.TQZ (damaged); hin_01.TQZ (sprite, alpha), eff.TQZ (interface part);
// startup.TQZ; scr\a.mes, scr\empty.mes, world.MAP; readme.txt, noext;
// AdvData\MUSIC\000.pcm, 001.pcm (left out); AdvData\SE\000.pcm (WAVE);
// AdvData\voice.dat with three entries of which only the second is ".pcm",
// the third lying in voice2.dat.
void BuildSmallGame(const TempFolder& folder);

}  // namespace ferrule::testing
