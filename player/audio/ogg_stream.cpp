/*
 * Wraps one OGG plug-in handle as an AudioStream. The constructor makes the handle and an Open
 * call hands it input. Opened checks the PCM format the handle reports and resets the read state.
 * Read asks processFrame for the room left and keeps any surplus in overflow_. At end of input it
 * either replays, when looping, or marks the decoder finished. end_ is set only once the overflow
 * is empty.
 */
#include "player/audio/ogg_stream.h"

#include <algorithm>
#include <cstring>

#include "common/little_endian.h"

OggStream::OggStream(const OggDecoder& decoder) : decoder_(decoder) {
  // Without the plug-in, handle_ stays null and every Open fails through Opened(-1).
  if (decoder_.loaded()) handle_ = decoder_.create(this);
}

OggStream::~OggStream() {
  if (handle_ != nullptr) decoder_.free(handle_);
}

int OggStream::Opened(int result) {
  overflowPos_ = overflowFill_ = 0;
  end_ = decoderFinished_ = false;
  usable_ = false;
  format_ = StreamFormat{};
  if (result == 0) {
    const uint8_t* f = decoder_.pcmFormat(handle_);
    if (f != nullptr) {
      format_.channels = ReadU16(f + 2);
      format_.sampleRate = ReadU32(f + 4);
      format_.bitsPerSample = ReadU16(f + 14);
      // Only 16-bit mono or stereo with a nonzero rate is usable. Block size and bytes per second
      // are derived from the channels, not read from the block.
      format_.blockAlign = static_cast<uint16_t>(format_.channels * 2);
      format_.bytesPerSecond = format_.sampleRate * format_.blockAlign;
      usable_ = (format_.channels == 1 || format_.channels == 2) && format_.bitsPerSample == 16 &&
                format_.sampleRate > 0;
    }
  }
  if (!usable_) {
    end_ = decoderFinished_ = true;
    return 1;
  }
  return 0;
}

int OggStream::OpenMemory(const uint8_t* data, size_t size) {
  path_.clear();
  // Sizes that do not fit 32 bits cannot be handed to the plug-in and fail like a missing handle.
  if (handle_ == nullptr || size > UINT32_MAX) return Opened(-1);
  return Opened(decoder_.inputMemory(handle_, data, static_cast<uint32_t>(size), 0));
}

int OggStream::OpenFile(const std::string& path) {
  path_ = path;
  if (handle_ == nullptr) return Opened(-1);
  return Opened(decoder_.inputFileOpen(handle_, path.c_str(), 0, 0));
}

uint32_t OggStream::DecodedSizeEstimate() {
  uint32_t size = 0;
  // The size stays 0 when the stream is unusable or the plug-in does not set it.
  if (usable_) decoder_.pcmSize(handle_, &size);
  return size;
}

size_t OggStream::Read(uint8_t* dst, size_t n, bool loop) {
  size_t delivered = 0;
  while (!end_ && delivered < n) {
    // Overflow from the previous call is delivered before any new decoding.
    if (overflowFill_ > overflowPos_) {
      const size_t take = std::min(n - delivered, overflowFill_ - overflowPos_);
      std::memcpy(dst + delivered, overflow_ + overflowPos_, take);
      overflowPos_ += take;
      delivered += take;
      if (delivered == n) return n;
      overflowPos_ = overflowFill_ = 0;
    }
    if (decoderFinished_ || !usable_) {
      end_ = true;
      return delivered;
    }
    // Bytes since the last replay: a looping stream that yields nothing from
    // its start finishes instead of replaying without end.
    size_t sinceReplay = 0;
    while (delivered < n && !decoderFinished_) {
      const size_t room = n - delivered;
      const int r =
          decoder_.processFrame(handle_, dst + delivered, static_cast<int>(room), loop ? 1 : 0);
      // A negative result counts as nothing. One beyond room plus kStreamReadSlack is cut to that,
      // so the surplus (at most got - room) always fits overflow_.
      const size_t got = std::min(static_cast<size_t>(std::max(r, 0)), room + kStreamReadSlack);
      delivered += got;
      sinceReplay += got;
      if (delivered > n) {
        overflowFill_ = delivered - n;
        overflowPos_ = 0;
        std::memcpy(overflow_, dst + n, overflowFill_);
        delivered = n;
      }
      if (decoder_.eof(handle_) != 0) {
        if (loop && sinceReplay > 0 && decoder_.replay(handle_) == 0) {
          sinceReplay = 0;
        } else {
          decoderFinished_ = true;
        }
      } else if (got == 0) {
        decoderFinished_ = true;  // a decoder that makes no progress
      }
    }
  }
  return delivered;
}

void OggStream::Suspend() {
  // suspend and resume are optional exports, so each is checked before it is called.
  if (handle_ != nullptr && decoder_.suspend != nullptr) decoder_.suspend(handle_);
}

void OggStream::Resume() {
  if (handle_ != nullptr && decoder_.resume != nullptr) decoder_.resume(handle_);
}
