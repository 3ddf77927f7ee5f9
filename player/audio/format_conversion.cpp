/*
 * Looks up a resampling rule from a two-entry table keyed by device and stream rate, sizes stream
 * reads so one read fills one device buffer, and turns stream PCM into stereo device frames. The
 * sizing and the conversion both call ChooseResample, so they always agree on the rule.
 */
#include "player/audio/format_conversion.h"

namespace {

struct ConversionRule {
  int deviceRate;
  uint32_t streamRate;
  Resample resample;
};

// Every pair not listed goes out one frame per frame; mono is always written
// to both sides.
constexpr ConversionRule kConversionTable[] = {
    {22050, 44100, Resample::kDropEverySecond},
    {44100, 22050, Resample::kDoubleEach},
};

}  // namespace

Resample ChooseResample(int deviceRate, uint32_t streamRate) {
  for (const ConversionRule& r : kConversionTable) {
    if (r.deviceRate == deviceRate && r.streamRate == streamRate) return r.resample;
  }
  return Resample::kNone;
}

size_t StreamBytesPerDeviceBuffer(size_t bufferBytes, int deviceRate, const StreamFormat& format) {
  size_t bytes = bufferBytes;
  // Mono frames are half the size of stereo device frames, so 4096 device bytes at the same rate
  // need 2048 mono bytes.
  if (format.channels == 1) bytes /= 2;
  switch (ChooseResample(deviceRate, format.sampleRate)) {
    case Resample::kDropEverySecond:
      // For a 22050 Hz device and a 44100 Hz stream, every second frame is dropped, so twice the
      // bytes are read.
      return bytes * 2;
    case Resample::kDoubleEach:
      return bytes / 2;
    case Resample::kNone:
      break;
  }
  return bytes;
}

size_t ConvertToDeviceFormat(const int16_t* in, size_t inBytes, const StreamFormat& format,
                             int deviceRate, int16_t* out, size_t outBytes) {
  const size_t channels = format.channels == 1 ? 1 : 2;
  const size_t inFrames = inBytes / (channels * 2);
  const size_t outFrames = outBytes / 4;
  const Resample resample = ChooseResample(deviceRate, format.sampleRate);
  size_t o = 0;
  for (size_t i = 0; i < inFrames && o < outFrames; ++i) {
    if (resample == Resample::kDropEverySecond && (i & 1) != 0) continue;
    const int16_t left = in[i * channels];
    // With one channel this reads the same sample as left, so mono goes to both sides.
    const int16_t right = in[i * channels + channels - 1];
    const int copies = resample == Resample::kDoubleEach ? 2 : 1;
    for (int c = 0; c < copies && o < outFrames; ++c, ++o) {
      out[o * 2] = left;
      out[o * 2 + 1] = right;
    }
  }
  return o * 4;
}
