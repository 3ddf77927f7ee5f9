// The writers the job hands its results to: the pack archive and the image
// records. The job reaches them through this table so that it can be run
// against recording stand-ins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "converter/pipeline/game_sound.h"
#include "converter/pipeline/raw_picture.h"

namespace ferrule {

// One pack being written: members in order, then Finish. The file appears
// under its name only when Finish succeeds.
class PackOutput {
 public:
  virtual ~PackOutput() = default;
  // name is Shift-JIS; an empty name with no data stands for an entry that
  // holds nothing (the pack keeps the count it was opened with).
  virtual bool Add(const std::string& name, const uint8_t* data, size_t size, bool compress) = 0;
  virtual bool Finish() = 0;
  // errno of the first write to the pack that failed; 0 while none has.
  virtual int WriteError() const = 0;
};

struct ConversionServices {
  // Opens a pack of the given entry count at a host path; nullptr on failure.
  std::function<std::unique_ptr<PackOutput>(const std::string& hostPath, uint32_t entries)>
      openPack;
  // A scaled picture (3 or 4 channels, virtual size and trim set) to record
  // bytes at a quality type 1-4; empty on failure. Called from several worker
  // threads at once.
  std::function<std::vector<uint8_t>(const RawPicture& picture, int qualityType)> makeImageRecord;
  // The built-in chip picture's record for a scale percentage.
  std::function<std::vector<uint8_t>(int scalePercent)> makeChipRecord;
  // A decoded sound to MP3 or OGG bytes; EncodeSound when not set. Called
  // from several worker threads at once.
  std::function<std::vector<uint8_t>(const SoundSource& sound, const AudioTarget& target)>
      encodeSound;
};

// The project's writers.
ConversionServices DefaultConversionServices();

}  // namespace ferrule
