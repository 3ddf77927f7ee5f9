#include "tools/samplegame/game_audio_encoder.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr int kN = 4096;
constexpr double kPi = 3.14159265358979323846;
// Quantiser step of each band of 256 spectrum values; the reader multiplies
// the decoded value by it.
constexpr double kBandScale[8] = {2048, 2048, 2048, 4096, 4096, 4096, 8192, 16384};

// In-place radix-2 transform, e^(-2 pi i k n / N).
void Fft(std::vector<std::complex<double>>* a) {
  const size_t n = a->size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap((*a)[i], (*a)[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w(std::cos(-2 * kPi / len), std::sin(-2 * kPi / len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk(1, 0);
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = (*a)[i + k], v = (*a)[i + k + len / 2] * wk;
        (*a)[i + k] = u + v;
        (*a)[i + k + len / 2] = u - v;
        wk *= w;
      }
    }
  }
}

int Quantise(double v, double step) {
  return static_cast<int>(std::clamp(std::lround(v / step), -32767L, 32767L));
}

}  // namespace

uint16_t GameAudioCode(int v) {
  if (v > 0) return static_cast<uint16_t>(2 * v - 1);
  return static_cast<uint16_t>(-2 * v);
}

// The reader computes x[n] = Re(sum_k X[k] e^(-2 pi i k n / N)) / 1024 over
// k < 2048, that is sum_k (Xr cos + Xi sin) / 1024. The samples' own transform
// Y[k] = sum_n y[n] e^(-2 pi i k n / N) gives back
//   y[n] = (Y[0] + 2 sum_{0<k<N/2} (Yr cos - Yi sin) + Y[N/2] (-1)^n) / N,
// so X[0] = Y[0] / 4 and X[k] = conj(Y[k]) / 2: 1024 / N and 2048 / N. The
// Nyquist term has no place and is dropped.
std::vector<uint8_t> EncodeGameAudio(const int16_t* samples, size_t count) {
  std::vector<uint8_t> out;
  std::vector<std::complex<double>> a(kN);
  for (size_t start = 0; start < count; start += kCodedBlockAdvance) {
    for (int n = 0; n < kN; ++n) {
      const size_t i = start + n;
      a[n] = i < count ? samples[i] : 0;
    }
    Fft(&a);
    uint16_t codes[kN];
    for (int k = 0; k < kN / 2; ++k) {
      const double factor = k == 0 ? 0.25 : 0.5;
      const double step = kBandScale[k >> 8];
      codes[2 * k] = GameAudioCode(Quantise(a[k].real() * factor, step));
      codes[2 * k + 1] = GameAudioCode(k == 0 ? 0 : Quantise(-a[k].imag() * factor, step));
    }
    // High bytes first, then the low bytes in nibble pairs: for codes 2j and
    // 2j + 1 one byte takes both high nibbles, another both low nibbles.
    uint8_t block[kCodedBlockBytes];
    for (int m = 0; m < kN; ++m) block[m] = static_cast<uint8_t>(codes[m] >> 8);
    for (int j = 0; j < kN / 2; ++j) {
      const uint8_t lo0 = codes[2 * j] & 0xFF, lo1 = codes[2 * j + 1] & 0xFF;
      block[4096 + j] = static_cast<uint8_t>((lo0 & 0xF0) | (lo1 >> 4));
      block[6144 + j] = static_cast<uint8_t>(((lo0 & 0x0F) << 4) | (lo1 & 0x0F));
    }
    out.insert(out.end(), block, block + kCodedBlockBytes);
  }
  return out;
}
