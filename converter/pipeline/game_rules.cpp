#include "converter/pipeline/game_rules.h"

#include "common/game_data.h"

namespace ferrule {

NameRules LoadNameRules(const std::string& sourceFolder) {
  // The game's tables, with the overrides its folder's "gamedata.cfg" makes.
  const GameData data = LoadGameData(sourceFolder);
  NameRules rules;
  for (const std::string& code : data.spriteCodes) {
    if (!code.empty()) rules.spriteCodes.push_back(code);
  }
  for (const std::string& code : data.thumbnailCodes) {
    if (!code.empty()) rules.thumbnailCodes.push_back(code);
  }
  return rules;
}

}  // namespace ferrule
