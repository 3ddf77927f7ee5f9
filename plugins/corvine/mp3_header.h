// The four-byte MPEG audio frame header.
#pragma once

#include <cstdint>

struct Mp3FrameHeader {
  int version;  // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5
  int layer;    // 1..3
  int bitRate;  // bits per second
  int sampleRate;
  int channels;  // 1 or 2
  int samplesPerFrame;
  int frameLength;  // bytes, header included
};

// False for anything that is not a decodable frame header: no sync, reserved
// version, layer, rate or bit rate, and free format (whose length the header
// does not give).
bool ParseMp3FrameHeader(const uint8_t* h, Mp3FrameHeader* out);
