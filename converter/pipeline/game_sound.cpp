/*
 * Reads the game's sound containers into a SoundSource and turns any source into encoded audio.
 * Each reader resets its output, then checks the 28-byte game header. Coding 0 copies the stored
 * PCM (Plain). Other codings locate the size-prefixed coded span (CodedSpan), unpack only the
 * bytes GameAudioCodedBytes asks for (ring LZ77 for effects, zlib for voices) and decode them to
 * 16-bit samples (Decoded). Effect and voice readers take WAVE files first through Wave.
 * EncodeSound adapts the source through PrepareForEncoder when its format differs from the target,
 * then passes it to the OGG or MP3 encoder.
 */
#include "converter/pipeline/game_sound.h"

#include <bit>
#include <cstring>

#include "common/little_endian.h"
#include "converter/pipeline/audio_encoders.h"
#include "converter/pipeline/game_audio.h"
#include "converter/pipeline/pcm_adapt.h"
#include "converter/pipeline/ring_lz77.h"
#include "converter/pipeline/zlib_stream.h"

namespace ferrule {

namespace {

// Fields read from fixed header offsets: pcmBytes at 4, coding at 8, channels at 14 and 15, rate
// at 16. No sample width is read, so every header-based sound is treated as 16-bit (Pcm16).
struct GameHeader {
  uint32_t pcmBytes;
  uint8_t coding;
  uint16_t channels;
  uint32_t rate;
};

// A file shorter than the header, 1-8 channels exceeded, or a rate outside 1000-384000 Hz all fail
// here; the callers then report kDamaged.
bool ReadHeader(const uint8_t* data, size_t size, GameHeader* h) {
  if (size < kGameSoundHeader) return false;
  h->pcmBytes = ReadU32(data + 4);
  h->coding = data[8];
  h->channels = static_cast<uint16_t>(data[14] | (data[15] << 8));
  h->rate = ReadU32(data + 16);
  return h->channels >= 1 && h->channels <= 8 && h->rate >= 1000 && h->rate <= 384000;
}

PcmFormat Pcm16(const GameHeader& h) {
  return PcmFormat{kWaveFormatPcm, h.channels, h.rate, 16};
}

SoundStatus Plain(const uint8_t* data, size_t size, const GameHeader& h, SoundSource* out) {
  // ReadHeader already guaranteed size >= 28, so the subtraction cannot wrap, and comparing
  // against it avoids overflowing data + pcmBytes.
  if (h.pcmBytes > size - kGameSoundHeader) return SoundStatus::kDamaged;
  out->format = Pcm16(h);
  out->pcm.assign(data + kGameSoundHeader, data + kGameSoundHeader + h.pcmBytes);
  return SoundStatus::kOk;
}

// DecodeGameAudio takes pcmBytes as a byte count and yields pcmBytes / 2 samples; a decode failure
// becomes kDamaged.
SoundStatus Decoded(const uint8_t* coded, size_t codedSize, const GameHeader& h, SoundSource* out) {
  std::vector<int16_t> samples;
  if (!DecodeGameAudio(coded, codedSize, h.pcmBytes, &samples)) return SoundStatus::kDamaged;
  out->format = Pcm16(h);
  out->pcm.resize(samples.size() * 2);
  // The output is little-endian PCM on any host. On little-endian hosts the int16 array already
  // has that layout; elsewhere each sample is split low byte first.
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out->pcm.data(), samples.data(), out->pcm.size());
  } else {
    for (size_t i = 0; i < samples.size(); ++i) {
      const uint16_t s = static_cast<uint16_t>(samples[i]);
      out->pcm[2 * i] = static_cast<uint8_t>(s & 0xFF);
      out->pcm[2 * i + 1] = static_cast<uint8_t>(s >> 8);
    }
  }
  return SoundStatus::kOk;
}

// Only 8- or 16-bit plain PCM is copied out. Any other tag or width keeps the whole file in
// codedWave, with pcm left empty, for PrepareForEncoder to decode.
SoundStatus Wave(const uint8_t* data, size_t size, SoundSource* out) {
  WaveView view;
  if (!ParseWave(data, size, &view)) return SoundStatus::kBadWave;
  const PcmFormat& f = view.format;
  if (f.formatTag == kWaveFormatPcm && (f.bitsPerSample == 8 || f.bitsPerSample == 16)) {
    out->format = f;
    out->pcm.assign(view.samples, view.samples + view.sampleBytes);
  } else {
    out->format = f;
    out->codedWave.assign(data, data + size);
  }
  return SoundStatus::kOk;
}

// The coded data after the 28-byte header: a 32-bit size, then the data,
// bounded by the file.
bool CodedSpan(const uint8_t* data, size_t size, const uint8_t** coded, size_t* codedSize) {
  // 32 is the 28-byte header plus the 4-byte size field. A 40-byte file, for example, accepts a
  // declared size of at most 8.
  if (size < 32) return false;
  const size_t declared = ReadU32(data + 28);
  if (declared > size - 32) return false;
  *coded = data + 32;
  *codedSize = declared;
  return true;
}

}  // namespace

const char* SoundStatusText(SoundStatus status) {
  switch (status) {
    case SoundStatus::kOk:
      return "ok";
    case SoundStatus::kNotConverted:
      return "not converted (stored coding)";
    case SoundStatus::kBadWave:
      return "not a usable WAVE file";
    case SoundStatus::kDamaged:
      return "damaged sound data";
  }
  // Reached only for values outside the enum.
  return "?";
}

// Music accepts no WAVE files and no coding but 0; any other coding is reported as not converted.
SoundStatus ReadMusicFile(const uint8_t* data, size_t size, SoundSource* out) {
  *out = SoundSource{};
  GameHeader h;
  if (!ReadHeader(data, size, &h)) return SoundStatus::kDamaged;
  if (h.coding != 0) return SoundStatus::kNotConverted;
  return Plain(data, size, h, out);
}

SoundStatus ReadEffectFile(const uint8_t* data, size_t size, SoundSource* out) {
  *out = SoundSource{};
  // The RIFF test must come first, because a WAVE file has no game header to read.
  if (IsRiff(data, size)) return Wave(data, size, out);
  GameHeader h;
  if (!ReadHeader(data, size, &h)) return SoundStatus::kDamaged;
  if (h.coding == 2) return SoundStatus::kNotConverted;
  if (h.coding == 0) return Plain(data, size, h, out);
  const uint8_t* coded;
  size_t codedSize;
  if (!CodedSpan(data, size, &coded, &codedSize)) return SoundStatus::kDamaged;
  // Unwrap only as many bytes as the sample count asks for.
  const size_t need = GameAudioCodedBytes(h.pcmBytes / 2);
  // Effects may unwrap up to four times the voice limit; the check keeps a header's pcmBytes from
  // forcing an oversized allocation.
  if (need > kVoiceInflateLimit * 4) return SoundStatus::kDamaged;
  std::vector<uint8_t> unwrapped(need);
  // got can be less than need when the stream ends early. DecodeGameAudio then decides whether the
  // shortfall is tolerable or damage.
  const size_t got = RingLz77Decode(unwrapped.data(), need, coded, codedSize);
  return Decoded(unwrapped.data(), got, h, out);
}

SoundStatus ReadVoiceEntry(const uint8_t* data, size_t size, SoundSource* out) {
  *out = SoundSource{};
  if (IsRiff(data, size)) return Wave(data, size, out);
  GameHeader h;
  if (!ReadHeader(data, size, &h)) return SoundStatus::kDamaged;
  // Unlike effects, coding 2 is not refused here; every nonzero coding goes to inflation.
  if (h.coding == 0) return Plain(data, size, h, out);
  const uint8_t* coded;
  size_t codedSize;
  if (!CodedSpan(data, size, &coded, &codedSize)) return SoundStatus::kDamaged;
  // Inflate only what the sample count needs, never beyond the 20 MiB the
  // stream may hold.
  const size_t need = GameAudioCodedBytes(h.pcmBytes / 2);
  if (need > kVoiceInflateLimit) return SoundStatus::kDamaged;
  std::vector<uint8_t> inflated(need);
  size_t length = 0;
  // Only a damaged stream fails here; otherwise length holds however much was inflated, and
  // Decoded judges whether it covers the samples.
  if (InflateInto(coded, codedSize, inflated.data(), need, &length) == InflateResult::kDamaged) {
    return SoundStatus::kDamaged;
  }
  return Decoded(inflated.data(), length, h, out);
}

// kbps and quality are both set from bitRateIndex whatever the encoder, and the format is always
// 16-bit PCM.
AudioTarget MakeAudioTarget(int encoder, int bitRateIndex, int rateIndex, bool stereo,
                            std::shared_ptr<const Mp3Library> mp3) {
  AudioTarget t;
  t.mp3 = std::move(mp3);
  t.encoder = encoder;
  t.format = PcmFormat{kWaveFormatPcm, static_cast<uint16_t>(stereo ? 2 : 1),
                       TargetSampleRate(rateIndex), 16};
  t.kbps = Mp3BitRate(bitRateIndex, stereo);
  t.quality = OggQuality(bitRateIndex);
  return t;
}

bool PrepareForEncoder(const SoundSource& source, const PcmFormat& target,
                       std::vector<uint8_t>* pcm, bool* adapted) {
  *adapted = false;
  pcm->clear();
  PcmFormat format = source.format;
  std::vector<uint8_t> decoded;
  const std::vector<uint8_t>* samples = &source.pcm;
  // A coded WAVE is decoded first, and its decoded format replaces the source format for the
  // comparison below.
  if (!source.codedWave.empty()) {
    if (!DecodeWaveToPcm16(source.codedWave.data(), source.codedWave.size(), &decoded, &format)) {
      return false;
    }
    samples = &decoded;
  }
  if (format.channels == target.channels && format.sampleRate == target.sampleRate &&
      format.bitsPerSample == target.bitsPerSample) {
    *pcm = samples == &decoded ? std::move(decoded) : *samples;
    return true;
  }
  *adapted = true;
  // The format tag is never compared, and AdaptPcm always produces 16-bit output.
  return AdaptPcm(samples->data(), samples->size(), format, target, pcm);
}

std::vector<uint8_t> EncodeSound(const SoundSource& source, const AudioTarget& target) {
  std::vector<uint8_t> pcm, encoded;
  // PCM already in the target's format goes to the encoder as it is, not
  // through a copy.
  const std::vector<uint8_t>* samples = &source.pcm;
  const PcmFormat& f = source.format;
  // This is the same test PrepareForEncoder makes. Repeating it here lets matching PCM reach the
  // encoder without passing through the copy that PrepareForEncoder would make.
  if (!source.codedWave.empty() || f.channels != target.format.channels ||
      f.sampleRate != target.format.sampleRate || f.bitsPerSample != target.format.bitsPerSample) {
    bool adapted;
    if (!PrepareForEncoder(source, target.format, &pcm, &adapted)) return {};
    samples = &pcm;
  }
  // A sound with no samples, for example pcmBytes of 0, gives an empty result without calling an
  // encoder.
  if (samples->empty()) return {};
  // Any encoder value other than 1 goes to MP3.
  if (target.encoder == 1) {
    EncodeOgg(samples->data(), samples->size(), target.format, target.quality, &encoded);
  } else {
    EncodeMp3(target.mp3.get(), samples->data(), samples->size(), target.format, target.kbps,
              &encoded);
  }
  return encoded;
}

}  // namespace ferrule
