#include "converter/pipeline/game_rules.h"

namespace ferrule {

NameRules LoadNameRules(const std::string&) { return {}; }

}  // namespace ferrule
