#include "converter/pipeline/conversion_services.h"

namespace ferrule {

ConversionServices DefaultConversionServices() { return {}; }

}  // namespace ferrule
