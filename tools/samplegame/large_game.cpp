/*
 * Builds a large generated game on top of the sample game: assembled scripts, tinted background
 * and event pictures, character figures, music, effects and two voice archives, all derived
 * deterministically from per-item seeds. WriteLargeGame drives everything. It writes the sample
 * game first, then assembles the scripts one by one, then makes pictures and sounds through
 * InOrder. InOrder builds items on worker threads but hands them back in index order on the
 * calling thread, so OutputTree and VoiceArchiveStream are only touched by one thread. The script
 * generator names voices and figures with the same VoiceName and FigureName rules the writers use,
 * so every reference in a script matches a file path or archive entry.
 */
#include "tools/samplegame/large_game.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "common/sjis_convert.h"
#include "tools/mesasm/assembler.h"
#include "tools/samplegame/figures.h"
#include "tools/samplegame/game_writer.h"
#include "tools/samplegame/output_tree.h"
#include "tools/samplegame/scenery.h"
#include "tools/samplegame/sound_files.h"
#include "tools/samplegame/synth.h"
#include "tools/samplegame/tqz_writer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// splitmix64: a stream of its own for every file.
class Rng {
 public:
  // The seed is scrambled before use so that neighbouring seeds such as file numbers 0, 1, 2 start
  // far apart in the sequence; equal seeds always give equal streams, which is what makes each
  // generated file reproducible on any thread.
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint64_t Next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Takes the remainder of a 64-bit draw, giving a value in [0, n); n must be positive.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  // Keeps the top 53 bits and divides by 2^53, so the result lies in [0, 1) with full double
  // precision.
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

 private:
  uint64_t s_;
};

// Every format receives three int arguments whether it uses them or not; output longer than 127
// characters is cut off by snprintf.
std::string Fmt(const char* f, int a, int b = 0, int c = 0) {
  char buf[128];
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

// Converts Shift-JIS to UTF-8 for script text; if conversion fails, the original bytes are
// returned unchanged rather than an empty string.
std::string Utf8(const std::string& sjis) {
  std::string u;
  return SjisToUtf8(sjis, &u) ? u : sjis;
}

// Makes items on several threads and hands them back in number order, a batch
// at a time, so that memory stays small and the writes keep their order.
template <class T>
void InOrder(int count, int threads, const std::function<T(int)>& make,
             const std::function<void(int, T&&)>& take) {
  // Each batch holds six items per thread, so at most that many finished results wait in memory.
  // With 4 threads and 50 items the batches are 24, 24 and 2.
  threads = std::max(1, threads);
  const int batch = threads * 6;
  for (int from = 0; from < count; from += batch) {
    const int n = std::min(batch, count - from);
    std::vector<T> results(static_cast<size_t>(n));
    std::atomic<int> next{0};
    // The caller runs this too, so threads - 1 helpers are started. Each worker claims the next
    // index from the shared atomic counter until the batch is used up, so make must be callable
    // concurrently.
    auto work = [&] {
      for (int k; (k = next++) < n;) results[static_cast<size_t>(k)] = make(from + k);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    // Results are handed over only after every worker has joined, in index order and on the
    // calling thread, so take needs no locking and sees files in number order.
    for (int k = 0; k < n; ++k) take(from + k, std::move(results[static_cast<size_t>(k)]));
  }
}

// ---------------------------------------------------------------- pictures

uint8_t ClampByte(int v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Film grain of a few levels on every opaque pixel: flat drawn areas would
// otherwise compress far better than painted ones.
void AddGrain(Picture* p, uint64_t seed, int amplitude) {
  // Seeds a xorshift32 state; or-ing in 1 keeps the state non-zero, since a zero xorshift state
  // would stay zero forever.
  uint32_t x = static_cast<uint32_t>(seed * 2654435761u) | 1u;
  const int span = 2 * amplitude + 1;
  for (Rgba& px : p->pixels) {
    // Transparent pixels are left alone, so a figure's clear ground stays exactly clear.
    if (px.a == 0) continue;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // One xorshift step feeds all three channels from different bit ranges. With amplitude 3 the
    // span is 7, so each channel moves by -3..+3 before clamping.
    px.r = ClampByte(px.r + static_cast<int>(x % span) - amplitude);
    px.g = ClampByte(px.g + static_cast<int>((x >> 8) % span) - amplitude);
    px.b = ClampByte(px.b + static_cast<int>((x >> 16) % span) - amplitude);
  }
}

struct Tint {
  // Multipliers for red, green and blue; values above 1 brighten a channel and are clamped to 255
  // later.
  double r, g, b;
};
// Day, evening, night, dusk and a grey rainy day.
constexpr Tint kTints[] = {
    {1.0, 1.0, 1.0}, {1.08, 0.86, 0.7}, {0.42, 0.48, 0.78}, {0.9, 0.76, 0.92}, {0.76, 0.8, 0.86}};

// A soft disc blended over the picture: lamps, clouds, light through leaves.
void GlowDisc(Picture* p, int cx, int cy, int radius, Rgba c, double strength) {
  for (int y = std::max(0, cy - radius); y < std::min(p->height, cy + radius); ++y) {
    for (int x = std::max(0, cx - radius); x < std::min(p->width, cx + radius); ++x) {
      // Distance is normalised to the radius; pixels in the bounding square but outside the circle
      // are skipped.
      const double d = std::hypot(x - cx, y - cy) / radius;
      if (d >= 1) continue;
      // The blend weight falls off as (1 - d)^2. With strength 0.5 it is 0.5 at the centre and
      // 0.125 halfway out.
      const double a = strength * (1 - d) * (1 - d);
      Rgba& px = p->at(x, y);
      px.r = ClampByte(static_cast<int>(px.r + (c.r - px.r) * a));
      px.g = ClampByte(static_cast<int>(px.g + (c.g - px.g) * a));
      px.b = ClampByte(static_cast<int>(px.b + (c.b - px.b) * a));
    }
  }
}

// BaseScene's cases cover indices 0 to 11: six sample backgrounds, the haunted scene, four season
// scenes and a panorama crop.
constexpr int kBaseScenes = 12;

Picture BaseScene(int k) {
  // Indices 0 to 5 come from the sample backgrounds, 6 is the haunted scene, 7 to 10 map to
  // seasons 0 to 3, and 11 is the panorama crop.
  if (k < 6) return SampleBackground(k);
  switch (k) {
    case 6:
      return HauntedScene(800, 600);
    case 11: {
      const Picture wide = PanoramaScene(1200, 600);
      Picture p(800, 600);
      for (int y = 0; y < 600; ++y) {
        // Copies the middle 800 columns of the 1200-wide panorama, skipping 200 on each side.
        for (int x = 0; x < 800; ++x) p.at(x, y) = wide.at(x + 200, y);
      }
      return p;
    }
    default:
      return SeasonScene(800, 600, static_cast<Season>(k - 7));
  }
}

// A base scene, moved sideways (mirrored at the edge), tinted for the time
// of day, with lights of its own.
Picture SceneVariant(const Picture& base, Rng& rng, int tint) {
  Picture p(base.width, base.height);
  // The shift lies in -80..80. Source columns past either edge are reflected back inside. For
  // example, with width 800, x 790 and shift 20, sx is 810, which reflects to 1600 - 1 - 810 =
  // 789.
  const int shift = rng.Below(161) - 80;
  const Tint t = kTints[tint];
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      int sx = x + shift;
      if (sx < 0) sx = -sx;
      if (sx >= p.width) sx = 2 * p.width - 1 - sx;
      const Rgba s = base.at(sx, y);
      p.at(x, y) = {ClampByte(static_cast<int>(s.r * t.r)), ClampByte(static_cast<int>(s.g * t.g)),
                    ClampByte(static_cast<int>(s.b * t.b)), 255};
    }
  }
  // Three to ten lights, each with radius 30..179 and strength 0.2..0.7, in warm random colours.
  const int lights = 3 + rng.Below(8);
  for (int k = 0; k < lights; ++k) {
    const Rgba c{static_cast<uint8_t>(150 + rng.Below(106)), static_cast<uint8_t>(140 + rng.Below(116)),
                 static_cast<uint8_t>(120 + rng.Below(136)), 255};
    GlowDisc(&p, rng.Below(p.width), rng.Below(p.height), 30 + rng.Below(150), c,
             0.2 + 0.5 * rng.Unit());
  }
  return p;
}

// Outfits: the character's own colours, then others.
Look Outfit(int character, int outfit) {
  // Characters 15 and above use the clerk's look. Outfit 0 keeps the character's own colours
  // unchanged.
  Look look = CharacterLook(character < 15 ? character : kClerkLook);
  if (outfit == 0) return look;
  // Seeded from the character and outfit pair alone, so the same figure gets the same colours
  // wherever it is drawn, including inside event pictures.
  Rng rng(static_cast<uint64_t>(character) * 131 + static_cast<uint64_t>(outfit));
  auto colour = [&rng] {
    return Rgba{static_cast<uint8_t>(rng.Below(256)), static_cast<uint8_t>(rng.Below(256)),
                static_cast<uint8_t>(rng.Below(256)), 255};
  };
  look.cloth = colour();
  look.collar = colour();
  look.ribbon = colour();
  return look;
}

constexpr int kFigureCharacters = 16;
constexpr int kExpressions = 5;

struct PictureJob {
  std::string path;
  TqzMode mode = TqzMode::k24;
  int filter = kFilterCycle;
};

// ------------------------------------------------------------------ sounds

// Speech-like: a voiced buzz through two formants that move syllable by
// syllable, a falling phrase pitch and a little breath.
std::vector<int16_t> VoiceSamples(int v) {
  Rng rng(0x5EED0000ull + static_cast<uint64_t>(v));
  // Each clip lasts 1 to 4 seconds, with a speaker base pitch between 130 and 300 Hz that stays
  // fixed for the clip.
  const double seconds = 1.0 + 3.0 * rng.Unit();
  const size_t n = static_cast<size_t>(seconds * kSpeechRate);
  std::vector<int16_t> out(n);
  const double speaker = 130 + 170 * rng.Unit();
  double phase = 0;
  double syllableEnd = 0, syllableStart = 0, pitch = speaker, f1 = 600, f2 = 1500;
  double gains[7] = {};
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kSpeechRate;
    // A new syllable starts when the previous one ends, lasting 0.1 to 0.22 s. Its pitch falls by
    // up to 25% over the whole phrase, with ±8% jitter, and it gets fresh formant centres.
    if (t >= syllableEnd) {
      syllableStart = t;
      syllableEnd = t + 0.1 + 0.12 * rng.Unit();
      pitch = speaker * (1.1 - 0.25 * t / seconds) * (0.92 + 0.16 * rng.Unit());
      f1 = 350 + 550 * rng.Unit();
      f2 = 900 + 1400 * rng.Unit();
      for (int h = 1; h <= 6; ++h) {
        const double f = h * pitch;
        // Each of the six harmonics is weighted by Gaussian bumps around the two formants, plus a
        // small 0.08/h floor so no harmonic falls fully silent. Index 0 of gains is never used.
        gains[h] = std::exp(-std::pow((f - f1) / 220, 2)) +
                   0.6 * std::exp(-std::pow((f - f2) / 320, 2)) + 0.08 / h;
      }
    }
    phase += 2 * kPi * pitch / kSpeechRate;
    double s = 0;
    for (int h = 1; h <= 6; ++h) s += gains[h] * std::sin(h * phase);
    const double in = (t - syllableStart) / (syllableEnd - syllableStart);
    // The envelope rises and falls once per syllable, and the final eighth of a second fades the
    // clip out so it ends at zero.
    const double env = std::sin(kPi * in) * std::min(1.0, (seconds - t) * 8);
    const double breath = 0.04 * (rng.Unit() * 2 - 1);
    // The voice is scaled by 9000 and clamped to the symmetric 16-bit range so it can never wrap.
    out[i] = static_cast<int16_t>(std::clamp((s * env * 0.9 + breath) * 9000, -32767.0, 32767.0));
  }
  return out;
}

// An effect: one of the sample's kinds, stretched and shaped by its number.
std::vector<int16_t> EffectSamples(int e, int rate, int channels) {
  static const EffectKind kKinds[] = {EffectKind::kChime, EffectKind::kWhoosh, EffectKind::kKnock,
                                      EffectKind::kBell,  EffectKind::kRain,   EffectKind::kBuzz};
  Rng rng(0xEFFull + static_cast<uint64_t>(e));
  // The effect number picks one of six base kinds in rotation, so effects 0 and 6 share a kind but
  // differ in stretch and wobble.
  const std::vector<int16_t> base = SynthEffect(kKinds[e % 6], rate, channels);
  const double stretch = 0.6 + 1.4 * rng.Unit();
  const size_t frames = base.size() / static_cast<size_t>(channels);
  // A stretch of 0.6 to 2.0 changes the length. Each output frame reads the base at i / stretch
  // and interpolates linearly between the two nearest frames, clamped to the last frame.
  const size_t out = static_cast<size_t>(static_cast<double>(frames) * stretch);
  const double wobble = 2 + 8 * rng.Unit();
  std::vector<int16_t> s(out * static_cast<size_t>(channels));
  for (size_t i = 0; i < out; ++i) {
    const double at = static_cast<double>(i) / stretch;
    const size_t a = std::min(frames - 1, static_cast<size_t>(at));
    const size_t b = std::min(frames - 1, a + 1);
    const double f = at - static_cast<double>(a);
    // Amplitude wobbles between 0.5 and 1.0 at 2 to 10 Hz.
    const double gain = 0.75 + 0.25 * std::sin(2 * kPi * wobble * static_cast<double>(i) / rate);
    for (int c = 0; c < channels; ++c) {
      const double v = base[a * channels + c] * (1 - f) + base[b * channels + c] * f;
      s[i * channels + c] = static_cast<int16_t>(v * gain);
    }
  }
  return s;
}

// The voice archives written as they are made, in the layout of
// MakeVoiceArchives: the index's room (zeros) first, the entries of each
// file as they come, and the filled index written over its room last.
class VoiceArchiveStream {
 public:
  // Both files must open. The first file starts with a zeroed index sized for count entries, with
  // count stored little-endian in its first four bytes. The first file's size therefore begins
  // past the index, so its entry offsets count from the file start.
  bool Open(const std::string& first, const std::string& second, uint32_t count) {
    first_ = std::fopen(first.c_str(), "wb");
    second_ = std::fopen(second.c_str(), "wb");
    if (!first_ || !second_) return false;
    index_.assign(VoiceIndexSize(count), 0);
    for (int k = 0; k < 4; ++k) index_[k] = static_cast<uint8_t>(count >> (8 * k));
    firstSize_ = index_.size();
    return std::fwrite(index_.data(), 1, index_.size(), first_) == index_.size();
  }
  bool Add(const std::string& name, const std::vector<uint8_t>& bytes, bool second) {
    // Rejects entries once the index room reserved by Open is full.
    if (VoiceIndexSize(next_ + 1) > index_.size()) return false;
    std::FILE* f = second ? second_ : first_;
    uint64_t& size = second ? secondSize_ : firstSize_;
    // Entries start on even offsets, so the low bit of an offset is free to mark the second file;
    // an odd size gets one zero byte of padding first.
    if (size & 1) {
      if (std::fputc(0, f) == EOF) return false;
      ++size;
    }
    // Offsets must fit in 32 bits, so a file can hold at most 4 GiB.
    if (size + bytes.size() > UINT32_MAX) return false;
    const uint32_t offset = static_cast<uint32_t>(size) | (second ? 1u : 0u);
    if (!PutVoiceIndexRecord(index_.data(), next_++, name, offset)) return false;
    size += bytes.size();
    return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  // The index is only complete after the last Add, so Finish must be called to seek back and
  // overwrite the zeroed room. The destructor closes the files without writing the index.
  bool Finish() {
    bool ok = std::fseek(first_, 0, SEEK_SET) == 0 &&
              std::fwrite(index_.data(), 1, index_.size(), first_) == index_.size();
    ok &= std::fclose(first_) == 0;
    ok &= std::fclose(second_) == 0;
    first_ = second_ = nullptr;
    return ok;
  }
  // Totals both files, including the index room and padding.
  uint64_t bytes() const { return firstSize_ + secondSize_; }
  ~VoiceArchiveStream() {
    if (first_) std::fclose(first_);
    if (second_) std::fclose(second_);
  }

 private:
  std::FILE* first_ = nullptr;
  std::FILE* second_ = nullptr;
  std::vector<uint8_t> index_;
  size_t next_ = 0;
  uint64_t firstSize_ = 0, secondSize_ = 0;
};

// ----------------------------------------------------------------- scripts

constexpr int kVoiceCharacters = 12;

const char* const kOpenings[] = {"ねえ、", "あのね、", "そういえば、", "ふふっ、", "えっと、",
                                 "ほら、", "まったく、", "だって、", "うん、", "もう、"};
const char* const kMiddles[] = {"今日の放課後", "明日の朝",     "屋上の風",     "図書室の本",
                                "駅前の喫茶店", "夏祭りの夜",   "海辺の道",     "雨上がりの空",
                                "音楽室のピアノ", "帰り道の桜", "文化祭の準備", "冬の星座"};
const char* const kEndings[] = {"のこと、覚えてる？」", "が楽しみだね。」", "はきれいだったよ。」",
                                "に行ってみない？」",   "の話をしようか。」", "が好きなんだ。」",
                                "を見せたかったの。」", "で待ってるから。」"};

struct LargeVoice {
  std::string script;  // "VOICE\aki\aki_l00001"
  std::string index;   // "aki\aki_l00001.pcm"
  int character;
};

LargeVoice VoiceName(const GameData& d, int v) {
  // Spreads voices over the 12 speaking characters. For example, v 6 gives (42 + 1) % 12 = 7.
  const int character = (v * 7 + v / 5) % kVoiceCharacters;
  const std::string code = d.spriteCodes[static_cast<size_t>(character)];
  // The character's sprite code is used twice, as the folder and as the file prefix, followed by
  // _l and the five-digit voice number.
  const std::string base = code + "\\" + code + Fmt("_l%05d", v);
  return {"VOICE\\" + base, base + ".pcm", character};
}

std::string FigureName(const GameData& d, int f) {
  // A figure index packs expression (f % 5), character (f / 5 % 16) and outfit (f / 80). For
  // example, f 87 is expression 2, character 1, outfit 1, named code + "_l012".
  const int character = f / kExpressions % kFigureCharacters;
  const int expression = f % kExpressions;
  const int outfit = f / (kExpressions * kFigureCharacters);
  return d.spriteCodes[static_cast<size_t>(character)] + Fmt("_l%02d%d", outfit, expression);
}

std::string ScriptSource(const GameData& d, const LargeGamePlan& plan, int s) {
  Rng rng(0x5C0000ull + static_cast<uint64_t>(s));
  // Voices are split evenly across scripts. With 1000 voices and 3 scripts they are 0..332,
  // 333..665 and 666..999.
  const int first = plan.voices * s / plan.scripts;
  const int last = plan.voices * (s + 1) / plan.scripts;
  std::string src = Fmt("; 第%d話\n", s + 1);
  if (plan.music > 0) src += Fmt("Music %d 0\n", kLargeFirstMusic + s % plan.music);
  // The background number uses at least 1 as its bound, so Below is never asked for zero.
  src += Fmt("Background bg\\lb%04d\nEffect 1 0\n", rng.Below(std::max(1, plan.backgrounds)));
  int line = 0;
  for (int v = first; v < last; ++v, ++line) {
    // Every 24 lines the scene changes: one time in three to an event picture when events exist,
    // otherwise to another background.
    if (line > 0 && line % 24 == 0) {
      if (plan.events > 0 && rng.Below(3) == 0) {
        src += Fmt("Figure 0 -\nBackground ev\\lev%04d\nEffect 1 0\n", rng.Below(plan.events));
      } else {
        src += Fmt("Background bg\\lb%04d\nEffect 1 0\n", rng.Below(std::max(1, plan.backgrounds)));
      }
    }
    if (plan.effects > 0 && line % 9 == 4) {
      src += Fmt("SoundEffect %d 0\n", kLargeFirstEffect + rng.Below(plan.effects));
    }
    const LargeVoice voice = VoiceName(d, v);
    if (plan.figures > 0 && line % 6 == 0) {
      // Picks an outfit and expression for the speaking character. The result is dropped if it
      // falls beyond the number of figures actually generated.
      const int outfits = std::max(1, plan.figures / (kExpressions * kFigureCharacters));
      const int figure = (rng.Below(outfits) * kFigureCharacters + voice.character) * kExpressions +
                         rng.Below(kExpressions);
      if (figure < plan.figures) {
        src += "FigurePlace 200 0 0\nFigure 0 chara\\" + FigureName(d, figure) + "\n";
      }
    }
    src += Fmt("MessageNumber %d\n", line);
    src += "Voice " + voice.script + "\n";
    src += "Speaker \"" + Utf8(d.voiceCharacterNames[static_cast<size_t>(voice.character)]) + "\"\n";
    src += std::string("Text \"「") + kOpenings[rng.Below(std::size(kOpenings))] +
           kMiddles[rng.Below(std::size(kMiddles))] + kEndings[rng.Below(std::size(kEndings))] +
           "\"\nPageWait\n";
  }
  // Script numbers are 1-based in file names, so script s jumps to lg(s + 2); the last script
  // jumps to SC_END instead.
  src += s + 1 < plan.scripts ? Fmt("JumpScript lg%03d\n", s + 2) : std::string("JumpScript SC_END\n");
  return src;
}

}  // namespace

LargeGameReport WriteLargeGame(const std::string& hostFolder, const GameData& data,
                               const LargeGamePlan& plan, std::FILE* log) {
  LargeGameReport r;
  auto say = [log](const std::string& text) {
    if (log) {
      std::fprintf(log, "samplegame: %s\n", text.c_str());
      std::fflush(log);
    }
  };
  // The sample game whole, its voices kept back for the large archives.
  std::vector<VoiceEntry> sampleVoices;
  // Writes the whole sample game first. Its voices are collected here rather than archived, so
  // they can go into the large archives alongside the new ones.
  const SampleGameReport sample = WriteSampleGame(hostFolder, data, &sampleVoices);
  r.errors = sample.errors;
  r.files = sample.files;
  r.bytes = sample.bytes;
  say("the sample game is written");
  OutputTree out(hostFolder);
  const int threads = plan.threads;

  // Scripts.
  for (int s = 0; s < plan.scripts; ++s) {
    // Scripts are assembled one at a time. A failed script is recorded as an error and skipped,
    // and the next one is still attempted.
    const MesAssembly a = AssembleMes(ScriptSource(data, plan, s));
    if (!a.ok) {
      r.errors.push_back(Fmt("lg%03d.mes: ", s + 1) + a.error);
      continue;
    }
    if (out.Write(Fmt("AdvData\\mes\\lg%03d.mes", s + 1), a.bytes)) ++r.scripts;
  }
  say(Fmt("%d scripts", r.scripts));

  // Pictures: the base scenes once, then every picture from one of them.
  std::vector<Picture> bases(kBaseScenes);
  // The twelve base scenes are built once and only read afterwards, so picture workers can share
  // them without locking.
  InOrder<Picture>(kBaseScenes, threads, BaseScene,
                   [&](int k, Picture&& p) { bases[static_cast<size_t>(k)] = std::move(p); });
  // Picture indices run through backgrounds first, then figures, then events, and each branch
  // below subtracts the earlier counts.
  const int pictures = plan.backgrounds + plan.figures + plan.events;
  const std::function<std::pair<std::string, std::vector<uint8_t>>(int)> makePicture = [&](int i) {
    Picture p;
    std::string path;
    TqzMode mode = TqzMode::k24;
    // One picture in six uses the cycling filter; the rest use filter i % 5. For example, i 11
    // cycles and i 7 uses filter 2.
    const int filter = i % 6 == 5 ? kFilterCycle : i % 5;
    if (i < plan.backgrounds) {
      Rng rng(0xB6000ull + static_cast<uint64_t>(i));
      // Backgrounds step through all twelve bases before changing tint. For example, i 30 uses
      // base 6 with tint 2.
      p = SceneVariant(bases[static_cast<size_t>(i % kBaseScenes)], rng, (i / kBaseScenes) % 5);
      AddGrain(&p, static_cast<uint64_t>(i), 3);
      path = Fmt("AdvData\\GRP\\bg\\lb%04d.TQZ", i);
    } else if (i < plan.backgrounds + plan.figures) {
      const int f = i - plan.backgrounds;
      const int character = f / kExpressions % kFigureCharacters;
      const int outfit = f / (kExpressions * kFigureCharacters);
      p = Picture(400, 600, kClear);
      DrawCharacter(&p, 200, 150, 1, Outfit(character, outfit),
                    static_cast<Expression>(f % kExpressions), 600);
      AddGrain(&p, static_cast<uint64_t>(i), 2);
      // Figures are drawn on a clear ground and encoded with 32-bit pixels, so their transparency
      // survives.
      mode = TqzMode::k32;
      path = "AdvData\\GRP\\chara\\" + FigureName(data, f) + ".TQZ";
    } else {
      const int e = i - plan.backgrounds - plan.figures;
      Rng rng(0xE7000ull + static_cast<uint64_t>(e));
      p = SceneVariant(bases[static_cast<size_t>(e % kBaseScenes)], rng, rng.Below(5));
      const int people = 1 + rng.Below(2);
      for (int k = 0; k < people; ++k) {
        const double scale = 1.0 + 0.4 * rng.Unit();
        // A single person is placed around the middle; two are set near x 220 and x 580.
        const double cx = people == 1 ? 280 + rng.Below(240) : 220 + 360 * k + rng.Below(40);
        DrawCharacter(&p, cx, 120 + rng.Below(80), scale,
                      Outfit(rng.Below(15), rng.Below(4)),
                      static_cast<Expression>(rng.Below(kExpressions)), 600);
      }
      AddGrain(&p, static_cast<uint64_t>(i), 3);
      path = Fmt("AdvData\\GRP\\ev\\lev%04d.TQZ", e);
    }
    return std::make_pair(path, EncodeTqzVariant2(p, mode, filter));
  };
  InOrder<std::pair<std::string, std::vector<uint8_t>>>(
      pictures, threads, makePicture, [&](int i, std::pair<std::string, std::vector<uint8_t>>&& f) {
        // An empty encoding counts as an error, and the picture is not written.
        if (f.second.empty()) {
          r.errors.push_back("picture not encodable: " + f.first);
        } else if (out.Write(f.first, f.second)) {
          ++r.pictures;
        }
        if ((i + 1) % 500 == 0) say(Fmt("%d of %d pictures", i + 1, pictures));
      });
  // Frees the base scenes before sound generation starts.
  bases.clear();

  // Music: long pieces, mostly at 44.1 kHz in stereo.
  using Sound = std::pair<std::string, std::vector<uint8_t>>;
  InOrder<Sound>(
      plan.music, threads,
      [](int m) {
        Rng rng(0x30510ull + static_cast<uint64_t>(m));
        const double seconds = 90 + 90 * rng.Unit();
        // Every third track is at 22050 Hz and every fifth is mono; each lasts 90 to 180 seconds.
        const int rate = m % 3 == 2 ? 22050 : 44100;
        const int channels = m % 5 == 4 ? 1 : 2;
        const int number = kLargeFirstMusic + m;
        return Sound(Fmt("AdvData\\MUSIC\\%03d.pcm", number),
                     MakePlainGameAudio(SynthMusic(number, rate, channels, seconds), channels, rate));
      },
      [&](int, Sound&& s) {
        if (out.Write(s.first, s.second)) ++r.music;
      });
  say(Fmt("%d music tracks", r.music));
  InOrder<Sound>(
      plan.effects, threads,
      [](int e) {
        // Odd-numbered effects use 44100 Hz and the rest 22050 Hz; every third is stereo.
        const int rate = e % 2 ? 44100 : 22050;
        const int channels = e % 3 == 0 ? 2 : 1;
        return Sound(Fmt("AdvData\\SE\\%03d.pcm", kLargeFirstEffect + e),
                     MakePlainGameAudio(EffectSamples(e, rate, channels), channels, rate));
      },
      [&](int, Sound&& s) {
        if (out.Write(s.first, s.second)) ++r.effects;
      });
  say(Fmt("%d effects", r.effects));

  // Voices: the sample game's, then the large game's, every other one in
  // the second file; most coded and wrapped, every fifth plain.
  VoiceArchiveStream archive;
  const std::filesystem::path root(hostFolder);
  // The index is sized for every voice entry, both sample and large.
  const uint32_t count = static_cast<uint32_t>(sampleVoices.size() + size_t(plan.voices));
  if (!archive.Open((root / "AdvData" / "voice.dat").string(),
                    (root / "AdvData" / "voice2.dat").string(), count)) {
    r.errors.push_back("voice archive could not be created");
  } else {
    bool ok = true;
    // The first pass writes even-numbered voices and sample entries marked for the first file; the
    // second pass writes odd-numbered voices and the remaining sample entries.
    for (bool second : {false, true}) {
      for (const VoiceEntry& e : sampleVoices) {
        if (e.second == second) ok &= archive.Add(e.name, e.bytes, second);
      }
      std::vector<int> numbers;
      for (int v = second ? 1 : 0; v < plan.voices; v += 2) numbers.push_back(v);
      InOrder<std::vector<uint8_t>>(
          static_cast<int>(numbers.size()), threads,
          [&numbers](int k) {
            const int v = numbers[static_cast<size_t>(k)];
            const std::vector<int16_t> s = VoiceSamples(v);
            // Every fifth voice (v % 5 == 4) is stored as plain audio; the others are coded and
            // wrapped with zlib.
            return v % 5 == 4 ? MakePlainGameAudio(s, 1, kSpeechRate)
                              : MakeCodedGameAudio(s, 1, kSpeechRate, CodedWrap::kZlib);
          },
          [&](int k, std::vector<uint8_t>&& bytes) {
            const int v = numbers[static_cast<size_t>(k)];
            if (archive.Add(VoiceName(data, v).index, bytes, second)) ++r.voices;
            else ok = false;
            // Progress is printed whenever the running voice count is a multiple of 2000.
            if ((r.voices) % 2000 == 0) say(Fmt("%d of %d voices", r.voices, plan.voices));
          });
    }
    // Finish runs even after a failed Add, so the files are still closed. The two archive files
    // are counted whether or not the writes succeeded.
    ok &= archive.Finish();
    if (!ok) r.errors.push_back("voice archive could not be written");
    r.files += 2;
    r.bytes += archive.bytes();
  }

  for (const std::string& f : out.failures()) r.errors.push_back("cannot write " + f);
  r.files += out.filesWritten();
  r.bytes += out.bytesWritten();
  // The report is ok only when no step, from the sample game onwards, recorded an error.
  r.ok = r.errors.empty();
  return r;
}
