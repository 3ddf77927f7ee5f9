// The file-name rules that change how a picture is scaled: interface parts
// (keyed pictures that get an alpha channel from their key colour) and
// character sprites (trimmed after scaling).
#pragma once

#include <string>
#include <vector>

namespace ferrule {

struct NameRules {
  std::vector<std::string> spriteCodes;     // three-letter character codes
  std::vector<std::string> thumbnailCodes;  // codes of the "thumbnail_" pictures
};

// The whole name is one of the fixed interface pictures or a thumbnail, or it
// begins with "sam_" or "sce_" (letters without regard to case).
bool IsInterfacePart(const char* fileName, const NameRules& rules);
// The name begins with a sprite code followed by '_'.
bool IsCharacterSprite(const char* fileName, const NameRules& rules);

enum class ScalerChoice { kKeyedAverage, kKeyCoverage, kWithAlpha };

struct PictureTreatment {
  ScalerChoice scaler = ScalerChoice::kKeyedAverage;
  bool trim = false;
};

// Pictures without alpha: the key-coverage scaler for interface parts, else
// the keyed average. Pictures with alpha: the alpha scaler, trimmed when the
// name marks a character sprite.
PictureTreatment ChooseTreatment(const char* fileName, bool hasAlpha, const NameRules& rules);

}  // namespace ferrule
