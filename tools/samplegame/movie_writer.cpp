#include "tools/samplegame/movie_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/jbp_encoder.h"
#include "common/vorbis_writer.h"
#include "tools/samplegame/synth.h"

namespace {

void PutU32(std::vector<uint8_t>* o, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*o)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A ball crossing a sky, the frame number in the corner.
Picture MovieFrame(int n, int frames, const char* title) {
  Picture p(320, 240);
  VerticalGradient(&p, 0, 0, 320, 240, {40, 60, 140, 255}, {230, 140, 90, 255});
  const int x = 20 + n * 280 / std::max(1, frames - 1);
  FillEllipse(&p, x, 150 - (n % 10) * 6, 18, 18, {255, 240, 120, 255});
  DrawText(&p, 8, 8, 20, title, {255, 255, 255, 255});
  char num[16];
  std::snprintf(num, sizeof num, "%02d", n);
  DrawText(&p, 270, 208, 20, num, {255, 255, 255, 255});
  return p;
}

}  // namespace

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

Picture ToPortrait(const Picture& l) {
  Picture p(l.height, l.width);
  for (int y = 0; y < l.height; ++y) {
    for (int x = 0; x < l.width; ++x) p.at(y, l.width - 1 - x) = l.at(x, y);
  }
  return p;
}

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
      Picture f = MovieFrame(n, kFrames, m.version == 2 ? "OPENING (v2)" : "ENDING (v1)");
      if (m.version == 2) f = ToPortrait(f);
      frames.push_back(EncodeMovieFrame(f, 80));
      if (frames.back().empty()) {
        errors.push_back(std::string(m.base) + ": a frame could not be encoded");
        return errors;
      }
    }
    const uint32_t w = m.version == 2 ? 240 : 320, h = m.version == 2 ? 320 : 240;
    const std::string name = std::string(m.base) + (m.version == 2 ? ".jmv2" : ".jmv");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!WriteFile(folder + "/" + name, MakeMovieContainer(m.version, w, h, kFps, frames))) {
      errors.push_back("cannot write " + name);
    }
    const std::vector<int16_t> sound = SynthMusic(m.version == 2 ? 40 : 41, 22050, 2, 3.0);
    VorbisSettings vorbis;
    vorbis.channels = 2;
    vorbis.rate = 22050;
    vorbis.quality = 0.3f;
    const std::vector<uint8_t> ogg = EncodeVorbis(sound.data(), sound.size() / 2, vorbis);
    if (ogg.empty() || !WriteFile(folder + "/" + m.base + ".ogg", ogg)) {
      errors.push_back(std::string("cannot write the sound of ") + m.base);
    }
  }
  return errors;
}
