/*
 * Plays a movie file onto the panel, timed by a companion sound file or by the clock. Start finds
 * the file, opens it through MovieReader, allocates a decode picture unless frames decode straight
 * into the panel, shows frame 0 and starts any matching .mp3 or .ogg in the music slot. Each Step
 * computes the frame due now and calls Show only when it differs from the current one. Step
 * returns false past the last frame or on a failed frame.
 */
#include "player/audio/movie_player.h"

#include <algorithm>
#include <new>

#include "common/file_io.h"
#include "common/host_path.h"
#include "common/jbp_decoder.h"
#include "player/audio/movie_draw.h"
#include "player/audio/sound_manager.h"

namespace {

// The name without its folders and without its extension.
std::string BaseName(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  const size_t dot = base.rfind('.');
  // Only the last dot is cut, after the folders are gone, so "a.b\intro.jmv" gives "intro".
  if (dot != std::string::npos) base.erase(dot);
  return base;
}

// Rounds up to a multiple of 16, e.g. 100 becomes 112.
uint32_t Padded(uint32_t side) { return (side + 15) & ~15u; }

}  // namespace

std::unique_ptr<MoviePlayer> MoviePlayer::Start(const MovieRequest& request,
                                                std::string* message) {
  message->clear();
  const std::string base = BaseName(request.name);
  if (base.empty()) return nullptr;
  const std::string stem = request.dataFolder + DataPathToHost(base);
  // .jmv2 is tried first, so when both files exist the second-version file plays.
  std::string path = stem + ".jmv2";
  if (!FileExists(path)) {
    path = stem + ".jmv";
    if (!FileExists(path)) return nullptr;
  }
  const std::string resolved = ResolveHostPath(path);
  std::unique_ptr<MovieSource> source = OpenMovieFile(path);
  if (!source) {
    *message = "The movie " + resolved + " cannot be played: it cannot be opened.";
    return nullptr;
  }
  return Start(request, std::move(source), resolved, message);
}

std::unique_ptr<MoviePlayer> MoviePlayer::Start(const MovieRequest& request,
                                                std::unique_ptr<MovieSource> source,
                                                const std::string& path, std::string* message) {
  message->clear();
  std::unique_ptr<MoviePlayer> m(new MoviePlayer());
  m->request_ = request;
  m->path_ = path;
  auto refuse = [&](const std::string& why) {
    *message = "The movie " + m->path_ + " cannot be played: " + why + ".";
    return nullptr;
  };
  std::string why;
  m->reader_ = MovieReader::Open(std::move(source), &why);
  if (!m->reader_) return refuse(why);

  const MovieHeader& h = m->reader_->header();
  const DisplayProperties& panel = request.panel;
  // Otherwise frames are decoded into picture_ and then drawn.
  m->direct_ = h.version == 2 && MovieDirectOutput(panel, h.width, h.height);
  if (!m->direct_) {
    m->pictureStride_ = size_t{Padded(h.width)} * 2;
    m->picture_.reset(new (std::nothrow) uint16_t[size_t{Padded(h.width)} * Padded(h.height)]);
    if (!m->picture_) return refuse("no memory for its picture");
  }
  // Only frames of these sizes are left to cover the whole panel; for any other size, the panel is
  // cleared first.
  const bool covers = (h.width == 480 && h.height == 640) || (h.width == 240 && h.height == 320);
  if (!covers) ClearMoviePanel(panel);
  if (h.frameCount != 0 && !m->Show(0, &why)) return refuse(why);

  if (request.sound != nullptr) {
    const size_t slash = m->path_.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : m->path_.substr(0, slash + 1);
    const size_t dot = m->path_.rfind('.');
    // A dot that comes before the last slash belongs to a folder, so in that case the whole path
    // is used as the stem.
    const std::string stem =
        dot == std::string::npos || (slash != std::string::npos && dot < slash)
            ? m->path_
            : m->path_.substr(0, dot);
    // The name in the data's own encoding: the manager converts it.
    const std::string base = Utf8ToSjis(stem.substr(folder.size()));
    for (const char* ext : {".mp3", ".ogg"}) {
      if (!FileExists(stem + ext)) continue;
      const std::string name = base + ext;
      // Only a return of 1 counts as sound; otherwise TargetFrame times frames by the clock.
      m->hasSound_ = request.sound->PlaySound(kMusicSlot, name.c_str(), folder, nullptr,
                                              request.volume, 0, false, true, true) == 1;
      // The buffers queued ahead of the one being mixed.
      const uint64_t bytesPerSecond = uint64_t(std::max(1, request.sound->outputRate())) * 4;
      // With outputRate 44100 and bufferBytes 4096, each buffer after the first adds 4096 * 1000 /
      // 176400 = 23 ms. The max guards against division by zero.
      m->outputLatencyMs_ = static_cast<uint32_t>((kOutputBuffers - 1) *
                                                  request.sound->bufferBytes() * 1000 /
                                                  bytesPerSecond);
      break;
    }
  }
  m->current_ = 0;
  m->start_ = request.now ? request.now() : 0;
  return m;
}

MoviePlayer::~MoviePlayer() {
  if (hasSound_ && request_.sound != nullptr) request_.sound->StopChannel(kMusicSlot);
}

int64_t MoviePlayer::TargetFrame() {
  const MovieHeader& h = reader_->header();
  const uint32_t now = request_.now ? request_.now() : 0;
  if (hasSound_) {
    int64_t p = request_.sound->GetPlayingPosition(kMusicSlot);
    if (p >= 0) {
      lastPosition_ = p;
      lastPositionAt_ = now;
    } else {
      // The channel ends once its last samples are mixed; the output plays
      // them for its latency after that, and the picture keeps pace by the
      // clock until they have been heard.
      if (!soundEnded_) {
        soundEnded_ = true;
        soundEndedAt_ = now;
      }
      // The -1 becomes a huge unsigned value in Step, which then ends the movie.
      if (now - soundEndedAt_ >= outputLatencyMs_) return -1;
      p = lastPosition_ + (now - lastPositionAt_);
    }
    // The position is in milliseconds: 2500 ms at 24 frames per second with divisor 1 gives frame
    // 60.
    return static_cast<int64_t>(uint64_t(p) * h.rate / 1000 / h.divisor);
  }
  return static_cast<int64_t>(uint64_t{now - start_} * h.rate / 1000);
}

bool MoviePlayer::Show(uint32_t frame, std::string* why) {
  const MovieHeader& h = reader_->header();
  MovieFrameData data;
  if (!reader_->Fetch(frame, &data, why)) return false;
  JbpDecoder dec;
  if (!JbpOpen(dec, data.data, data.size) || dec.width != h.width || dec.height != h.height) {
    *why = "frame " + std::to_string(frame) + " does not decode to a " + std::to_string(h.width) +
           " x " + std::to_string(h.height) + " picture";
    return false;
  }
  if (direct_) {
    // The panel's rows are the frame's: 480 values, 960 bytes apart.
    return JbpDecode(dec, reinterpret_cast<uint16_t*>(request_.panel.address),
                     static_cast<size_t>(request_.panel.yStep));
  }
  if (!JbpDecode(dec, picture_.get(), pictureStride_)) {
    *why = "frame " + std::to_string(frame) + " does not decode";
    return false;
  }
  MovieFrame f;
  f.pixels = picture_.get();
  // The decoder takes the stride in bytes, while the draw functions take it in 16-bit values.
  f.stride = pictureStride_ / 2;
  f.width = static_cast<int32_t>(h.width);
  f.height = static_cast<int32_t>(h.height);
  if (h.version == 2) {
    DrawPortraitFrame(request_.panel, f, request_.smooth);
  } else {
    DrawLandscapeFrame(request_.panel, f, request_.smooth);
  }
  return true;
}

bool MoviePlayer::Step(std::string* message) {
  const int64_t target = TargetFrame();
  if (target != current_) {
    if (static_cast<uint64_t>(target) >= reader_->header().frameCount) return false;
    std::string why;
    if (!Show(static_cast<uint32_t>(target), &why)) {
      *message = "The movie " + path_ + " stopped: " + why + ".";
      return false;
    }
    // A backward jump adds nothing to skipped_.
    if (target > current_) skipped_ += static_cast<uint64_t>(target - current_ - 1);
    current_ = target;
  }
  if (request_.sleep) request_.sleep(1);
  return true;
}
