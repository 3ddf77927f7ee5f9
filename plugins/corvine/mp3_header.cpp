#include "plugins/corvine/mp3_header.h"

namespace {

// kbit/s by bit rate index 1..14; row 0 MPEG-1 layer I, 1 MPEG-1 layer II,
// 2 MPEG-1 layer III, 3 MPEG-2/2.5 layer I, 4 MPEG-2/2.5 layers II and III.
constexpr int kBitRates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};

// Hz by rate index, for MPEG-1; MPEG-2 halves and MPEG-2.5 quarters them.
constexpr int kSampleRates[3] = {44100, 48000, 32000};

}  // namespace

bool ParseMp3FrameHeader(const uint8_t* h, Mp3FrameHeader* out) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return false;
  const int versionBits = (h[1] >> 3) & 3;  // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
  const int layerBits = (h[1] >> 1) & 3;    // 0 reserved, 1 layer III, 2 layer II, 3 layer I
  const int bitRateIndex = h[2] >> 4;
  const int rateIndex = (h[2] >> 2) & 3;
  if (versionBits == 1 || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 ||
      rateIndex == 3) {
    return false;
  }
  Mp3FrameHeader f;
  f.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 3;
  f.layer = 4 - layerBits;
  const int row = f.version == 1 ? f.layer - 1 : (f.layer == 1 ? 3 : 4);
  f.bitRate = kBitRates[row][bitRateIndex] * 1000;
  f.sampleRate = kSampleRates[rateIndex] >> (f.version - 1);
  f.channels = (h[3] >> 6) == 3 ? 1 : 2;
  const int padding = (h[2] >> 1) & 1;
  if (f.layer == 1) {
    f.samplesPerFrame = 384;
    f.frameLength = (12 * f.bitRate / f.sampleRate + padding) * 4;
  } else if (f.layer == 2 || f.version == 1) {
    f.samplesPerFrame = 1152;
    f.frameLength = 144 * f.bitRate / f.sampleRate + padding;
  } else {
    // Lower-rate layer III frames carry one granule: half the samples.
    f.samplesPerFrame = 576;
    f.frameLength = 72 * f.bitRate / f.sampleRate + padding;
  }
  *out = f;
  return true;
}
