#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tools/samplegame/synth.h"

namespace {

// espeak-ng writes its WAVE to a pipe with the sizes left unknown; the whole
// stream after the data chunk's header is speech.
TEST(Speech, EspeakLineIsReadPastItsUnknownSizes) {
  if (std::system("espeak-ng --version > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "espeak-ng is not installed";
  }
  unsetenv("SAMPLEGAME_NO_ESPEAK");
  bool spoken = false;
  const std::vector<int16_t> s = SpeakLine("おはようございます", 1, &spoken);
  EXPECT_TRUE(spoken);
  // A second and more of speech at 22050 Hz, not just a header's worth.
  EXPECT_GT(s.size(), static_cast<size_t>(kSpeechRate));
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
  EXPECT_GT(peak, 1000);
}

TEST(Speech, ToneFallbackWhenSpeechIsTurnedOff) {
  setenv("SAMPLEGAME_NO_ESPEAK", "1", 1);
  bool spoken = true;
  const std::vector<int16_t> a = SpeakLine("あいう", 2, &spoken);
  EXPECT_FALSE(spoken);
  EXPECT_FALSE(a.empty());
  // Repeatable: the same line and seed give the same samples.
  EXPECT_EQ(SpeakLine("あいう", 2, &spoken), a);
  unsetenv("SAMPLEGAME_NO_ESPEAK");
}

}  // namespace
