// Writes 16-bit stereo PCM to a WAV file as it comes. The data goes to a
// temporary file beside the target, which replaces the target only when the
// recording is finished, so an interrupted run never leaves a broken file
// under the requested name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { Finish(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool Start(const std::string& path, int rate);
  bool recording() const { return file_ != nullptr; }
  // The rate written into the header when the recording is finished.
  void SetRate(int rate) { rate_ = rate; }
  void Append(const void* data, size_t bytes);
  void AppendSilence(size_t bytes);
  // Completes the header and renames the file into place. False when any
  // write failed; the target is then left as it was.
  bool Finish();

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string temporary_;
  int rate_ = 22050;
  uint64_t dataBytes_ = 0;
  bool failed_ = false;
};
