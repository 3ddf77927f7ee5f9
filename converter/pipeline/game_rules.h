// The name rules of the game at hand: its sprite and thumbnail codes.
#pragma once

#include <string>

#include "converter/pipeline/name_rules.h"

namespace ferrule {

// The codes for the game in sourceFolder.
NameRules LoadNameRules(const std::string& sourceFolder);

}  // namespace ferrule
