/*
 * Returns the version string the build defines as VELVIN_VERSION.
 */
#include "common/program_version.h"

const char* ProgramVersion() {
  return VELVIN_VERSION;
}
