/*
 * Converts PCM between formats and decodes WAVE files that are not plain PCM. AdaptPcm works
 * through the source 16384 frames at a time. It turns each sample into a float, remixes the frame
 * to the target channel count and, when the rates differ, feeds a libsoxr resampler that keeps its
 * state across pieces. Results are written as 16-bit little-endian. DecodeWaveToPcm16 reads a WAVE
 * file held in memory through libsndfile's virtual I/O, using callbacks over a MemoryFile cursor.
 */
#include "converter/pipeline/pcm_adapt.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ferrule {

namespace {

// Caps the buffers either function allocates: 2^28 frames is about 101 minutes at 44100 Hz.
constexpr uint64_t kMaxFrames = uint64_t{1} << 28;

// Both ends of AdaptPcm must be plain PCM of 8 or 16 bits, with 1-8 channels and a rate of
// 1000-384000 Hz.
bool Supported(const PcmFormat& f) {
  return f.formatTag == kWaveFormatPcm && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
         f.channels >= 1 && f.channels <= 8 && f.sampleRate >= 1000 && f.sampleRate <= 384000;
}

float SampleAt(const uint8_t* p, uint16_t bits) {
  // 8-bit samples are unsigned around 128, so 0 maps to -1.0 and 255 to about 0.992. 16-bit
  // samples are signed little-endian, so -32768 maps to -1.0.
  if (bits == 8) return (static_cast<int>(p[0]) - 128) / 128.0f;
  return static_cast<int16_t>(p[0] | (p[1] << 8)) / 32768.0f;
}

// Remixes one frame: equal channel counts copy, fewer output channels
// average the input, more repeat it (mono to stereo duplicates).
void Remix(const float* in, int inCh, float* out, int outCh) {
  if (inCh == outCh) {
    std::copy(in, in + inCh, out);
  } else if (outCh == 1) {
    float sum = 0;
    for (int c = 0; c < inCh; ++c) sum += in[c];
    out[0] = sum / static_cast<float>(inCh);
  } else {
    // Mono to stereo gives L = R = in[0]; stereo to four channels gives L, R, L, R.
    for (int c = 0; c < outCh; ++c) out[c] = in[c % inCh];
  }
}

int16_t ToInt16(float v) {
  // Scaling by 32768 turns 16-bit input back into its exact value. A full-scale 1.0 gives 32768,
  // which the clamp brings to 32767.
  const long s = std::lround(v * 32768.0f);
  return static_cast<int16_t>(std::clamp(s, -32768L, 32767L));
}

struct MemoryFile {
  const uint8_t* data;
  sf_count_t size;
  sf_count_t pos;
};

sf_count_t VioLength(void* user) {
  return static_cast<MemoryFile*>(user)->size;
}
// SEEK_SET uses the offset as given; every result is clamped into [0, size], so reads never leave
// the buffer.
sf_count_t VioSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t to = offset;
  if (whence == SEEK_CUR) to += f->pos;
  if (whence == SEEK_END) to += f->size;
  f->pos = std::clamp<sf_count_t>(to, 0, f->size);
  return f->pos;
}
sf_count_t VioRead(void* dst, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  // Near the end, fewer bytes than asked are returned, and none once pos reaches size.
  const sf_count_t n = std::min(count, f->size - f->pos);
  if (n <= 0) return 0;
  std::memcpy(dst, f->data + f->pos, static_cast<size_t>(n));
  f->pos += n;
  return n;
}
// The memory file is read-only, so writes store nothing.
sf_count_t VioWrite(const void*, sf_count_t, void*) {
  return 0;
}
sf_count_t VioTell(void* user) {
  return static_cast<MemoryFile*>(user)->pos;
}

}  // namespace

bool AdaptPcm(const uint8_t* src, size_t size, const PcmFormat& from, const PcmFormat& to,
              std::vector<uint8_t>* out) {
  out->clear();
  PcmFormat target = to;
  // The output is always 16-bit, whatever width the caller's target names.
  target.bitsPerSample = 16;
  if (!Supported(from) || !Supported(target)) return false;
  const size_t inAlign = from.BlockAlign();
  // A trailing partial frame is ignored. Three bytes of 8-bit stereo, for example, make one frame.
  const uint64_t frames = size / inAlign;
  if (frames == 0 || frames > kMaxFrames) return false;

  // A piece at a time, so that a long piece of music never has more than its
  // source and its result in memory: the resampler keeps its place between
  // pieces and gives what it would give for the whole at once.
  constexpr uint64_t kPieceFrames = 16384;
  const int inCh = from.channels;
  const int outCh = target.channels;
  const bool resample = from.sampleRate != target.sampleRate;
  // For example, 22050 Hz to 44100 Hz gives a ratio of 2.
  const double ratio = static_cast<double>(target.sampleRate) / from.sampleRate;
  soxr_t state = nullptr;
  if (resample) {
    // libsoxr's high quality (20 bits, 91 % of the band kept) is several
    // times as fast as a windowed-sinc resampler at its lowest setting. One
    // thread: the conversion's workers already fill the cores.
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    state = soxr_create(from.sampleRate, target.sampleRate, static_cast<unsigned>(outCh), &error,
                        &io, &quality, &runtime);
    if (error != nullptr || state == nullptr) {
      soxr_delete(state);
      return false;
    }
  }
  // This only sizes the reservation: at ratio 2, 1000 frames reserve 2016 output frames.
  const uint64_t expected =
      resample ? static_cast<uint64_t>(std::ceil(frames * ratio)) + 16 : frames;
  out->reserve(expected * outCh * 2);
  // The output room per soxr_process call: at ratio 2 it is 16384 * 2 + 64 = 32832 frames.
  const size_t pieceOut = static_cast<size_t>(std::ceil(kPieceFrames * ratio)) + 64;
  std::vector<float> mixed(kPieceFrames * outCh);
  std::vector<float> resampled(resample ? pieceOut * outCh : 0);
  std::vector<float> frame(inCh);
  const size_t bytes = from.bitsPerSample / 8u;
  auto append = [out](const float* v, size_t count) {
    const size_t at = out->size();
    out->resize(at + count * 2);
    uint8_t* d = out->data() + at;
    for (size_t i = 0; i < count; ++i) {
      const uint16_t s = static_cast<uint16_t>(ToInt16(v[i]));
      d[2 * i] = static_cast<uint8_t>(s & 0xFF);
      d[2 * i + 1] = static_cast<uint8_t>(s >> 8);
    }
  };
  bool ok = true;
  for (uint64_t first = 0; ok && first < frames;) {
    const uint64_t n = std::min(kPieceFrames, frames - first);
    for (uint64_t i = 0; i < n; ++i) {
      const uint8_t* p = src + (first + i) * inAlign;
      for (int c = 0; c < inCh; ++c) frame[c] = SampleAt(p + c * bytes, from.bitsPerSample);
      Remix(frame.data(), inCh, &mixed[i * outCh], outCh);
    }
    first += n;
    if (!resample) {
      append(mixed.data(), n * outCh);
      continue;
    }
    // The piece is fed until the resampler has taken all of it; after the
    // last piece it is drained (no input) until it gives nothing more.
    const float* in = mixed.data();
    // The resampler may take only part of the piece per call, so in and left advance by what it
    // used.
    size_t left = static_cast<size_t>(n);
    const bool last = first == frames;
    for (;;) {
      size_t used = 0, made = 0;
      if (soxr_process(state, left > 0 ? in : nullptr, left, &used, resampled.data(), pieceOut,
                       &made) != nullptr) {
        ok = false;
        break;
      }
      append(resampled.data(), made * outCh);
      in += used * outCh;
      left -= used;
      // For a piece before the last, looping stops once all of it is consumed. After the last
      // piece, looping continues with null input, flushing buffered output until a call produces
      // nothing.
      if (left == 0 && (!last || made == 0)) break;
    }
  }
  soxr_delete(state);
  if (!ok) out->clear();
  // An empty result counts as failure, as does a resampler error, which also clears anything
  // already written.
  return ok && !out->empty();
}

bool DecodeWaveToPcm16(const uint8_t* file, size_t size, std::vector<uint8_t>* out,
                       PcmFormat* format) {
  out->clear();
  MemoryFile mem{file, static_cast<sf_count_t>(size), 0};
  SF_VIRTUAL_IO io{VioLength, VioSeek, VioRead, VioWrite, VioTell};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &mem);
  if (!sf) return false;
  // The declared layout must fall within the same bounds AdaptPcm accepts before a buffer of
  // frames times channels is allocated.
  bool ok = info.channels >= 1 && info.channels <= 8 && info.samplerate >= 1000 &&
            info.samplerate <= 384000 && info.frames > 0 &&
            static_cast<uint64_t>(info.frames) <= kMaxFrames;
  if (ok) {
    std::vector<short> samples(static_cast<size_t>(info.frames) * info.channels);
    const sf_count_t got = sf_readf_short(sf, samples.data(), info.frames);
    ok = got > 0;
    if (ok) {
      // The file may yield fewer frames than it declares, so the buffer is cut to what was
      // actually read.
      samples.resize(static_cast<size_t>(got) * info.channels);
      out->resize(samples.size() * 2);
      std::memcpy(out->data(), samples.data(), out->size());  // little-endian host
      format->formatTag = kWaveFormatPcm;
      format->channels = static_cast<uint16_t>(info.channels);
      format->sampleRate = static_cast<uint32_t>(info.samplerate);
      format->bitsPerSample = 16;
    }
  }
  sf_close(sf);
  if (!ok) out->clear();
  return ok;
}

}  // namespace ferrule
