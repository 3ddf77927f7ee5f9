// One movie on the panel: its reader, its sound on slot 0 and the frame that
// belongs to the sound's position (or, without sound, to the time since the
// start). A step shows that frame and skips the ones between, so a frame is
// never shown late and the sound is never adjusted to the picture.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "player/audio/movie_reader.h"
#include "player/core/presenter.h"

class SoundManager;

struct MovieRequest {
  std::string dataFolder;  // host folder ending in '/'
  std::string name;        // only the part after the last '\' or '/' is used
  int volume = 100;        // percent for slot 0
  bool smooth = true;      // VGA_QUALITY: interpolated doubling
  DisplayProperties panel;
  SoundManager* sound = nullptr;  // none: the movie is timed by the clock
  std::function<uint32_t()> now;  // the engine clock in milliseconds
  std::function<void(uint32_t)> sleep;
};

class MoviePlayer {
 public:
  // Opens the movie (".jmv2", else ".jmv"), clears the panel unless the
  // frames cover it, shows frame 0 and starts the sound (".mp3", else
  // ".ogg"). nullptr when it does not start: *message then names the file and
  // says why (a missing movie leaves it empty).
  static std::unique_ptr<MoviePlayer> Start(const MovieRequest& request, std::string* message);
  // The same over an open source; path names it in messages and locates the
  // sound beside it (the part before its extension).
  static std::unique_ptr<MoviePlayer> Start(const MovieRequest& request,
                                            std::unique_ptr<MovieSource> source,
                                            const std::string& path, std::string* message);
  // Stops the sound when the movie has one.
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  // One step of the frame loop: false when the movie has ended (past its last
  // frame, its sound ended, or a frame that does not decode, with *message
  // naming the file). The caller then releases it.
  bool Step(std::string* message);

  const MovieHeader& header() const { return reader_->header(); }
  const std::string& path() const { return path_; }
  bool hasSound() const { return hasSound_; }
  bool direct() const { return direct_; }
  int64_t currentFrame() const { return current_; }
  uint64_t skippedFrames() const { return skipped_; }

 private:
  MoviePlayer() = default;
  // The frame that belongs to now; -1 once the sound has ended.
  int64_t TargetFrame();
  bool Show(uint32_t frame, std::string* why);

  MovieRequest request_;
  std::string path_;
  std::unique_ptr<MovieReader> reader_;
  bool hasSound_ = false;
  bool direct_ = false;
  int64_t current_ = 0;
  uint32_t start_ = 0;
  uint64_t skipped_ = 0;
  // The sound's last position and when it was read; the time the channel
  // was found ended, and how long the output still plays what it mixed.
  int64_t lastPosition_ = 0;
  uint32_t lastPositionAt_ = 0;
  bool soundEnded_ = false;
  uint32_t soundEndedAt_ = 0;
  uint32_t outputLatencyMs_ = 0;
  size_t pictureStride_ = 0;  // bytes
  std::unique_ptr<uint16_t[]> picture_;
};
