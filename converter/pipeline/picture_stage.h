// One source picture to one image record: decode, expand a palette, scale by
// the picture's treatment, trim a sprite, make the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "converter/pipeline/conversion_services.h"
#include "converter/pipeline/name_rules.h"
#include "converter/pipeline/raw_picture.h"
#include "converter/pipeline/tqz_reader.h"

namespace ferrule {

// A decoded picture as 24- or 32-bit working picture (palette entries looked
// up; an index beyond the palette gives black).
RawPicture ToWorkingPicture(TqzPicture&& picture);

// The scaled (and for sprites trimmed) picture of a decoded source.
RawPicture ScaleForTarget(RawPicture picture, const PictureTreatment& treatment, int scalePercent);

struct PictureResult {
  std::vector<uint8_t> record;
  std::string error;  // why the picture was skipped; empty on success
};

PictureResult ConvertPicture(const uint8_t* file, size_t size, const char* fileName,
                             int scalePercent, int qualityType, const NameRules& rules,
                             const ConversionServices& services);

}  // namespace ferrule
