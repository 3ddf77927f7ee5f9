#include "converter/pipeline/scalers.h"

#include <algorithm>

namespace ferrule {

namespace {

// For each output position, the source pixels of its span and their weights.
struct Taps {
  std::vector<uint32_t> begin;  // outSize + 1 offsets into index/weight
  std::vector<uint32_t> index;
  std::vector<uint32_t> weight;
};

// The span of output j starts at j x f in 1/1024 units, f = in x 1024 / out.
// It visits (f >> 10) pixels, one more when f has a fraction; the first gets
// what is left of its pixel (at most f), each later one at most a whole pixel
// of what remains of f. With a starting fraction the last partial pixel may
// fall outside the visited ones; it is then not counted, and neither are
// pixels beyond the source.
Taps MakeTaps(uint32_t in, uint32_t out) {
  Taps t;
  const uint64_t f = uint64_t{in} * 1024 / out;
  const uint64_t n = (f >> 10) + ((f & 1023) ? 1 : 0);
  t.begin.reserve(out + 1);
  for (uint32_t j = 0; j < out; ++j) {
    t.begin.push_back(static_cast<uint32_t>(t.index.size()));
    const uint64_t start = j * f;
    const uint64_t first = start >> 10;
    const uint64_t frac = start & 1023;
    uint64_t assigned = 0;
    for (uint64_t q = 0; q < n; ++q) {
      const uint64_t w = q == 0 ? std::min<uint64_t>(1024 - frac, f)
                                : std::min<uint64_t>(1024, f - std::min(f, assigned));
      assigned += w;
      const uint64_t px = first + q;
      if (px >= in || w == 0) continue;
      t.index.push_back(static_cast<uint32_t>(px));
      t.weight.push_back(static_cast<uint32_t>(w));
    }
  }
  t.begin.push_back(static_cast<uint32_t>(t.index.size()));
  return t;
}

// The same taps with a fixed count per output, padded with zero weights on
// the last source pixel, so that the row pass runs a loop of known length.
struct FixedTaps {
  uint32_t perOutput = 0;
  std::vector<uint32_t> index;   // outSize x perOutput
  std::vector<uint32_t> weight;  // the same layout
};

FixedTaps MakeFixedTaps(const Taps& taps, uint32_t in) {
  FixedTaps f;
  const size_t outs = taps.begin.size() - 1;
  for (size_t j = 0; j < outs; ++j) {
    f.perOutput = std::max(f.perOutput, taps.begin[j + 1] - taps.begin[j]);
  }
  f.index.assign(outs * f.perOutput, in - 1);
  f.weight.assign(outs * f.perOutput, 0);
  for (size_t j = 0; j < outs; ++j) {
    for (uint32_t k = taps.begin[j], q = 0; k < taps.begin[j + 1]; ++k, ++q) {
      f.index[j * f.perOutput + q] = taps.index[k];
      f.weight[j * f.perOutput + q] = taps.weight[k];
    }
  }
  return f;
}

enum class Mode {
  kKeyed,     // 3 -> 3: key pixels skipped; nothing left gives key colour
  kCoverage,  // 3 -> 4: every pixel weighs; non-key adds colour and alpha 255
  kPlain,     // n -> n: weighted average; nothing gives zero
};

bool IsKey(const uint8_t* p) {
  return (p[0] == 255) & (p[1] == 0) & (p[2] == 255);
}

// floor(acc * 1024 / total) without a division per channel. The total is at
// most 2^24 (a span of 16384 pixels) and the quotient at most 255, so a
// quotient that is not whole lies at least 2^-24 below the next integer,
// while the product with the rounded reciprocal is off by less than 2^-44;
// the bias of 2^-30 lifts whole quotients that came out a hair low and moves
// no other across an integer.
struct Divider {
  uint32_t total = 0;
  double scale = 0;
  void Set(uint32_t t) {
    if (t != total) {
      total = t;
      scale = 1024.0 / t;
    }
  }
  uint8_t Apply(uint32_t acc) const {
    const uint32_t q = static_cast<uint32_t>(acc * scale + 1.0 / (1 << 30));
    return static_cast<uint8_t>(q > 255 ? 255 : q);
  }
};

// The row pass: each output pixel from kTaps source pixels of its row (or
// from the tap count at run time when kTaps is 0).
template <Mode kMode, uint32_t kInCh, uint32_t kOutCh, uint32_t kTaps>
void RowPass(const uint8_t* src, uint8_t* dst, uint32_t rows, uint32_t inWidth,
             const FixedTaps& taps, uint32_t outWidth) {
  const uint32_t n = kTaps ? kTaps : taps.perOutput;
  Divider divide;
  for (uint32_t y = 0; y < rows; ++y) {
    const uint8_t* s = src + size_t{y} * inWidth * kInCh;
    uint8_t* d = dst + size_t{y} * outWidth * kOutCh;
    const uint32_t* index = taps.index.data();
    const uint32_t* weight = taps.weight.data();
    for (uint32_t j = 0; j < outWidth; ++j, d += kOutCh, index += n, weight += n) {
      uint32_t acc[4] = {0, 0, 0, 0};
      uint32_t total = 0;
      for (uint32_t q = 0; q < n; ++q) {
        const uint8_t* p = s + index[q] * kInCh;
        const uint32_t w = weight[q];
        const uint32_t keep = kMode == Mode::kPlain ? w : w & (0u - !IsKey(p));
        total += kMode == Mode::kCoverage ? w : keep;
        if constexpr (kMode == Mode::kCoverage) acc[3] += keep * 255 / 1024;
        for (uint32_t c = 0; c < kInCh; ++c) acc[c] += keep * p[c] / 1024;
      }
      if (total == 0) {
        for (uint32_t c = 0; c < kOutCh; ++c) d[c] = 0;
        if constexpr (kMode == Mode::kKeyed) d[0] = d[2] = 255;
        continue;
      }
      divide.Set(total);
      for (uint32_t c = 0; c < kOutCh; ++c) d[c] = divide.Apply(acc[c]);
    }
  }
}

template <Mode kMode, uint32_t kInCh, uint32_t kOutCh>
void RowPassAnyTaps(const uint8_t* src, uint8_t* dst, uint32_t rows, uint32_t inWidth,
                    uint32_t outWidth) {
  const FixedTaps taps = MakeFixedTaps(MakeTaps(inWidth, outWidth), inWidth);
  switch (taps.perOutput) {
    case 2:
      RowPass<kMode, kInCh, kOutCh, 2>(src, dst, rows, inWidth, taps, outWidth);
      break;
    case 3:
      RowPass<kMode, kInCh, kOutCh, 3>(src, dst, rows, inWidth, taps, outWidth);
      break;
    default:
      RowPass<kMode, kInCh, kOutCh, 0>(src, dst, rows, inWidth, taps, outWidth);
      break;
  }
}

// The column pass in row order: each output row gathers whole source rows,
// so memory is walked front to back instead of down the columns.
template <Mode kMode, uint32_t kCh>
void ColumnPass(const uint8_t* src, uint8_t* dst, uint32_t width, const Taps& taps,
                uint32_t outRows) {
  const size_t rowBytes = size_t{width} * kCh;
  std::vector<uint32_t> acc(rowBytes);
  std::vector<uint32_t> total(width);
  for (uint32_t j = 0; j < outRows; ++j) {
    std::fill(acc.begin(), acc.end(), 0);
    std::fill(total.begin(), total.end(), 0);
    for (uint32_t k = taps.begin[j]; k < taps.begin[j + 1]; ++k) {
      const uint8_t* row = src + taps.index[k] * rowBytes;
      const uint32_t w = taps.weight[k];
      for (uint32_t x = 0; x < width; ++x) {
        const uint8_t* p = row + x * kCh;
        const uint32_t keep = kMode == Mode::kKeyed ? w & (0u - !IsKey(p)) : w;
        total[x] += keep;
        for (uint32_t c = 0; c < kCh; ++c) acc[x * kCh + c] += keep * p[c] / 1024;
      }
    }
    uint8_t* d = dst + j * rowBytes;
    Divider divide;
    for (uint32_t x = 0; x < width; ++x, d += kCh) {
      if (total[x] == 0) {
        for (uint32_t c = 0; c < kCh; ++c) d[c] = 0;
        if constexpr (kMode == Mode::kKeyed) d[0] = d[2] = 255;
        continue;
      }
      divide.Set(total[x]);
      for (uint32_t c = 0; c < kCh; ++c) d[c] = divide.Apply(acc[x * kCh + c]);
    }
  }
}

template <Mode kRowMode, uint32_t kInCh, uint32_t kMidCh, Mode kColMode>
RawPicture Scale(const RawPicture& in, uint32_t percent) {
  RawPicture out;
  if (in.width == 0 || in.height == 0 || in.channels != kInCh) return out;
  const uint32_t w2 = ScaledSide(in.width, percent);
  const uint32_t h2 = ScaledSide(in.height, percent);
  // Rows: W x H -> W' x H.
  static thread_local std::vector<uint8_t> mid;
  mid.resize(size_t{w2} * in.height * kMidCh);
  RowPassAnyTaps<kRowMode, kInCh, kMidCh>(in.pixels.data(), mid.data(), in.height, in.width, w2);
  // Columns: W' x H -> W' x H'.
  out.width = w2;
  out.height = h2;
  out.channels = kMidCh;
  out.pixels.resize(size_t{w2} * h2 * kMidCh);
  ColumnPass<kColMode, kMidCh>(mid.data(), out.pixels.data(), w2, MakeTaps(in.height, h2), h2);
  out.virtualWidth = in.width;
  out.virtualHeight = in.height;
  return out;
}

}  // namespace

uint8_t ScaledChannel(uint32_t acc, uint32_t total) {
  Divider d;
  d.Set(total);
  return d.Apply(acc);
}

uint32_t ScaledSide(uint32_t side, uint32_t percent) {
  return std::max<uint32_t>(1, static_cast<uint32_t>(uint64_t{side} * percent / 100));
}

RawPicture ScaleKeyedAverage(const RawPicture& in, uint32_t percent) {
  return Scale<Mode::kKeyed, 3, 3, Mode::kKeyed>(in, percent);
}

RawPicture ScaleKeyCoverage(const RawPicture& in, uint32_t percent) {
  return Scale<Mode::kCoverage, 3, 4, Mode::kPlain>(in, percent);
}

RawPicture ScaleWithAlpha(RawPicture src, uint32_t percent) {
  if (src.channels != 4) return {};
  for (size_t i = 0; i + 3 < src.pixels.size(); i += 4) {
    uint8_t* p = &src.pixels[i];
    if (IsKey(p) && p[3] != 255) p[0] = p[1] = p[2] = 0;
  }
  return Scale<Mode::kPlain, 4, 4, Mode::kPlain>(src, percent);
}

RawPicture TrimSprite(const RawPicture& in, uint32_t percent) {
  RawPicture out = in;
  if (in.channels != 4 || in.width == 0 || percent == 0) return out;
  const uint32_t w = in.width;
  uint32_t trim = 4096;
  for (uint32_t y = 0; y < in.height; ++y) {
    uint32_t k = 0;
    while (k < w / 2 && in.At(k, y)[3] == 0 && in.At(w - 1 - k, y)[3] == 0) ++k;
    trim = std::min(trim, k);
  }
  trim = std::min(trim, w / 2);
  // An entirely transparent sprite would trim to nothing; it keeps at least
  // one block of 16 columns (or all of them when narrower).
  while (trim > 0 && ((w - 2 * trim) % 16 != 0 || w - 2 * trim == 0)) --trim;
  const uint32_t n = w - 2 * trim;
  out.width = n;
  out.trim = trim;
  out.pixels.resize(size_t{n} * in.height * 4);
  for (uint32_t y = 0; y < in.height; ++y) {
    std::copy_n(in.At(trim, y), size_t{n} * 4, &out.pixels[size_t{y} * n * 4]);
  }
  out.virtualWidth = n * 100 / percent;
  out.virtualHeight = in.height * 100 / percent;
  return out;
}

}  // namespace ferrule
