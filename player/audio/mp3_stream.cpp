/*
 * Decodes MP3 data held in memory, either a caller's block or a mapped file, one frame per decoder
 * call. Open finds the audio between an ID3v2 tag at the start and an ID3v1 tag at the end, makes
 * a decoder instance and takes the format from it. Read walks current_ through that span. Output
 * past the caller's request waits in leftover_ for the next Read. Suspend unmaps a file, and
 * Resume maps it again, ending the stream if the size changed.
 */
#include "player/audio/mp3_stream.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kId3v1Bytes = 128;
constexpr size_t kId3v2HeaderBytes = 10;

// The ID3v2 tag size: four 7-bit digits, most significant first.
size_t Id3v2Size(const uint8_t* p) {
  return (static_cast<size_t>(p[6] & 0x7F) << 21) | (static_cast<size_t>(p[7] & 0x7F) << 14) |
         (static_cast<size_t>(p[8] & 0x7F) << 7) | static_cast<size_t>(p[9] & 0x7F);
}

}  // namespace

int Mp3Stream::Open(size_t size) {
  end_ = false;
  start_ = 0;
  size_ = size;
  end_offset_ = size;
  // An ID3v1 tag is the last 128 bytes when they begin with "TAG"; they are cut off the end.
  if (size >= kId3v1Bytes && std::memcmp(base_ + size - kId3v1Bytes, "TAG", 3) == 0) {
    end_offset_ = size - kId3v1Bytes;
  }
  if (size >= kId3v2HeaderBytes && std::memcmp(base_, "ID3", 3) == 0) {
    // Example: size digits 0, 0, 2, 1 give 2*128 + 1 = 257, so audio starts at 267.
    start_ = kId3v2HeaderBytes + Id3v2Size(base_);
  }
  current_ = start_;
  leftoverPos_ = leftoverFill_ = 0;
  audioSinceStart_ = false;
  // A tag that claims more than the data holds leaves no first header to read.
  if (!decoder_.loaded() || start_ > end_offset_ || end_offset_ - start_ < 4) {
    end_ = true;
    return 1;
  }
  instance_ = decoder_.create(base_ + start_);
  if (instance_ == nullptr) {
    end_ = true;
    return 1;
  }
  const uint32_t channels = Mp3InstanceWord(instance_, kMp3ChannelsOffset);
  const uint32_t rate = Mp3InstanceWord(instance_, kMp3SampleRateOffset);
  format_ = StreamFormat{};
  format_.channels = static_cast<uint16_t>(channels);
  format_.sampleRate = rate;
  // Output is 16-bit samples. Example: 44100 Hz stereo gives 176400 bytes per second and 4-byte
  // blocks.
  format_.bytesPerSecond = rate * channels * 2;
  format_.blockAlign = static_cast<uint16_t>(channels * 2);
  return 0;
}

int Mp3Stream::OpenMemory(const uint8_t* data, size_t size) {
  Close();
  fromFile_ = false;
  path_.clear();
  base_ = data;
  // A null block reads as empty, so Open ends the stream at once and returns 1.
  if (data == nullptr) size = 0;
  return Open(size);
}

int Mp3Stream::OpenFile(const std::string& path) {
  Close();
  fromFile_ = true;
  path_ = path;
  if (!MapFile()) {
    end_ = true;
    return 2;
  }
  return Open(size_);
}

bool Mp3Stream::MapFile() {
  if (!file_.Open(path_)) {
    base_ = nullptr;
    return false;
  }
  base_ = file_.data();
  size_ = file_.size();
  return true;
}

void Mp3Stream::UnmapFile() {
  file_.Close();
  base_ = nullptr;
}

void Mp3Stream::Close() {
  if (instance_ != nullptr) decoder_.destroy(instance_);
  instance_ = nullptr;
  if (fromFile_) UnmapFile();
  base_ = nullptr;
  end_ = false;
  suspended_ = false;
}

uint32_t Mp3Stream::DecodedSizeEstimate() {
  if (instance_ == nullptr) return 0;
  const uint64_t bitRate = Mp3InstanceWord(instance_, kMp3BitRateOffset);
  if (bitRate == 0) return 0;
  // Seconds are the end offset in bits divided by the bit rate, plus one. Example: 1000000 bytes
  // at 128000 gives 62, so 63 seconds of PCM.
  const uint64_t seconds = static_cast<uint64_t>(end_offset_) * 8 / bitRate;
  return static_cast<uint32_t>(
      std::min<uint64_t>(format_.bytesPerSecond * (seconds + 1), UINT32_MAX));
}

size_t Mp3Stream::Read(uint8_t* dst, size_t n, bool loop) {
  // A suspended file may be unmapped, so silence is returned instead of decoding.
  if (suspended_) {
    std::memset(dst, 0, n);
    return n;
  }
  size_t delivered = 0;
  // Surplus from the previous frame goes out first; the request may be met by it alone.
  if (leftoverFill_ > leftoverPos_) {
    delivered = std::min(n, leftoverFill_ - leftoverPos_);
    std::memcpy(dst, leftover_ + leftoverPos_, delivered);
    leftoverPos_ += delivered;
    if (delivered == n) return n;
    leftoverPos_ = leftoverFill_ = 0;
  }
  // Without an instance or a view the decoder is never called.
  if (end_ || instance_ == nullptr || base_ == nullptr) {
    end_ = true;
    return delivered;
  }
  while (delivered < n) {
    // Fewer than 4 bytes left, or a header that predecode rejects, ends this pass over the data.
    bool atEnd = current_ > end_offset_ || end_offset_ - current_ < 4 ||
                 decoder_.predecode(instance_, base_ + current_) != 0;
    if (!atEnd) {
      // The instance's frame length is clamped to the bytes left. The frame must fit frame_ and is
      // copied there before decoding.
      const size_t length = std::min<size_t>(Mp3InstanceWord(instance_, kMp3FrameLengthOffset),
                                             end_offset_ - current_);
      if (length < 4 || length > sizeof frame_) {
        atEnd = true;
      } else {
        std::memcpy(frame_, base_ + current_, length);
        const int frames = decoder_.decode(instance_, output_, frame_, static_cast<int>(length));
        current_ += length;
        const size_t bytes =
            std::min(static_cast<size_t>(std::max(frames, 0)) * format_.blockAlign, sizeof output_);
        if (bytes == 0) {
          atEnd = true;
        } else {
          audioSinceStart_ = true;
          std::memcpy(dst + delivered, output_, bytes);
          delivered += bytes;
          // What goes past n is kept in leftover_, and the call returns exactly n.
          if (delivered > n) {
            leftoverFill_ = delivered - n;
            leftoverPos_ = 0;
            std::memcpy(leftover_, dst + n, leftoverFill_);
            return n;
          }
        }
      }
    }
    if (atEnd) {
      // A stream that is not looping ends with what it has. A looping one rewinds to start_, past
      // the ID3v2 tag.
      if (!loop || !audioSinceStart_) {
        end_ = true;
        return delivered;
      }
      current_ = start_;
      audioSinceStart_ = false;
    }
  }
  return delivered;
}

void Mp3Stream::Suspend() {
  if (suspended_) return;
  suspended_ = true;
  // A memory block stays as it is; only a file's view is released.
  if (fromFile_) UnmapFile();
}

void Mp3Stream::Resume() {
  if (!suspended_) return;
  suspended_ = false;
  if (!fromFile_) return;
  const size_t before = size_;
  // Offsets into a file that vanished or changed size mean nothing: the stream
  // ends instead of reading through a missing view.
  if (!MapFile() || size_ != before) {
    UnmapFile();
    // MapFile may have stored the new size; the old one is put back.
    size_ = before;
    end_ = true;
  }
}
