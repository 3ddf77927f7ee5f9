/*
 * Turns one TQZ file into an image record. The file is decoded, palette pictures are widened to
 * three-channel pixels, and the scaler is chosen from the file name and whether the picture has
 * alpha. The result is scaled to scalePercent and handed to services.makeImageRecord. Any failure
 * leaves the record empty and puts its reason in result.error.
 */
#include "converter/pipeline/picture_stage.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "converter/pipeline/scalers.h"

namespace ferrule {

RawPicture ToWorkingPicture(TqzPicture&& picture) {
  RawPicture out;
  out.width = picture.width;
  out.height = picture.height;
  // Direct-colour pictures keep their pixel bytes, with bitsPerPixel / 8 channels (24 gives 3, 32
  // gives 4).
  if (picture.bitsPerPixel != 8) {
    out.channels = picture.bitsPerPixel / 8;
    out.pixels = std::move(picture.pixels);
    return out;
  }
  out.channels = 3;
  // Indices beyond the palette give black.
  uint32_t colours[256] = {};
  // Each palette entry's three bytes go into the first three bytes of its 32-bit slot; the rest
  // stays zero. A 48-byte palette, for example, fills 16 entries, and index 200 then gives black.
  const size_t entries = std::min<size_t>(picture.palette.size() / 3, 256);
  for (size_t i = 0; i < entries; ++i) std::memcpy(&colours[i], &picture.palette[i * 3], 3);
  out.pixels.resize(picture.pixels.size() * 3);
  ExpandPaletteIndices(picture.pixels.data(), picture.pixels.size(), colours, out.pixels.data());
  return out;
}

RawPicture ScaleForTarget(RawPicture picture, const PictureTreatment& treatment, int scalePercent) {
  const uint32_t s = static_cast<uint32_t>(scalePercent);
  switch (treatment.scaler) {
    case ScalerChoice::kKeyCoverage:
      return ScaleKeyCoverage(picture, s);
    case ScalerChoice::kWithAlpha: {
      RawPicture scaled = ScaleWithAlpha(std::move(picture), s);
      // Not a conditional expression: its untrimmed arm would copy.
      if (treatment.trim) return TrimSprite(scaled, s);
      return scaled;
    }
    case ScalerChoice::kKeyedAverage:
      break;
  }
  // Reached for kKeyedAverage and for any value outside the enum.
  return ScaleKeyedAverage(picture, s);
}

PictureResult ConvertPicture(const uint8_t* file, size_t size, const char* fileName,
                             int scalePercent, int qualityType, const NameRules& rules,
                             const ConversionServices& services) {
  PictureResult result;
  TqzPicture decoded;
  const TqzStatus status = DecodeTqz(file, size, &decoded);
  if (status != TqzStatus::kOk) {
    result.error = TqzStatusText(status);
    return result;
  }
  const PictureTreatment treatment = ChooseTreatment(fileName, decoded.hasAlpha, rules);
  const RawPicture scaled =
      ScaleForTarget(ToWorkingPicture(std::move(decoded)), treatment, scalePercent);
  // The writer is checked only after the decode and scale work are done; a missing writer still
  // gives an error text.
  if (!services.makeImageRecord) {
    result.error = "no image record writer";
    return result;
  }
  result.record = services.makeImageRecord(scaled, qualityType);
  if (result.record.empty()) result.error = "image record could not be made";
  return result;
}

}  // namespace ferrule
