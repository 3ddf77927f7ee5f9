// Conversion of a stream's 16-bit PCM into the device format (stereo, 16-bit,
// 22050 or 44100 Hz). Only the 2:1 and 1:2 rate pairs are resampled; other
// rates go out one frame per frame and so play at the wrong speed (the
// converter writes only these two).
#pragma once

#include <cstddef>
#include <cstdint>

#include "player/audio/audio_stream.h"

enum class Resample { kNone, kDropEverySecond, kDoubleEach };

Resample ChooseResample(int deviceRate, uint32_t streamRate);

// Stream bytes that become one device buffer of bufferBytes.
size_t StreamBytesPerDeviceBuffer(size_t bufferBytes, int deviceRate, const StreamFormat& format);

// Converts inBytes of stream PCM; writes at most outBytes. Returns the bytes
// written. A partial frame at the end of the input is dropped.
size_t ConvertToDeviceFormat(const int16_t* in, size_t inBytes, const StreamFormat& format,
                             int deviceRate, int16_t* out, size_t outBytes);
