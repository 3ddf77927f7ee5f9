/*
 * Checks the converter's audio pipeline: WAVE chunk parsing, PCM rate, channel and width
 * adaptation, decoding of non-PCM WAVE codings to 16-bit PCM, the bitrate and quality tables, and
 * the MP3 and Ogg encoders, whose output is decoded back with the test decoders. Small helpers
 * build little-endian RIFF files byte by byte so parse edge cases can be set exactly. libsndfile
 * writes coded WAVE inputs through a temporary file. The MP3 library candidate list is shared
 * state; one test swaps it and puts it back at its end.
 */
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio_decode_helpers.h"
#include "converter/pipeline/audio_encoders.h"
#include "converter/pipeline/pcm_adapt.h"
#include "converter/pipeline/wave_file.h"

namespace ferrule {
namespace {

using Bytes = std::vector<uint8_t>;

// Lowest byte first, the order RIFF fields are stored in.
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, uint16_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8);
}
// The size field is passed apart from the body so a chunk can claim more bytes than follow it. An
// odd body gets one pad byte that sizeField does not count.
void Chunk(Bytes& b, const char* id, const Bytes& body, uint32_t sizeField) {
  b.insert(b.end(), id, id + 4);
  Put32(b, sizeField);
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
}
// A 16-byte fmt body. For 2 channels at 22050 Hz, 16 bits: byte rate 22050*2*16/8 = 88200 and
// block align 2*16/8 = 4.
Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  Bytes f;
  Put16(f, tag);
  Put16(f, channels);
  Put32(f, rate);
  Put32(f, rate * channels * bits / 8);
  Put16(f, static_cast<uint16_t>(channels * bits / 8));
  Put16(f, bits);
  return f;
}
// The RIFF size counts everything after the 8-byte header, 'WAVE' included, plus riffSizeDelta, so
// a case can claim a size past or short of the real one.
Bytes Riff(const std::vector<std::pair<std::string, Bytes>>& chunks, int riffSizeDelta = 0) {
  Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const auto& [id, body] : chunks) {
    Chunk(b, id.c_str(), body, static_cast<uint32_t>(body.size()));
  }
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8 + riffSizeDelta);
  std::memcpy(&b[4], &riff, 4);
  return b;
}

TEST(WaveParse, FindsFormatAndSamples) {
  const Bytes pcm = {1, 2, 3, 4};
  const Bytes fmt = Fmt(1, 2, 22050, 16);
  // Twelve bytes, shorter than the 16 that Fmt writes.
  Bytes shortFmt(12, 0);
  // The data chunk's size field says 4000 while only 4 bytes follow.
  Bytes dataRunsPast = Riff({{"fmt ", fmt}});
  Chunk(dataRunsPast, "data", pcm, 4000);
  // With delta -12, the declared end cuts off the data chunk (8-byte header plus 4 bytes), so only
  // fmt is in range and parsing fails. In the empty-data case, the parser moves on to the next
  // data chunk with its 2 bytes.
  struct Case {
    const char* name;
    Bytes file;
    bool ok;
    size_t sampleBytes;
  } cases[] = {
      {"plain", Riff({{"fmt ", fmt}, {"data", pcm}}), true, 4},
      {"odd chunk is padded", Riff({{"LIST", Bytes(3, 'x')}, {"fmt ", fmt}, {"data", pcm}}), true,
       4},
      {"short format chunk skipped", Riff({{"fmt ", shortFmt}, {"data", pcm}}), false, 0},
      {"empty data chunk skipped", Riff({{"fmt ", fmt}, {"data", {}}, {"data", {9, 9}}}), true, 2},
      {"no data", Riff({{"fmt ", fmt}}), false, 0},
      {"data runs past the file", dataRunsPast, false, 0},
      {"riff size past the file", Riff({{"fmt ", fmt}, {"data", pcm}}, 1000), true, 4},
      {"chunks beyond the riff size ignored", Riff({{"fmt ", fmt}, {"data", pcm}}, -12), false, 0},
      {"not a wave", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WaveView view;
    // sampleBytes is compared on failed cases too, so a failed parse must leave it 0.
    ASSERT_EQ(ParseWave(c.file.data(), c.file.size(), &view), c.ok);
    EXPECT_EQ(view.sampleBytes, c.sampleBytes);
    if (c.ok) {
      EXPECT_EQ(view.format.channels, 2);
      EXPECT_EQ(view.format.sampleRate, 22050u);
    }
  }
}

// Constant-level PCM of rate*seconds frames, left then right when stereo. E.g. 44100*0.5 = 22050
// frames, 88200 bytes.
Bytes Tone16(uint32_t rate, int channels, double seconds, int16_t left, int16_t right) {
  Bytes b;
  const size_t frames = static_cast<size_t>(rate * seconds);
  for (size_t i = 0; i < frames; ++i) {
    Put16(b, static_cast<uint16_t>(left));
    if (channels == 2) Put16(b, static_cast<uint16_t>(right));
  }
  return b;
}

// Index i counts samples, not frames.
int16_t SampleAt(const Bytes& b, size_t i) {
  return static_cast<int16_t>(b[2 * i] | (b[2 * i + 1] << 8));
}

TEST(AdaptPcm, ConvertsRateChannelsAndWidth) {
  // Expected levels: stereo 1000 and 3000 mix to 2000. Unsigned 8-bit 192 becomes (192-128)*256 =
  // 16384.
  struct Case {
    const char* name;
    PcmFormat from;
    Bytes pcm;
    PcmFormat to;
    size_t frames;  // expected, within 1 %
    int16_t level;  // expected level in the middle
  } cases[] = {
      {"stereo 44100 to mono 22050",
       {1, 2, 44100, 16},
       Tone16(44100, 2, 0.5, 1000, 3000),
       {1, 1, 22050, 16},
       11025,
       2000},
      {"mono 22050 to stereo 44100",
       {1, 1, 22050, 16},
       Tone16(22050, 1, 0.5, -500, 0),
       {1, 2, 44100, 16},
       22050,
       -500},
      {"8-bit to 16-bit", {1, 1, 22050, 8}, Bytes(11025, 192), {1, 1, 22050, 16}, 11025, 16384},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    ASSERT_TRUE(AdaptPcm(c.pcm.data(), c.pcm.size(), c.from, c.to, &out));
    // BlockAlign is bytes per frame of the target format.
    const size_t frames = out.size() / c.to.BlockAlign();
    EXPECT_NEAR(static_cast<double>(frames), static_cast<double>(c.frames), c.frames * 0.01);
    // (frames/2)*channels is the first channel's sample of the middle frame, away from either end.
    EXPECT_NEAR(SampleAt(out, (frames / 2) * c.to.channels), c.level, 40);
  }
  Bytes out;
  const Bytes adpcm(100, 0);
  // A non-PCM source tag is refused. One byte of 16-bit mono holds no whole sample.
  EXPECT_FALSE(AdaptPcm(adpcm.data(), adpcm.size(), {2, 1, 22050, 4}, {1, 1, 22050, 16}, &out));
  EXPECT_FALSE(AdaptPcm(adpcm.data(), 1, {1, 1, 22050, 16}, {1, 1, 22050, 16}, &out));
}

// Writes a one-second 440 Hz tone through libsndfile in the given coding and
// returns the file's bytes.
Bytes MakeCodedWave(int format, int channels) {
  // mkstemp creates the file under a unique name. It is closed at once because libsndfile opens
  // the path itself.
  char path[] = "/tmp/ferrule_waveXXXXXX";
  const int fd = mkstemp(path);
  close(fd);
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | format;
  SNDFILE* sf = sf_open(path, SFM_WRITE, &info);
  EXPECT_NE(sf, nullptr) << sf_strerror(nullptr);
  std::vector<short> tone(22050 * channels);
  // i / channels is the frame index, so both channels of a frame get the same value.
  for (size_t i = 0; i < tone.size(); ++i) {
    tone[i] = static_cast<short>(8000 * std::sin(2 * M_PI * 440 * (i / channels) / 22050.0));
  }
  // 22050 frames: one second at 22050 Hz.
  sf_writef_short(sf, tone.data(), 22050);
  sf_close(sf);
  std::ifstream in(path, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unlink(path);
  return bytes;
}

TEST(WaveDecode, NonPcmCodingsBecome16BitPcm) {
  const struct {
    const char* name;
    int format;
    int channels;
  } cases[] = {{"IMA ADPCM", SF_FORMAT_IMA_ADPCM, 1},
               {"MS ADPCM", SF_FORMAT_MS_ADPCM, 2},
               {"mu-law", SF_FORMAT_ULAW, 1},
               {"A-law", SF_FORMAT_ALAW, 1},
               {"float", SF_FORMAT_FLOAT, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = MakeCodedWave(c.format, c.channels);
    WaveView view;
    ASSERT_TRUE(ParseWave(file.data(), file.size(), &view));
    // The source must really be non-PCM so that the decoding path is the one exercised.
    EXPECT_NE(view.format.formatTag, kWaveFormatPcm);
    Bytes pcm;
    PcmFormat format;
    ASSERT_TRUE(DecodeWaveToPcm16(file.data(), file.size(), &pcm, &format));
    EXPECT_EQ(format.channels, c.channels);
    EXPECT_EQ(format.sampleRate, 22050u);
    EXPECT_NEAR(static_cast<double>(pcm.size() / format.BlockAlign()), 22050, 600);
    // A quarter period in: the tone's peak.
    int16_t peak = 0;
    // At 440 Hz a period is about 22050/440 ≈ 50 frames, so the first 200 frames hold several
    // peaks.
    for (size_t i = 0; i < 200; ++i) peak = std::max(peak, SampleAt(pcm, i * c.channels));
    EXPECT_NEAR(peak, 8000, 600);
  }
  const Bytes junk = {'R', 'I', 'F', 'F', 1, 2, 3};
  Bytes pcm;
  PcmFormat format;
  EXPECT_FALSE(DecodeWaveToPcm16(junk.data(), junk.size(), &pcm, &format));
}

TEST(EncoderSettings, Tables) {
  const struct {
    int index;
    bool stereo;
    uint32_t kbps;
  } rates[] = {{0, true, 16}, {3, true, 64}, {3, false, 32}, {12, true, 320}, {12, false, 160}};
  // Mono rates are half the stereo ones at indices 3 and 12.
  for (const auto& r : rates) EXPECT_EQ(Mp3BitRate(r.index, r.stereo), r.kbps) << r.index;
  const struct {
    int index;
    float quality;
  } qualities[] = {{0, -0.1f}, {1, -0.1f}, {2, -0.1f}, {3, 0.0f}, {12, 0.9f}};
  for (const auto& q : qualities) EXPECT_FLOAT_EQ(OggQuality(q.index), q.quality) << q.index;
  EXPECT_EQ(TargetSampleRate(0), 22050u);
  EXPECT_EQ(TargetSampleRate(1), 44100u);
}

TEST(Encoders, OutputDecodesWithTheTargetFormat) {
  const struct {
    const char* name;
    bool ogg;
    PcmFormat format;
  } cases[] = {{"mp3 mono 22050", false, {1, 1, 22050, 16}},
               {"mp3 stereo 44100", false, {1, 2, 44100, 16}},
               {"ogg mono 22050", true, {1, 1, 22050, 16}},
               {"ogg stereo 44100", true, {1, 2, 44100, 16}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 0.4 s at a constant level, opposite in the two channels when stereo.
    const Bytes pcm = Tone16(c.format.sampleRate, c.format.channels, 0.4, 3000, -3000);
    Bytes encoded;
    testing::DecodedSound sound;
    if (c.ogg) {
      ASSERT_TRUE(EncodeOgg(pcm.data(), pcm.size(), c.format, OggQuality(3), &encoded));
      ASSERT_TRUE(testing::DecodeOgg(encoded, &sound));
    } else {
      ASSERT_TRUE(EncodeMp3(LoadMp3Library().get(), pcm.data(), pcm.size(), c.format,
                            Mp3BitRate(3, c.format.channels > 1), &encoded));
      ASSERT_TRUE(testing::DecodeMp3(encoded, &sound));
    }
    EXPECT_EQ(sound.rate, static_cast<long>(c.format.sampleRate));
    EXPECT_EQ(sound.channels, c.format.channels);
    const double frames = c.format.sampleRate * 0.4;
    // The tolerance is loose since an encoded stream need not match the input length exactly.
    EXPECT_NEAR(static_cast<double>(sound.frames), frames, 3000);
  }
  EXPECT_FALSE(Mp3EncoderVersion().empty());
  EXPECT_FALSE(OggEncoderVersion().empty());
}

TEST(Encoders, Mp3KeepsEachChannelWhereItWas) {
  // A tone on one side and silence on the other, each way round.
  for (int toned : {0, 1}) {
    // energy[toned] must exceed 100 times the other channel's, so swapped or mixed channels fail.
    SCOPED_TRACE(toned);
    Bytes pcm;
    for (int i = 0; i < 22050; ++i) {
      const auto tone = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / 22050.0));
      Put16(pcm, static_cast<uint16_t>(toned == 0 ? tone : 0));
      Put16(pcm, static_cast<uint16_t>(toned == 1 ? tone : 0));
    }
    Bytes encoded;
    testing::DecodedSound sound;
    ASSERT_TRUE(EncodeMp3(LoadMp3Library().get(), pcm.data(), pcm.size(), {1, 2, 22050, 16},
                          Mp3BitRate(6, true), &encoded));
    ASSERT_TRUE(testing::DecodeMp3(encoded, &sound));
    ASSERT_EQ(sound.channels, 2);
    EXPECT_GT(sound.energy[toned], 100 * sound.energy[1 - toned]);
  }
}

TEST(Encoders, MissingMp3LibraryGivesNoBytes) {
  // The candidate list is shared, so it is saved and restored. Only EXPECTs come between, so the
  // restore always runs.
  const auto saved = Mp3LibraryCandidates();
  SetMp3LibraryCandidates({"/nonexistent/gogo.dll"});
  const Bytes pcm = Tone16(22050, 1, 0.1, 100, 0);
  // Starts non-empty to show that a failed encode leaves it empty.
  Bytes encoded = {1};
  EXPECT_EQ(LoadMp3Library(), nullptr);
  EXPECT_FALSE(
      EncodeMp3(LoadMp3Library().get(), pcm.data(), pcm.size(), {1, 1, 22050, 16}, 32, &encoded));
  EXPECT_TRUE(encoded.empty());
  EXPECT_TRUE(Mp3EncoderVersion().empty());
  SetMp3LibraryCandidates(saved);
}

}  // namespace
}  // namespace ferrule
