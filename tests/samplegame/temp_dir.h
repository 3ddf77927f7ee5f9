// A fresh folder per call: ctest runs tests in parallel processes, so a fixed
// name would let one test delete what another is reading.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

inline std::string UniqueTempDir(const std::string& stem) {
  std::string pattern = testing::TempDir() + "/" + stem + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot create " << pattern;
  return pattern;
}
