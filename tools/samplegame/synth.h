// Sound sources of the sample game, all computed: melodies for the music,
// short effects, and speech from espeak-ng when it is installed (a
// voice-like tone sequence otherwise).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A looping piece: interleaved when channels is 2.
std::vector<int16_t> SynthMusic(int seed, int rate, int channels, double seconds);

enum class EffectKind { kChime, kWhoosh, kKnock, kBell, kRain, kBuzz };
std::vector<int16_t> SynthEffect(EffectKind kind, int rate, int channels);

// Mono speech at 22050 Hz. Uses espeak-ng with the Japanese voice unless
// SAMPLEGAME_NO_ESPEAK is set or the program is missing; the fallback is a
// pitch contour of syllable-long tones, one per character of the text.
std::vector<int16_t> SpeakLine(const std::string& utf8, int seed, bool* spoken);
inline constexpr int kSpeechRate = 22050;
