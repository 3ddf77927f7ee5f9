// The version both programs report, set once for the project in CMake.
#pragma once

// "1.2.3"
const char* ProgramVersion();
