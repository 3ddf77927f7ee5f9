// OGG Vorbis reader over the OGG plug-in. The plug-in may write past the room it
// is given; that surplus is kept in an overflow area and delivered first on the
// next read, so the end of a stream is reported only once it has been played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "player/audio/audio_stream.h"
#include "player/audio/plugin_loader.h"

class OggStream final : public AudioStream {
 public:
  explicit OggStream(const OggDecoder& decoder);
  ~OggStream() override;
  OggStream(const OggStream&) = delete;
  OggStream& operator=(const OggStream&) = delete;

  // 0 on success; nonzero when the plug-in is missing or cannot decode the
  // input, and the stream then reads as ended.
  int OpenMemory(const uint8_t* data, size_t size);
  int OpenFile(const std::string& path);

  size_t Read(uint8_t* dst, size_t n, bool loop) override;
  bool AtEnd() const override { return end_; }
  const StreamFormat& Format() const override { return format_; }
  uint32_t DecodedSizeEstimate() override;
  void Suspend() override;
  void Resume() override;

 private:
  int Opened(int result);

  const OggDecoder& decoder_;
  void* handle_ = nullptr;
  bool end_ = false;
  bool decoderFinished_ = false;
  bool usable_ = false;
  StreamFormat format_;
  uint8_t overflow_[kStreamReadSlack];
  size_t overflowPos_ = 0;
  size_t overflowFill_ = 0;
  std::string path_;
};
