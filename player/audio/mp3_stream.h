// MP3 reader over the MP3 plug-in: input from a caller's memory block or from a
// memory-mapped file, ID3v2 and ID3v1 tags skipped, frames decoded one at a
// time with the surplus of the last one kept for the next read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/file_io.h"
#include "player/audio/audio_stream.h"
#include "player/audio/plugin_loader.h"

class Mp3Stream final : public AudioStream {
 public:
  explicit Mp3Stream(const Mp3Decoder& decoder) : decoder_(decoder) {}
  ~Mp3Stream() override { Close(); }
  Mp3Stream(const Mp3Stream&) = delete;
  Mp3Stream& operator=(const Mp3Stream&) = delete;

  // The block must outlive the stream. 0 on success, 1 when no decoder
  // instance could be made (the stream then reads as ended).
  int OpenMemory(const uint8_t* data, size_t size);
  // Maps the file (a host path, already resolved) read-only. 0 on success, 1 when no instance
  // could be made, 2 when the file cannot be opened or mapped.
  int OpenFile(const std::string& path);
  void Close();

  size_t Read(uint8_t* dst, size_t n, bool loop) override;
  bool AtEnd() const override { return end_; }
  const StreamFormat& Format() const override { return format_; }
  uint32_t DecodedSizeEstimate() override;
  void Suspend() override;
  void Resume() override;

  size_t startOffset() const { return start_; }
  size_t endOffset() const { return end_offset_; }

 private:
  int Open(size_t size);
  bool MapFile();
  void UnmapFile();

  const Mp3Decoder& decoder_;
  bool end_ = false;
  void* instance_ = nullptr;
  bool fromFile_ = false;
  const uint8_t* base_ = nullptr;
  size_t size_ = 0;  // bytes at base_
  size_t end_offset_ = 0;
  size_t current_ = 0;
  size_t start_ = 0;
  MappedFile file_;
  StreamFormat format_;
  uint8_t leftover_[kMp3DecodeOutputBytes];
  size_t leftoverPos_ = 0;
  size_t leftoverFill_ = 0;
  // Whether any audio came since the (re)start: a looping stream whose start
  // yields nothing ends instead of restarting without end.
  bool audioSinceStart_ = false;
  bool suspended_ = false;
  std::string path_;
  uint8_t frame_[kMp3MaxFrameBytes];
  int16_t output_[kMp3DecodeOutputBytes / sizeof(int16_t)];
};
