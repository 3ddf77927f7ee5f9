/*
 * Renders two short sample movies, encodes them and writes them with their sound into a data
 * folder. WriteSampleMovies draws each frame with MovieFrame, turns the opening's frames upright
 * with ToPortrait, and encodes each frame as a 24-bit picture through EncodeMovieFrame.
 * MakeMovieContainer then packs the frames behind a header and an index. A synthesized stereo
 * track is encoded as Vorbis and written beside each movie.
 */
#include "tools/samplegame/movie_writer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/jbp_encoder.h"
#include "common/vorbis_writer.h"
#include "tools/samplegame/shapes.h"
#include "tools/samplegame/synth.h"

namespace {

// Stores v little-endian in bytes at to at + 3; it writes through operator[], so the vector must
// already be that long.
void PutU32(std::vector<uint8_t>* o, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*o)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Any existing file is truncated. The result is the stream's state after the write, so a failure
// to open or to write both give false.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A short scene over the sea: the sun rises for the opening and sets for the
// ending, the sky and the water following its height, a gull crossing, and the
// movie's title fading in over its last third.
Picture MovieFrame(int n, int frames, bool opening) {
  constexpr int kW = 320, kH = 240, kHorizon = 150;
  Picture p(kW, kH);
  // t runs from 0 on the first frame to 1 on the last: with 30 frames, frame 29 gives 29 / 29. The
  // max keeps a one-frame movie from dividing by zero.
  const double t = static_cast<double>(n) / std::max(1, frames - 1);
  const double rise = opening ? t : 1.0 - t;  // 0 = sun on the horizon, 1 = up
  const Rgba night{30, 30, 80, 255}, dawn{250, 160, 110, 255}, day{120, 180, 235, 255};
  const Rgba top = Mixed(night, day, rise * 0.8), low = Mixed(dawn, {200, 225, 245, 255}, rise);
  VerticalGradient(&p, 0, 0, kW, kHorizon, top, low);
  // The sun moves 40 px right over the movie; it sits 6 px below the horizon at rise 0 and 84 px
  // above it at rise 1.
  const double sunX = opening ? 110 + 40 * t : 210 + 40 * t, sunY = kHorizon + 6 - rise * 90;
  FillDisc(&p, sunX, sunY, 30, 30, WithAlpha(Mixed(dawn, {255, 250, 220, 255}, rise), 70));
  FillDisc(&p, sunX, sunY, 16, 16, Mixed({255, 140, 80, 255}, {255, 245, 200, 255}, rise));
  for (int i = 0; i < 3; ++i) {
    // Clouds move 2, 3 and 4 px per frame and wrap over a 400 px span, coming back at x = −40 once
    // they pass 360.
    const double cx = std::fmod(40 + i * 120 + n * (2 + i), kW + 80.0) - 40, cy = 34 + i * 22;
    FillDisc(&p, cx, cy, 28, 7, WithAlpha(Mixed(dawn, {255, 255, 255, 255}, rise), 170));
  }
  VerticalGradient(&p, 0, kHorizon, kW, kH - kHorizon, Mixed(dawn, {70, 130, 190, 255}, rise),
                   Mixed(night, {30, 70, 130, 255}, rise));
  for (int i = 0; i < 9; ++i) {  // the sun's road, its dashes drifting with the waves
    // The dashes spread quadratically below the horizon, down to y ≈ 225 for i = 8. The (n + i) %
    // 3 term makes their widths shimmer from frame to frame.
    const double y = kHorizon + 5 + i * i * 1.1, half = 6 + i * 4 + ((n + i) % 3) * 2;
    StrokeLine(&p, {sunX - half, y}, {sunX + half, y}, 1.5 + i * 0.2, {255, 230, 180, 150});
  }
  const double gx = opening ? -20 + t * 360 : 340 - t * 360, gy = 70 + 8 * std::sin(t * 9);
  // The wings are up for two frames, then down for two.
  const double flap = (n % 4 < 2) ? -5 : 2;
  StrokePolyline(&p, {{gx - 9, gy + flap}, {gx, gy}, {gx + 9, gy + flap}}, 2, {40, 40, 60, 255});
  if (3 * n >= 2 * frames) {
    TextStyle style;
    style.size = 26;
    // The fade starts at 0.34 and grows by 1 per third of the movie: with 30 frames the title
    // appears at frame 20, frames 20, 21 and 22 give 0.34, 0.64 and 0.94, and it stays at 1 from
    // frame 23.
    const double fade = std::min(1.0, (3.0 * n - 2.0 * frames) / (frames / 3.0) + 0.34);
    style.fill = WithAlpha({255, 255, 255, 255}, static_cast<uint8_t>(255 * fade));
    style.shadow = WithAlpha({20, 20, 50, 255}, static_cast<uint8_t>(160 * fade));
    style.shadowOffset = 2;
    DrawStyledTextCentred(&p, 0, 180, kW, 40, opening ? "はじまりの海" : "夕暮れの海", style);
  }
  return p;
}

}  // namespace

// A 48-byte header comes first, then a 24-byte index entry per frame holding its size at +4 and
// its offset at +16, then the frames back to back. Offsets count from the first frame's byte: with
// 30 frames the data begins at 768 and frame 0's offset is 0. Version 2 stores the width and
// height inverted, and all unset bytes stay zero.
std::vector<uint8_t> MakeMovieContainer(int version, uint32_t width, uint32_t height, uint32_t fps,
                                        const std::vector<std::vector<uint8_t>>& frames) {
  const size_t n = frames.size();
  std::vector<uint8_t> out(48 + 24 * n, 0);
  out[0] = 'J';
  out[1] = 'M';
  out[2] = 'V';
  out[3] = version == 2 ? '2' : '1';
  PutU32(&out, 8, static_cast<uint32_t>(n));
  PutU32(&out, 12, fps);
  PutU32(&out, 16, 1);  // divisor 1: the sound-timed and clock-timed paths agree
  PutU32(&out, 20, version == 2 ? ~width : width);
  PutU32(&out, 24, version == 2 ? ~height : height);
  uint32_t offset = 0;
  for (size_t i = 0; i < n; ++i) {
    PutU32(&out, 48 + 24 * i + 4, static_cast<uint32_t>(frames[i].size()));
    PutU32(&out, 48 + 24 * i + 16, offset);
    offset += static_cast<uint32_t>(frames[i].size());
  }
  for (const auto& f : frames) out.insert(out.end(), f.begin(), f.end());
  return out;
}

// Pixel (x, y) lands at (y, width − 1 − x), a quarter turn in which the landscape's top row
// becomes the portrait's left column, read from bottom to top.
Picture ToPortrait(const Picture& l) {
  Picture p(l.height, l.width);
  for (int y = 0; y < l.height; ++y) {
    for (int x = 0; x < l.width; ++x) p.at(y, l.width - 1 - x) = l.at(x, y);
  }
  return p;
}

// Alpha is dropped and each pixel becomes three bytes, blue, green and red, to match bitsPerPixel
// = 24. The view points into bgr, which lives until the function returns.
std::vector<uint8_t> EncodeMovieFrame(const Picture& frame, int quality) {
  std::vector<uint8_t> bgr;
  bgr.reserve(frame.pixels.size() * 3);
  for (const Rgba& c : frame.pixels) {
    bgr.push_back(c.b);
    bgr.push_back(c.g);
    bgr.push_back(c.r);
  }
  PictureView view;
  view.pixels = bgr.data();
  view.width = static_cast<uint32_t>(frame.width);
  view.height = static_cast<uint32_t>(frame.height);
  view.bitsPerPixel = 24;
  return MakeJbp1(view, quality);
}

// Writes op.jmv2 as a portrait version 2 movie and ed.jmv as a landscape version 1 movie, each 30
// frames at 10 per second, with an .ogg of the same base name beside each. A frame that cannot be
// encoded ends the run at once, but a failed file write is only recorded.
std::vector<std::string> WriteSampleMovies(const std::string& folder) {
  std::vector<std::string> errors;
  constexpr int kFrames = 30, kFps = 10;
  struct Movie {
    const char* base;
    int version;
  };
  for (const Movie m : {Movie{"op", 2}, Movie{"ed", 1}}) {
    std::vector<std::vector<uint8_t>> frames;
    for (int n = 0; n < kFrames; ++n) {
      Picture f = MovieFrame(n, kFrames, m.version == 2);
      if (m.version == 2) f = ToPortrait(f);
      frames.push_back(EncodeMovieFrame(f, 80));
      if (frames.back().empty()) {
        errors.push_back(std::string(m.base) + ": a frame could not be encoded");
        return errors;
      }
    }
    // The opening is 240 by 320 because ToPortrait swapped its frames' sides.
    const uint32_t w = m.version == 2 ? 240 : 320, h = m.version == 2 ? 320 : 240;
    const std::string name = std::string(m.base) + (m.version == 2 ? ".jmv2" : ".jmv");
    std::error_code ec;
    // A failure to create the folder is not reported here; it shows up when the write fails.
    std::filesystem::create_directories(folder, ec);
    if (!WriteFile(folder + "/" + name, MakeMovieContainer(m.version, w, h, kFps, frames))) {
      errors.push_back("cannot write " + name);
    }
    const std::vector<int16_t> sound = SynthMusic(m.version == 2 ? 40 : 41, 22050, 2, 3.0);
    VorbisSettings vorbis;
    vorbis.channels = 2;
    vorbis.rate = 22050;
    vorbis.quality = 0.3f;
    // sound.size() / 2 is the count per channel of the two interleaved channels.
    const std::vector<uint8_t> ogg = EncodeVorbis(sound.data(), sound.size() / 2, vorbis);
    if (ogg.empty() || !WriteFile(folder + "/" + m.base + ".ogg", ogg)) {
      errors.push_back(std::string("cannot write the sound of ") + m.base);
    }
  }
  return errors;
}
