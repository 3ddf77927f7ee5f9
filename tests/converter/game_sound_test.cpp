/*
 * Tests the readers that turn the game's sound files into 16-bit PCM sources, and the step that
 * adapts a source to the encoder's target format. Files are assembled in memory: a 28-byte game
 * header followed either by raw PCM or by a 4-byte coded length and block-coded data, wrapped in
 * literal-only ring-LZ77 or in zlib; a minimal WAVE file is built as well. Coded cases expect
 * exactly what DecodeGameAudio gives for the same block.
 */
#include "converter/pipeline/game_sound.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "converter/pipeline/game_audio.h"

namespace ferrule {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes v little-endian, whatever the host byte order.
void Put32At(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Fields set: PCM byte count at 4, coding at 8, the channel count's low byte at 14 and a 24-bit
// rate at 16; every other byte of the 28 stays zero.
Bytes GameHeader(uint32_t pcmBytes, uint8_t coding, uint16_t channels, uint32_t rate) {
  Bytes h(28, 0);
  Put32At(h, 4, pcmBytes);
  h[8] = coding;
  h[14] = channels & 0xFF;
  h[16] = rate & 0xFF;
  h[17] = (rate >> 8) & 0xFF;
  h[18] = (rate >> 16) & 0xFF;
  return h;
}

// The coded length goes at offset 28 and the data follows from 32.
Bytes WithCoded(Bytes header, const Bytes& coded) {
  Bytes size(4);
  Put32At(size, 0, static_cast<uint32_t>(coded.size()));
  header.insert(header.end(), size.begin(), size.end());
  header.insert(header.end(), coded.begin(), coded.end());
  return header;
}

// Ring-LZ77 wrapping made of literals only.
Bytes Literals(const Bytes& raw) {
  Bytes out;
  // Each group of up to eight bytes is led by a flag byte of 0xFF, every bit marking a literal; a
  // short last group still gets a full flag.
  for (size_t i = 0; i < raw.size(); i += 8) {
    out.push_back(0xFF);
    for (size_t k = i; k < i + 8 && k < raw.size(); ++k) out.push_back(raw[k]);
  }
  return out;
}

Bytes Zlib(const Bytes& raw) {
  uLongf n = compressBound(raw.size());
  Bytes out(n);
  compress(out.data(), &n, raw.data(), raw.size());
  out.resize(n);
  return out;
}

// Every other code among the first 64 gets high byte 1; the rest stay 0.
Bytes OneBlock() {
  Bytes block(8192, 0);
  for (int m = 0; m < 64; ++m) block[m] = static_cast<uint8_t>(m & 1 ? 0 : 1);  // a few low codes
  return block;
}

Bytes ExpectedPcm(const Bytes& block, uint32_t samples) {
  std::vector<int16_t> s;
  // A byte count of samples × 2 asks for exactly that many samples, which are copied out in host
  // byte order.
  EXPECT_TRUE(DecodeGameAudio(block.data(), block.size(), samples * 2, &s));
  Bytes out(s.size() * 2);
  std::memcpy(out.data(), s.data(), out.size());
  return out;
}

// A 44-byte canonical PCM WAVE file: a 16-byte fmt chunk with format 1, byte rate rate × channels
// × 2, block align channels × 2 and 16 bits, then the data chunk; the RIFF size is the total less
// 8.
Bytes Wave(uint16_t channels, uint32_t rate, const Bytes& pcm) {
  Bytes b = {'R',
             'I',
             'F',
             'F',
             0,
             0,
             0,
             0,
             'W',
             'A',
             'V',
             'E',
             'f',
             'm',
             't',
             ' ',
             16,
             0,
             0,
             0,
             1,
             0,
             static_cast<uint8_t>(channels),
             0};
  Bytes rest(12, 0);
  Put32At(rest, 0, rate);
  Put32At(rest, 4, rate * channels * 2);
  rest[8] = static_cast<uint8_t>(channels * 2);
  rest[10] = 16;
  b.insert(b.end(), rest.begin(), rest.end());
  b.insert(b.end(), {'d', 'a', 't', 'a', 0, 0, 0, 0});
  Put32At(b, b.size() - 4, static_cast<uint32_t>(pcm.size()));
  b.insert(b.end(), pcm.begin(), pcm.end());
  Put32At(b, 4, static_cast<uint32_t>(b.size() - 8));
  return b;
}

enum class Kind { kMusic, kEffect, kVoice };

TEST(GameSound, SourcesByKindAndCoding) {
  const Bytes plainPcm = {1, 0, 2, 0, 3, 0, 4, 0};
  Bytes plain = GameHeader(8, 0, 2, 22050);
  plain.insert(plain.end(), plainPcm.begin(), plainPcm.end());
  const Bytes block = OneBlock();
  // 200 PCM bytes in the coded headers are 100 samples.
  const Bytes coded = ExpectedPcm(block, 100);
  const Bytes lzEffect = WithCoded(GameHeader(200, 1, 1, 22050), Literals(block));
  const Bytes zVoice = WithCoded(GameHeader(200, 3, 1, 22050), Zlib(block));
  Bytes shortPlain = GameHeader(800, 0, 1, 22050);
  shortPlain.resize(40);
  Bytes zBroken = zVoice;
  // Offset 40 lies eight bytes into the zlib stream.
  zBroken[40] ^= 0xFF;
  Bytes codedPastEnd = WithCoded(GameHeader(200, 1, 1, 22050), Bytes(10, 0));
  // Overwrites the coded length with one far beyond the 42-byte file.
  Put32At(codedPastEnd, 28, 100000);
  const Bytes wave = Wave(1, 44100, plainPcm);
  Bytes badWave = wave;
  // 30 bytes end inside the body of the fmt chunk.
  badWave.resize(30);

  struct Case {
    const char* name;
    Kind kind;
    Bytes file;
    SoundStatus status;
    Bytes pcm;
    uint16_t channels;
    uint32_t rate;
  } cases[] = {
      {"music plain", Kind::kMusic, plain, SoundStatus::kOk, plainPcm, 2, 22050},
      {"music coded is left out", Kind::kMusic, lzEffect, SoundStatus::kNotConverted, {}, 0, 0},
      {"effect coding 2 is left out",
       Kind::kEffect,
       GameHeader(8, 2, 1, 22050),
       SoundStatus::kNotConverted,
       {},
       0,
       0},
      {"effect plain", Kind::kEffect, plain, SoundStatus::kOk, plainPcm, 2, 22050},
      {"effect LZ77-wrapped coded", Kind::kEffect, lzEffect, SoundStatus::kOk, coded, 1, 22050},
      {"effect WAVE", Kind::kEffect, wave, SoundStatus::kOk, plainPcm, 1, 44100},
      {"voice zlib-wrapped coded", Kind::kVoice, zVoice, SoundStatus::kOk, coded, 1, 22050},
      {"voice plain", Kind::kVoice, plain, SoundStatus::kOk, plainPcm, 2, 22050},
      {"voice WAVE", Kind::kVoice, wave, SoundStatus::kOk, plainPcm, 1, 44100},
      {"plain size beyond the file", Kind::kMusic, shortPlain, SoundStatus::kDamaged, {}, 0, 0},
      {"broken zlib stream", Kind::kVoice, zBroken, SoundStatus::kDamaged, {}, 0, 0},
      {"coded size beyond the file", Kind::kEffect, codedPastEnd, SoundStatus::kDamaged, {}, 0, 0},
      {"too few coded blocks",
       Kind::kEffect,
       WithCoded(GameHeader(20000, 1, 1, 22050), Literals(block)),
       SoundStatus::kDamaged,
       {},
       0,
       0},
      {"WAVE cut short", Kind::kEffect, badWave, SoundStatus::kBadWave, {}, 0, 0},
      {"header only", Kind::kVoice, Bytes(10, 0), SoundStatus::kDamaged, {}, 0, 0},
      {"zero channels", Kind::kMusic, GameHeader(0, 0, 0, 22050), SoundStatus::kDamaged, {}, 0, 0},
  };
  // The too-few-blocks case declares 20000 bytes, that is 10000 samples, which need three blocks
  // of 4064 new samples against the one given; "header only" is shorter than the 28-byte header.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SoundSource src;
    SoundStatus status = c.kind == Kind::kMusic ? ReadMusicFile(c.file.data(), c.file.size(), &src)
                         : c.kind == Kind::kEffect
                             ? ReadEffectFile(c.file.data(), c.file.size(), &src)
                             : ReadVoiceEntry(c.file.data(), c.file.size(), &src);
    // Status comes first; PCM and format are compared only on success, where 16 bits is expected
    // every time.
    ASSERT_EQ(status, c.status);
    if (status != SoundStatus::kOk) continue;
    EXPECT_EQ(src.pcm, c.pcm);
    EXPECT_EQ(src.format.channels, c.channels);
    EXPECT_EQ(src.format.sampleRate, c.rate);
    EXPECT_EQ(src.format.bitsPerSample, 16);
  }
}

// A source already at the target's rate, channel count and 16 bits must pass through byte for
// byte; any difference, even bit depth alone, counts as adapted.
TEST(GameSound, AdaptsOnlyWhenTheFormatDiffers) {
  // 4410 frames of 16-bit stereo, a tenth of a second at 44100.
  const Bytes pcm(4410 * 4, 0);
  const struct {
    const char* name;
    PcmFormat source;
    int rateIndex;
    bool stereo;
    bool adapted;
  } cases[] = {
      {"44100 stereo to 44100 stereo", {1, 2, 44100, 16}, 1, true, false},
      {"22050 mono to 22050 mono", {1, 1, 22050, 16}, 0, false, false},
      {"44100 stereo to 22050 stereo", {1, 2, 44100, 16}, 0, true, true},
      {"44100 stereo to 44100 mono", {1, 2, 44100, 16}, 1, false, true},
      {"8-bit to 16-bit", {1, 1, 22050, 8}, 0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AudioTarget target = MakeAudioTarget(0, 3, c.rateIndex, c.stereo);
    SoundSource src;
    src.format = c.source;
    src.pcm = pcm;
    Bytes out;
    // Starts opposite to the expected value, so the call must write the flag.
    bool adapted = !c.adapted;
    ASSERT_TRUE(PrepareForEncoder(src, target.format, &out, &adapted));
    EXPECT_EQ(adapted, c.adapted);
    if (!c.adapted) {
      EXPECT_EQ(out, pcm);
    }
  }
  // Voice and music targets from the bit-rate and rate indices.
  EXPECT_EQ(MakeAudioTarget(0, 3, 0, false).kbps, 32u);
  EXPECT_EQ(MakeAudioTarget(0, 3, 1, true).kbps, 64u);
  EXPECT_EQ(MakeAudioTarget(0, 3, 1, true).format.sampleRate, 44100u);
  EXPECT_FLOAT_EQ(MakeAudioTarget(1, 0, 0, false).quality, -0.1f);
}

}  // namespace
}  // namespace ferrule
