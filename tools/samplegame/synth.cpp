/*
 * Generates every sound of the sample game from arithmetic, as signed 16-bit samples that are
 * interleaved when there are two channels. SynthMusic layers a per-beat decaying lead melody over
 * a three-note pad. SynthEffect renders one of six effect kinds sample by sample. SpeakLine asks
 * espeak-ng for speech through a temporary file and falls back to ToneSpeech when that yields too
 * little audio. Every random choice comes from the Lcg seeded by the caller's seed or the effect
 * kind, so the same inputs give the same samples on any standard library.
 */
#include "tools/samplegame/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A small deterministic generator; the standard distributions differ between
// libraries, so only raw numbers are used.
struct Lcg {
  // The whole state of the generator. It wraps modulo 2^32 through unsigned overflow.
  uint32_t s;
  uint32_t Next() {
    s = s * 1664525u + 1013904223u;
    // Drops the low 8 bits, since the low bits of a power-of-two modulus LCG repeat with short
    // periods.
    return s >> 8;
  }
  // A value in [0, 1) taken from 16 bits. For example, 0x8000 gives 0.5.
  double Unit() { return (Next() & 0xFFFF) / 65536.0; }
};

// Clamps to ±32767, so -32768 is never produced. The cast truncates toward zero.
int16_t Clip(double v) {
  return static_cast<int16_t>(std::clamp(v, -32767.0, 32767.0));
}

// Semitones relative to 220 Hz: 12 gives 440 Hz and -12 gives 110 Hz.
double NoteHz(int semitone) {
  return 220.0 * std::pow(2.0, semitone / 12.0);
}

}  // namespace

std::vector<int16_t> SynthMusic(int seed, int rate, int channels, double seconds) {
  // Truncates toward zero. For example, 22050 × 2.5 gives 55125 frames.
  const size_t frames = static_cast<size_t>(rate * seconds);
  std::vector<int16_t> out(frames * channels);
  static const int kScale[] = {0, 2, 4, 7, 9, 12, 14, 16};
  Lcg rng{static_cast<uint32_t>(seed * 7919 + 1)};
  // One beat lasts 0.25, 0.30 or 0.35 s, chosen by seed % 3.
  const double beat = 0.25 + 0.05 * (seed % 3);
  // The extra beat keeps melody[b] in range, because t stays below seconds, so b never exceeds
  // seconds / beat.
  const size_t beats = static_cast<size_t>(seconds / beat) + 1;
  std::vector<int> melody(beats);
  // Each beat draws a note from the eight scale steps, one octave higher for odd seeds.
  for (int& n : melody) n = kScale[rng.Next() % 8] + 12 * (seed % 2);
  // For a non-negative seed the root falls in -12..-1. Seed 3 gives 15 % 12 - 12 = -9, which is
  // about 130.8 Hz.
  const int root = (seed * 5) % 12 - 12;
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / rate;
    const size_t b = static_cast<size_t>(t / beat);
    const double inBeat = t - b * beat;
    // The lead decays within each beat: after 0.25 s it is at exp(-1.5), about 0.22.
    const double env = std::exp(-inBeat * 6);
    const double lead = std::sin(2 * kPi * NoteHz(melody[b]) * t) * env;
    // The pad chord alternates between the root and the root plus 5 semitones, every 8 beats.
    const int chord = root + ((b / 8) % 2 ? 5 : 0);
    const double pad =
        (std::sin(2 * kPi * NoteHz(chord) * t) + std::sin(2 * kPi * NoteHz(chord + 4) * t) +
         std::sin(2 * kPi * NoteHz(chord + 7) * t)) /
        3;
    // Fade the ends so that the loop point does not click.
    const double edge = std::min({1.0, t * 20, (seconds - t) * 20});
    // The lead leans left and the pad leans right. The peak is at most (0.45 + 0.3) × 20000 =
    // 15000, well inside the 16-bit range.
    const double l = (0.45 * lead + 0.3 * pad) * edge * 20000;
    const double r = (0.3 * lead + 0.45 * pad) * edge * 20000;
    if (channels == 2) {
      out[2 * i] = Clip(l);
      out[2 * i + 1] = Clip(r);
    } else {
      // Mono output is the average of the two mixes.
      out[i] = Clip((l + r) / 2);
    }
  }
  return out;
}

std::vector<int16_t> SynthEffect(EffectKind kind, int rate, int channels) {
  double seconds = 0.6;
  if (kind == EffectKind::kRain) seconds = 3.0;
  if (kind == EffectKind::kBell) seconds = 1.2;
  const size_t frames = static_cast<size_t>(rate * seconds);
  std::vector<int16_t> out(frames * channels);
  // The generator is seeded from the kind, so each effect comes out identical on every call.
  Lcg rng{static_cast<uint32_t>(kind) * 97u + 5u};
  double lowpass = 0;
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / rate;
    double v = 0;
    switch (kind) {
      case EffectKind::kChime:
        v = (std::sin(2 * kPi * 880 * t) + 0.5 * std::sin(2 * kPi * 1320 * t)) * std::exp(-t * 5);
        break;
      case EffectKind::kWhoosh:
        // A one-pole low-pass of white noise whose coefficient rises from 0.05 to 0.35, so the
        // noise brightens over time. A half-sine window makes it swell and fade.
        lowpass += (rng.Unit() * 2 - 1 - lowpass) * (0.05 + 0.3 * t / seconds);
        v = lowpass * 3 * std::sin(kPi * t / seconds);
        break;
      case EffectKind::kKnock:
        // fmod restarts the decay every 0.2 s, which gives three knocks in the 0.6 s.
        v = std::sin(2 * kPi * 140 * t) * std::exp(-std::fmod(t, 0.2) * 40);
        break;
      case EffectKind::kBell:
        v = (std::sin(2 * kPi * 660 * t) + 0.6 * std::sin(2 * kPi * 1650 * t) +
             0.3 * std::sin(2 * kPi * 2490 * t)) /
            1.9 * std::exp(-t * 3);
        break;
      case EffectKind::kRain:
        lowpass += (rng.Unit() * 2 - 1 - lowpass) * 0.5;
        // Heavier smoothing than the whoosh, with 0.05 s fades at both ends.
        v = lowpass * 0.6 * std::min({1.0, t * 20, (seconds - t) * 20});
        break;
      case EffectKind::kBuzz:
        // The fractional part of t × 220 gives a 220 Hz sawtooth between -0.5 and 0.5.
        v = (std::fmod(t * 220, 1.0) - 0.5) * std::exp(-t * 2);
        break;
    }
    // Every channel gets the same sample.
    for (int c = 0; c < channels; ++c) out[i * channels + c] = Clip(v * 22000);
  }
  return out;
}

namespace {

std::vector<int16_t> ToneSpeech(const std::string& utf8, int seed) {
  // One syllable per character (UTF-8 lead bytes), a falling pitch contour.
  int syllables = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which means code points.
  // "「おはよう！」" counts 7.
  for (unsigned char c : utf8) syllables += (c & 0xC0) != 0x80;
  syllables = std::clamp(syllables, 2, 24);
  const double syl = 0.12;
  // At 0.12 s per syllable, 7 syllables give 22050 × 0.84 = 18522 samples.
  const size_t n = static_cast<size_t>(kSpeechRate * syl * syllables);
  std::vector<int16_t> out(n);
  Lcg rng{static_cast<uint32_t>(seed) * 31u + 7u};
  std::vector<double> pitch(syllables);
  // Each line starts at 180, 240 or 300 Hz (by seed % 3), plus 0–59 Hz of randomness, and falls 10
  // Hz per syllable.
  for (int k = 0; k < syllables; ++k) pitch[k] = 180 + 60 * (seed % 3) + rng.Next() % 60 - 10 * k;
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / kSpeechRate;
    // The min keeps any frames past the last full syllable on that syllable.
    const int k = std::min(syllables - 1, static_cast<int>(t / syl));
    const double in = t - k * syl;
    // Accumulating phase lets the pitch change between syllables without a jump in the waveform.
    phase += 2 * kPi * pitch[k] / kSpeechRate;
    // A buzz through two formants, shaped per syllable.
    const double env = std::sin(kPi * in / syl);
    const double v = std::sin(phase) + 0.5 * std::sin(3 * phase) + 0.25 * std::sin(5 * phase);
    out[i] = Clip(v * env * 9000);
  }
  return out;
}

// The samples of the first "data" chunk of a WAVE stream; espeak-ng writes
// its sizes as unknown when it writes to a pipe, so the chunk runs to the end.
std::vector<int16_t> WaveSamples(const std::vector<uint8_t>& w) {
  std::vector<int16_t> out;
  // Anything without the RIFF tag gives an empty result. The 12 bytes skipped after the check are
  // the RIFF header.
  if (w.size() < 12 || std::memcmp(w.data(), "RIFF", 4) != 0) return out;
  size_t pos = 12;
  while (pos + 8 <= w.size()) {
    const uint32_t size =
        w[pos + 4] | w[pos + 5] << 8 | w[pos + 6] << 16 | uint32_t(w[pos + 7]) << 24;
    if (std::memcmp(&w[pos], "data", 4) == 0) {
      // The size is capped at the buffer's end, so an unknown size written as all ones reads to
      // the end of the stream.
      const size_t end = std::min<size_t>(w.size(), pos + 8 + size);
      // Little-endian sample pairs. A trailing odd byte is dropped.
      for (size_t i = pos + 8; i + 1 < end; i += 2) {
        out.push_back(static_cast<int16_t>(w[i] | w[i + 1] << 8));
      }
      return out;
    }
    // Chunks of odd size are followed by one pad byte.
    pos += 8 + size + (size & 1);
  }
  return out;
}

}  // namespace

std::vector<int16_t> SpeakLine(const std::string& utf8, int seed, bool* spoken) {
  *spoken = false;
  // Merely setting the variable disables espeak-ng, whatever its value.
  if (!std::getenv("SAMPLEGAME_NO_ESPEAK")) {
    // The text goes through a file, never through the shell.
    char path[] = "/tmp/samplegame_speakXXXXXX";
    // mkstemp fills in the X's and creates the file, so two calls never share a path.
    const int fd = mkstemp(path);
    if (fd >= 0) {
      FILE* f = fdopen(fd, "wb");
      std::fwrite(utf8.data(), 1, utf8.size(), f);
      std::fclose(f);
      const std::string cmd =
          std::string("espeak-ng -v ja -s 150 --stdout -f ") + path + " 2>/dev/null";
      std::vector<uint8_t> wav;
      if (FILE* p = popen(cmd.c_str(), "r")) {
        uint8_t buf[65536];
        size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) wav.insert(wav.end(), buf, buf + got);
        pclose(p);
      }
      // The temporary file is removed whether or not speech came back.
      std::remove(path);
      std::vector<int16_t> s = WaveSamples(wav);
      // Output of 1000 samples or fewer counts as failure and leads to the tone fallback, with
      // *spoken left false.
      if (s.size() > 1000) {
        *spoken = true;
        return s;
      }
    }
  }
  return ToneSpeech(utf8, seed);
}
