#include "converter/pipeline/game_audio.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ferrule {

namespace {

constexpr int kN = 4096;
constexpr int kLog2N = 12;

// Twiddles of the transform: cos and sin of 2*pi*d/4096, times 4096,
// truncated toward zero (12 fractional bits).
struct Twiddles {
  std::array<int32_t, kN> cosine;
  std::array<int32_t, kN> sine;
  std::array<uint16_t, kN> reversed;
  Twiddles() {
    const double step = 2.0 * 3.14159265358979323846 / kN;
    for (int d = 0; d < kN; ++d) {
      cosine[d] = static_cast<int32_t>(std::cos(step * d) * 4096.0);
      sine[d] = static_cast<int32_t>(std::sin(step * d) * 4096.0);
      int r = 0;
      for (int b = 0; b < kLog2N; ++b) r |= ((d >> b) & 1) << (kLog2N - 1 - b);
      reversed[d] = static_cast<uint16_t>(r);
    }
  }
};

const Twiddles& Table() {
  static const Twiddles table;
  return table;
}

// Band scales by k >> 8 for the 2048 coded frequencies.
constexpr int32_t kBandScale[8] = {2048, 2048, 2048, 4096, 4096, 4096, 8192, 16384};

}  // namespace

size_t GameAudioCodedBytes(size_t sampleCount) {
  if (sampleCount == 0) return 0;
  return ((sampleCount - 1) / kGameAudioBlockAdvance + 1) * kGameAudioBlockBytes;
}

int16_t GameAudioCodeValue(uint16_t code) {
  if (code == 0) return 0;
  if (code & 1) return static_cast<int16_t>(static_cast<uint16_t>((code + 1u) / 2));
  return static_cast<int16_t>(-static_cast<int32_t>(code / 2));
}

void GameAudioBlockSamples(const uint8_t* b, int32_t* out) {
  const Twiddles& tw = Table();
  // Real and imaginary parts in 64 bits: full-scale codes times the largest
  // band scale summed over 2048 frequencies do not fit 32 bits.
  static thread_local std::array<int64_t, kN> re;
  static thread_local std::array<int64_t, kN> im;
  for (int k = 0; k < 2048; ++k) {
    // Codes 2k and 2k + 1: high bytes in the first 4096, low nibbles in the
    // two quarters after them.
    const uint8_t a = b[4096 + k];
    const uint8_t c = b[6144 + k];
    const uint16_t realCode = static_cast<uint16_t>((b[2 * k] << 8) | (a & 0xF0) | (c >> 4));
    const uint16_t imagCode =
        static_cast<uint16_t>((b[2 * k + 1] << 8) | ((a & 0x0F) << 4) | (c & 0x0F));
    const int32_t scale = kBandScale[k >> 8];
    re[k] = int64_t{GameAudioCodeValue(realCode)} * scale;
    im[k] = int64_t{GameAudioCodeValue(imagCode)} * scale;
  }

  // Radix-2 decimation in frequency; each butterfly's difference is turned by
  // e^(-2*pi*i*m/4096), every product shifted right by the 12 fraction bits.
  auto turn = [&tw](int64_t dr, int64_t di, int m, int64_t* r, int64_t* i) {
    const int64_t c = tw.cosine[m];
    const int64_t s = tw.sine[m];
    *r = ((dr * c) >> 12) + ((di * s) >> 12);
    *i = ((di * c) >> 12) - ((dr * s) >> 12);
  };
  // The first stage: the upper half of the spectrum is zero, so each sum is
  // the lower value as it stands and each difference is that value turned.
  for (int p = 0; p < kN / 2; ++p) turn(re[p], im[p], p, &re[p + kN / 2], &im[p + kN / 2]);
  for (int half = kN / 4, step = 2; half >= 4; half >>= 1, step <<= 1) {
    for (int g = 0; g < kN; g += 2 * half) {
      for (int j = 0; j < half; ++j) {
        const int p = g + j;
        const int q = p + half;
        const int64_t dr = re[p] - re[q];
        const int64_t di = im[p] - im[q];
        re[p] += re[q];
        im[p] += im[q];
        turn(dr, di, j * step, &re[q], &im[q]);
      }
    }
  }
  // The last two stages together. They turn only by m = 0 (cosine 4096,
  // sine 0) and m = 1024 (0 and 4096), where the shifted products are the
  // differences themselves; and only real parts reach the samples, so the
  // imaginary parts these stages would make are never needed.
  for (int g = 0; g < kN; g += 4) {
    const int64_t sum02 = re[g] + re[g + 2], diff02 = re[g] - re[g + 2];
    const int64_t sum13 = re[g + 1] + re[g + 3], turned13 = im[g + 1] - im[g + 3];
    re[g] = sum02 + sum13;
    re[g + 1] = sum02 - sum13;
    re[g + 2] = diff02 + turned13;
    re[g + 3] = diff02 - turned13;
  }
  for (int n = 0; n < kN; ++n) {
    const int64_t v = re[tw.reversed[n]];
    // Bounded to 2^24 so that the cross-fade cannot overflow; anything past
    // 16 bits is clamped after it anyway.
    out[n] = static_cast<int32_t>(std::clamp<int64_t>((v * 16) / 16384, -(1 << 24), 1 << 24));
  }
}

bool DecodeGameAudio(const uint8_t* coded, size_t codedSize, size_t sampleBytes,
                     std::vector<int16_t>* out) {
  out->clear();
  const size_t count = sampleBytes / 2;
  // Every sample must be covered by a block that is present; a last block
  // that would only re-fade samples already written may be missing.
  const size_t blocksPresent = codedSize / kGameAudioBlockBytes;
  if (count > 0 &&
      (blocksPresent == 0 ||
       (blocksPresent - 1) * kGameAudioBlockAdvance + kGameAudioBlockSamples < count)) {
    return false;
  }
  out->assign(count, 0);
  std::array<int32_t, kN> x;
  for (size_t block = 0, base = 0; base < count && block < blocksPresent;
       ++block, base += kGameAudioBlockAdvance) {
    GameAudioBlockSamples(coded + block * kGameAudioBlockBytes, x.data());
    for (size_t i = 0; i < kGameAudioBlockSamples && base + i < count; ++i) {
      int32_t v = x[i];
      if (block > 0 && i < 32) {
        const int32_t weight = 32 - static_cast<int32_t>(i);
        v = (weight * (*out)[base + i] + static_cast<int32_t>(i) * x[i]) / 32;
      }
      (*out)[base + i] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
    }
  }
  return true;
}

}  // namespace ferrule
