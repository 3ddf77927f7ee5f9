/*
 * Builds the sample game's sound files as byte vectors, with every integer little-endian. The game
 * audio files share a 28-byte header from Header, followed either by raw 16-bit samples or by a
 * size word and the coded samples wrapped with zlib or the ring LZ77 encoder. WAVE files go
 * through Riff, which lays out the fmt chunk, an optional extra chunk and the data chunk, then
 * fills in the RIFF size last. The voice archives put an index of fixed 64-byte records at the
 * head of the first file, with each entry's bytes after it or in the second file.
 */
#include "tools/samplegame/sound_files.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "tools/samplegame/game_audio_encoder.h"
#include "tools/samplegame/ring_lz77_encoder.h"

namespace {

void PutU16(std::vector<uint8_t>* o, uint32_t v) {
  o->push_back(static_cast<uint8_t>(v));
  o->push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>* o, uint32_t v) {
  PutU16(o, v & 0xFFFF);
  PutU16(o, v >> 16);
}
void PutTag(std::vector<uint8_t>* o, const char* tag) {
  for (int i = 0; i < 4; ++i) o->push_back(static_cast<uint8_t>(tag[i]));
}
void SetU32(std::vector<uint8_t>* o, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*o)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Fields in order: the tag (four bytes with its NUL), decoded size, coding, coding parameter, a
// zero word, channels at 14, rate at 16 and two zero words. That is 4 + 4 + 1 + 1 + 4 + 2 + 4 + 4
// + 4 = 28 bytes.
std::vector<uint8_t> Header(uint32_t pcmBytes, uint8_t coding, int channels, int rate) {
  std::vector<uint8_t> h;
  PutTag(&h, "SND");
  PutU32(&h, pcmBytes);
  h.push_back(coding);
  h.push_back(0);  // coding parameter
  PutU32(&h, 0);
  PutU16(&h, static_cast<uint32_t>(channels));
  PutU32(&h, static_cast<uint32_t>(rate));
  PutU32(&h, 0);
  PutU32(&h, 0);
  return h;  // 28 bytes
}

// Each sample is written as its two's-complement 16-bit value, low byte first.
void PutSamples(std::vector<uint8_t>* o, const std::vector<int16_t>& s) {
  for (int16_t v : s) PutU16(o, static_cast<uint16_t>(v));
}

// IMA ADPCM tables.
constexpr int kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct ImaState {
  int predictor = 0;
  int index = 0;
};

// Chooses the nibble whose decoding comes nearest, and decodes it as the
// reader will, so that the predictor follows the reader's.
uint8_t ImaEncodeSample(ImaState* s, int sample) {
  // The nibble holds the sign in bit 3 and step, step/2 and step/4 in bits 2 to 0. Delta starts at
  // step/8 and adds the same parts, as the decoder does. Example: step 7 and a difference of +10
  // give nibble 6 and delta 10, and the index rises by 6.
  const int step = kStepTable[s->index];
  int diff = sample - s->predictor;
  uint8_t nibble = 0;
  if (diff < 0) {
    nibble = 8;
    diff = -diff;
  }
  int delta = step >> 3;
  if (diff >= step) {
    nibble |= 4;
    diff -= step;
    delta += step;
  }
  if (diff >= step >> 1) {
    nibble |= 2;
    diff -= step >> 1;
    delta += step >> 1;
  }
  if (diff >= step >> 2) {
    nibble |= 1;
    delta += step >> 2;
  }
  s->predictor += (nibble & 8) ? -delta : delta;
  s->predictor = std::clamp(s->predictor, -32768, 32767);
  // Large nibbles raise the step index and small ones lower it, kept within the table's 89
  // entries.
  s->index = std::clamp(s->index + kIndexTable[nibble], 0, 88);
  return nibble;
}

std::vector<uint8_t> Riff(const std::vector<uint8_t>& fmt, const std::vector<uint8_t>& data,
                          const std::vector<uint8_t>& extraChunk = {}) {
  std::vector<uint8_t> w;
  PutTag(&w, "RIFF");
  // This is a placeholder RIFF size, filled in once the whole file is known.
  PutU32(&w, 0);
  PutTag(&w, "WAVE");
  PutTag(&w, "fmt ");
  PutU32(&w, static_cast<uint32_t>(fmt.size()));
  w.insert(w.end(), fmt.begin(), fmt.end());
  // The extra chunk arrives already framed, tag and size included, and sits between fmt and data.
  w.insert(w.end(), extraChunk.begin(), extraChunk.end());
  PutTag(&w, "data");
  PutU32(&w, static_cast<uint32_t>(data.size()));
  w.insert(w.end(), data.begin(), data.end());
  // The data chunk is padded to an even length, while its recorded size excludes the pad byte.
  if (data.size() & 1) w.push_back(0);
  // The RIFF size counts everything after its own eight bytes.
  SetU32(&w, 4, static_cast<uint32_t>(w.size() - 8));
  return w;
}

}  // namespace

std::vector<uint8_t> MakePlainGameAudio(const std::vector<int16_t>& s, int channels, int rate,
                                        uint8_t coding) {
  // Offset 4 holds the sample data's size in bytes, two per sample.
  std::vector<uint8_t> f = Header(static_cast<uint32_t>(s.size() * 2), coding, channels, rate);
  PutSamples(&f, s);
  return f;
}

std::vector<uint8_t> MakeCodedGameAudio(const std::vector<int16_t>& s, int channels, int rate,
                                        CodedWrap wrap) {
  std::vector<uint8_t> coded = EncodeGameAudio(s.data(), s.size());
  std::vector<uint8_t> wrapped;
  if (wrap == CodedWrap::kZlib) {
    // compressBound gives room for the worst case; compress2 at level 6 replaces size with the
    // bytes used, and the buffer is trimmed to that.
    uLongf size = compressBound(static_cast<uLong>(coded.size()));
    wrapped.resize(size);
    compress2(wrapped.data(), &size, coded.data(), static_cast<uLong>(coded.size()), 6);
    wrapped.resize(size);
  } else {
    wrapped = RingLz77Encode(coded.data(), coded.size());
  }
  std::vector<uint8_t> f =
      Header(static_cast<uint32_t>(s.size() * 2), kCodingTransform, channels, rate);
  // Offset 28 holds the wrapped size, and the wrapped bytes follow from offset 32.
  PutU32(&f, static_cast<uint32_t>(wrapped.size()));
  f.insert(f.end(), wrapped.begin(), wrapped.end());
  return f;
}

std::vector<uint8_t> MakeWavePcm(const std::vector<int16_t>& s, int channels, int rate) {
  std::vector<uint8_t> fmt;
  // Format 1 is PCM; the byte rate and block align follow from 16-bit samples.
  PutU16(&fmt, 1);
  PutU16(&fmt, static_cast<uint32_t>(channels));
  PutU32(&fmt, static_cast<uint32_t>(rate));
  PutU32(&fmt, static_cast<uint32_t>(rate * channels * 2));
  PutU16(&fmt, static_cast<uint32_t>(channels * 2));
  PutU16(&fmt, 16);
  std::vector<uint8_t> data;
  PutSamples(&data, s);
  // A chunk the reader must step over, odd-sized to exercise the padding.
  std::vector<uint8_t> note = {'n', 'o', 't', 'e', 3, 0, 0, 0, 's', 'g', '1', 0};
  return Riff(fmt, data, note);
}

std::vector<uint8_t> MakeWaveImaAdpcm(const std::vector<int16_t>& s, int rate) {
  // Each block is a 4-byte header plus 252 bytes of two nibbles each: 1 + 504 = 505 samples.
  constexpr int kBlockAlign = 256;
  constexpr int kSamplesPerBlock = (kBlockAlign - 4) * 2 + 1;  // 505
  std::vector<uint8_t> fmt;
  PutU16(&fmt, 0x11);
  PutU16(&fmt, 1);
  PutU32(&fmt, static_cast<uint32_t>(rate));
  // Byte rate comes from 256 bytes per 505 samples; at 22050 Hz that is 11177.
  PutU32(&fmt, static_cast<uint32_t>(rate * kBlockAlign / kSamplesPerBlock));
  PutU16(&fmt, kBlockAlign);
  PutU16(&fmt, 4);
  PutU16(&fmt, 2);  // extra bytes
  PutU16(&fmt, kSamplesPerBlock);
  std::vector<uint8_t> data;
  ImaState st;
  // The last block is padded with silent samples; the fact chunk still records the true sample
  // count.
  const size_t blocks = (s.size() + kSamplesPerBlock - 1) / kSamplesPerBlock;
  for (size_t b = 0; b < blocks; ++b) {
    auto sample = [&](size_t i) -> int {
      size_t at = b * kSamplesPerBlock + i;
      return at < s.size() ? s[at] : 0;
    };
    // The block header carries the first sample whole and the step index.
    st.predictor = sample(0);
    PutU16(&data, static_cast<uint16_t>(st.predictor));
    data.push_back(static_cast<uint8_t>(st.index));
    data.push_back(0);
    // Samples go in pairs, the first in the low nibble.
    for (int i = 1; i < kSamplesPerBlock; i += 2) {
      uint8_t lo = ImaEncodeSample(&st, sample(i));
      uint8_t hi = ImaEncodeSample(&st, sample(i + 1));
      data.push_back(static_cast<uint8_t>(lo | (hi << 4)));
    }
  }
  std::vector<uint8_t> fact = {'f', 'a', 'c', 't', 4, 0, 0, 0};
  PutU32(&fact, static_cast<uint32_t>(s.size()));
  return Riff(fmt, data, fact);
}

bool PutVoiceIndexRecord(uint8_t* index, size_t i, const std::string& name, uint32_t offset) {
  if (name.size() > 59) return false;
  // Records start after the 4-byte count, 64 bytes each. The name is copied without padding, so
  // the bytes after it must already be zero. A limit of 59 bytes leaves at least one NUL before
  // the offset at byte 60.
  uint8_t* slot = index + 4 + 64 * i;
  std::memcpy(slot, name.data(), name.size());
  for (int k = 0; k < 4; ++k) slot[60 + k] = static_cast<uint8_t>(offset >> (8 * k));
  return true;
}

bool MakeVoiceArchives(const std::vector<VoiceEntry>& entries, std::vector<uint8_t>* first,
                       std::vector<uint8_t>* second) {
  std::vector<const VoiceEntry*> order;
  for (const VoiceEntry& e : entries) {
    // First-file entries are listed before second-file ones, and input order is kept within each
    // group.
    if (!e.second) order.push_back(&e);
  }
  for (const VoiceEntry& e : entries) {
    if (e.second) order.push_back(&e);
  }
  first->clear();
  second->clear();
  PutU32(first, static_cast<uint32_t>(order.size()));
  // The first file starts as the count plus a zeroed index, so its entries' offsets begin after
  // the index, at 132 with two entries.
  first->resize(VoiceIndexSize(order.size()), 0);
  for (size_t i = 0; i < order.size(); ++i) {
    const VoiceEntry& e = *order[i];
    std::vector<uint8_t>* file = e.second ? second : first;
    // Each entry starts at an even offset, which leaves bit 0 free to mark the second file. A
    // 101-byte entry at 132 ends at 233, so a pad byte follows and the next entry starts at 234.
    // The second file's first entry is recorded as 0 | 1 = 1.
    if (file->size() & 1) file->push_back(0);
    const uint32_t offset = static_cast<uint32_t>(file->size()) | (e.second ? 1u : 0u);
    // A name that does not fit stops the build, leaving both files partly written.
    if (!PutVoiceIndexRecord(first->data(), i, e.name, offset)) return false;
    file->insert(file->end(), e.bytes.begin(), e.bytes.end());
  }
  return true;
}
