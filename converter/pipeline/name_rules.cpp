/*
 * Classifies picture file names so the right scaler is chosen, comparing letters without regard to
 * case. Interface parts are found by exact name against a fixed list, by "thumbnail_<code>.TQZ"
 * for each thumbnail code, or by the prefix "sam_" or "sce_". Sprites are found by the prefix
 * "<code>_". ChooseTreatment asks the interface question only of pictures without alpha, and the
 * sprite question only of pictures with alpha.
 */
#include "converter/pipeline/name_rules.h"

#include "common/sjis_string.h"

namespace ferrule {

namespace {

// The interface pictures that carry a magenta key but are drawn blended.
const char* const kInterfaceParts[] = {
    "moveisland_chip01.TQZ",
    "moveland_chip00.TQZ",
    "moveschool_chip00.TQZ",
    "moveschool_chip01.TQZ",
    "movestop.TQZ",
    "alarm_chip00.TQZ",
    "bgm_sam.TQZ",
    "catchy_chip.TQZ",
    "cgmode_dummychip.TQZ",
    "charactericom.TQZ",
    "common_cg_chip00.TQZ",
    "common_chip00.TQZ",
    "common_cofing_chip00.TQZ",
    "common_kaiso_chip00.TQZ",
    "common_load_chip00.TQZ",
    "common_save_chip00.TQZ",
    "eff.TQZ",
    "interviewChip_00.TQZ",
    "musicmode_chip00.TQZ",
    "obake_chip00.TQZ",
    "obake_chip01.TQZ",
    "obake_chip02.TQZ",
    "RainChip.TQZ",
    "sacra01.TQZ",
    "sacra02.TQZ",
    "saku_yuki01.TQZ",
    "saku_yuki02.TQZ",
    "saveandload_chip00.TQZ",
    "scene_sam.TQZ",
    "scenereplay_chip.TQZ",
    "scenereplay_dummychip.TQZ",
    "systemconfig_chip00.TQZ",
    "systemconfig_chip01.TQZ",
    "systemconfig_chip02.TQZ",
    "voiceconfig_chip00.TQZ",
    "voiceconfig_chip01.TQZ",
    "Wintype.TQZ",
    "yn_chip00.TQZ",
    "yuki01.TQZ",
};

// The underscore belongs to the prefix, so code "abc" matches "abc_01.TQZ" but not "abcd.TQZ".
bool StartsWithCode(const char* name, const std::string& code) {
  const std::string prefix = code + "_";
  return StartsWithNoCase(name, prefix.c_str()) != 0;
}

}  // namespace

bool IsInterfacePart(const char* fileName, const NameRules& rules) {
  for (const char* part : kInterfaceParts) {
    if (EqualNoCase(fileName, part)) return true;
  }
  // Each thumbnail code builds a complete name. For code "xy", only "thumbnail_xy.TQZ" matches,
  // never a longer name.
  for (const std::string& code : rules.thumbnailCodes) {
    const std::string thumbnail = "thumbnail_" + code + ".TQZ";
    if (EqualNoCase(fileName, thumbnail.c_str())) return true;
  }
  return StartsWithCode(fileName, "sam") || StartsWithCode(fileName, "sce");
}

bool IsCharacterSprite(const char* fileName, const NameRules& rules) {
  for (const std::string& code : rules.spriteCodes) {
    if (StartsWithCode(fileName, code)) return true;
  }
  return false;
}

PictureTreatment ChooseTreatment(const char* fileName, bool hasAlpha, const NameRules& rules) {
  PictureTreatment t;
  // Pictures without alpha are never trimmed, whatever their name.
  if (!hasAlpha) {
    t.scaler =
        IsInterfacePart(fileName, rules) ? ScalerChoice::kKeyCoverage : ScalerChoice::kKeyedAverage;
    return t;
  }
  t.scaler = ScalerChoice::kWithAlpha;
  t.trim = IsCharacterSprite(fileName, rules);
  return t;
}

}  // namespace ferrule
