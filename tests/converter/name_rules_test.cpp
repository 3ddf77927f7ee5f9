/*
 * Runs ChooseTreatment over a table of picture names, each with or without alpha, against one
 * NameRules value, and checks the scaler and trim flag it returns for each. The rows cover letter
 * case, an underscore after a prefix versus a hyphen or nothing, and the split by alpha.
 */
#include "converter/pipeline/name_rules.h"

#include <gtest/gtest.h>

namespace ferrule {
namespace {

TEST(NameRules, ChooseTheScalerAndTrim) {
  // In the table, only names starting hin_ or kao_ (in any case) and carrying alpha are trimmed.
  // thumbnail_mis gets the coverage scaler while thumbnail_xyz does not, and mis appears only in
  // the second pair.
  const NameRules rules{{"hin", "kao"}, {"hin", "mis"}};
  const struct {
    const char* name;
    bool alpha;
    ScalerChoice scaler;
    bool trim;
  } cases[] = {
      {"bg01.TQZ", false, ScalerChoice::kKeyedAverage, false},
      {"eff.TQZ", false, ScalerChoice::kKeyCoverage, false},
      {"EFF.tqz", false, ScalerChoice::kKeyCoverage, false},
      {"thumbnail_mis.TQZ", false, ScalerChoice::kKeyCoverage, false},
      {"thumbnail_xyz.TQZ", false, ScalerChoice::kKeyedAverage, false},
      {"Sam_title.TQZ", false, ScalerChoice::kKeyCoverage, false},
      {"sCe_02.TQZ", false, ScalerChoice::kKeyCoverage, false},
      {"sam-title.TQZ", false, ScalerChoice::kKeyedAverage, false},
      {"samtitle.TQZ", false, ScalerChoice::kKeyedAverage, false},
      // Interface rules apply only without alpha; sprite rules only with it.
      {"eff.TQZ", true, ScalerChoice::kWithAlpha, false},
      {"HIN_01a.TQZ", true, ScalerChoice::kWithAlpha, true},
      {"hin_01a.TQZ", false, ScalerChoice::kKeyedAverage, false},
      {"hinata.TQZ", true, ScalerChoice::kWithAlpha, false},
      {"kao_smile.TQZ", true, ScalerChoice::kWithAlpha, true},
  };
  for (const auto& c : cases) {
    // The trace tags any failure with the row's name and alpha flag; otherwise the loop would not
    // show which row failed.
    SCOPED_TRACE(testing::Message() << c.name << (c.alpha ? " with alpha" : ""));
    const PictureTreatment t = ChooseTreatment(c.name, c.alpha, rules);
    EXPECT_EQ(t.scaler, c.scaler);
    EXPECT_EQ(t.trim, c.trim);
  }
}

}  // namespace
}  // namespace ferrule
