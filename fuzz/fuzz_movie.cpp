// Feeds arbitrary bytes to the movie player as a movie file: the header and
// index are checked, the reader thread fills its buffers, and the frames the
// clock picks are decoded and drawn onto a panel, portrait or landscape, plain
// or interpolated (chosen by the input's length). Nothing may be read past
// the file or written outside the panel, whose guard values around it must
// stay as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/audio/movie_player.h"

namespace {

constexpr size_t kGuard = 1024;
constexpr uint16_t kGuardValue = 0xA55A;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<uint16_t> memory(640 * 480 + 2 * kGuard);
  std::fill(memory.begin(), memory.end(), kGuardValue);
  const bool portrait = (size & 1) != 0;
  FrameBufferInfo info;
  info.pixelFormat = kPixelFormatRgb565;
  info.bitsPerPixel = 16;
  info.address = reinterpret_cast<uint8_t*>(memory.data() + kGuard);
  info.width = portrait ? 480 : 640;
  info.height = portrait ? 640 : 480;
  info.xStride = 2;
  info.yStride = info.width * 2;
  MovieRequest request;
  if (!ReadDisplayProperties(info, &request.panel)) std::abort();
  request.smooth = (size & 2) != 0;
  uint32_t clock = 0;
  request.now = [&clock] { return clock; };
  request.sleep = [&clock](uint32_t ms) { clock += ms; };
  std::string message;
  std::unique_ptr<MoviePlayer> movie =
      MoviePlayer::Start(request, MovieInMemory(data, size), "fuzz.jmv", &message);
  if (movie) {
    // Steps a little over a frame apart at 30 frames a second, then a jump.
    for (int i = 0; i < 24 && movie->Step(&message); ++i) clock += i == 12 ? 2000 : 37;
  } else if (message.empty()) {
    std::abort();  // a refusal always says why
  }
  movie.reset();
  for (size_t i = 0; i < kGuard; ++i) {
    if (memory[i] != kGuardValue || memory[memory.size() - 1 - i] != kGuardValue) std::abort();
  }
  return 0;
}
