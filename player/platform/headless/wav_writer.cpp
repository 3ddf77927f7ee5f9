/*
 * Streams 16-bit stereo PCM into a temporary ".part" file behind a 44-byte RIFF header whose sizes
 * start at zero. Start opens the file, Append and AppendSilence add data capped at 32-bit sizes,
 * and Finish rewrites the header with the real byte count, syncs, closes and renames the file into
 * place. A failed write at any step is remembered in failed_, and Finish then deletes the
 * temporary file instead.
 */
#include "player/platform/headless/wav_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// Block align 4 and byte rate rate * 4 follow from two 16-bit channels; at 22050 Hz the byte rate
// is 88200.
void MakeHeader(uint8_t* h, int rate, uint32_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, 2);
  Put32(h + 24, static_cast<uint32_t>(rate));
  Put32(h + 28, static_cast<uint32_t>(rate) * 4);
  Put16(h + 32, 4);
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, dataBytes);
}

// A WAV file's sizes are 32-bit: recording stops short of that.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36 - 4;

}  // namespace

bool WavWriter::Start(const std::string& path, int rate) {
  // Finishing first means a second Start places the earlier recording before the fields are
  // reused.
  Finish();
  path_ = path;
  temporary_ = path + ".part";
  rate_ = rate;
  dataBytes_ = 0;
  failed_ = false;
  file_ = std::fopen(temporary_.c_str(), "wb");
  if (file_ == nullptr) return false;
  uint8_t header[44];
  MakeHeader(header, rate_, 0);
  failed_ = std::fwrite(header, 1, sizeof header, file_) != sizeof header;
  return !failed_;
}

void WavWriter::Append(const void* data, size_t bytes) {
  if (file_ == nullptr) return;
  // Clamps to what is left under kMaxDataBytes, so once the cap is reached further data is dropped
  // without error and dataBytes_ never passes it.
  bytes = static_cast<size_t>(std::min<uint64_t>(bytes, kMaxDataBytes - dataBytes_));
  if (bytes > 0 && std::fwrite(data, 1, bytes, file_) != bytes) failed_ = true;
  dataBytes_ += bytes;
}

void WavWriter::AppendSilence(size_t bytes) {
  static const uint8_t zeros[4096] = {};
  while (bytes > 0) {
    const size_t n = std::min(bytes, sizeof zeros);
    Append(zeros, n);
    bytes -= n;
  }
}

bool WavWriter::Finish() {
  if (file_ == nullptr) return false;
  uint8_t header[44];
  MakeHeader(header, rate_, static_cast<uint32_t>(dataBytes_));
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, file_) != 44) {
    failed_ = true;
  }
  if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0) failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  if (failed_ || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    std::remove(temporary_.c_str());
    return false;
  }
  return true;
}
