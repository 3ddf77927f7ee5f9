// The converted sample game played by the real player program, for the tests
// that run it whole (the story and the playthroughs): the game converted once
// per build, a home of each run's own over its data, the screenshots' pixel
// checksums and the recorded sound's loudness per frame.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/converted_sample_game.h"

namespace sample_game {

namespace fs = std::filesystem;

inline const std::string kBin = VELVIN_BIN_DIR;

inline int RunCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The sample game with its movies, converted once for every test process of
// this build (tests/converted_sample_game.h). Returns the converted home
// folder.
inline const std::string& ConvertedHome() {
  static const std::string home = [] {
    std::string why;
    const std::string made = converted_sample_game::ConvertOnce(kBin, VELVIN_BINARY_DIR, &why);
    EXPECT_FALSE(made.empty()) << why;
    return made;
  }();
  return home;
}

// A home folder of one test's own over the converted data: the data folder's
// entries are linked one by one, so the save folder the player makes in it
// (saves and system data) belongs to this home, and a later run on the same
// home plays on with what the earlier ones kept.
inline void MakeHome(const fs::path& home) {
  fs::create_directories(home / "data");
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(ConvertedHome()) / "data")) {
    const fs::path link = home / "data" / e.path().filename();
    if (!fs::exists(fs::symlink_status(link))) fs::create_symlink(e.path(), link);
  }
}

// The decoded RGB pixels of a PNG, row by row; empty when it cannot be read.
inline std::vector<uint8_t> RgbPixels(const std::string& path) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return {};
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) return {};
  return pixels;
}

// FNV-1a over the decoded RGB pixels of a PNG; 0 when it cannot be read.
inline uint64_t PixelChecksum(const std::string& path) {
  const std::vector<uint8_t> pixels = RgbPixels(path);
  if (pixels.empty()) return 0;
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : pixels) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Peak sample of every 16 ms frame of a 16-bit WAVE recording.
inline std::vector<int> FramePeaks(const std::string& path) {
  const std::string bytes = ReadText(path);
  std::vector<int> peaks;
  if (bytes.size() < 44) return peaks;
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
  };
  const uint32_t channels = static_cast<uint8_t>(bytes[22]);
  const uint32_t rate = u32(24);
  size_t at = 12;
  while (at + 8 <= bytes.size() && bytes.compare(at, 4, "data") != 0) at += 8 + u32(at + 4);
  if (at + 8 > bytes.size()) return peaks;
  const size_t begin = at + 8;
  const size_t perFrame = rate * 16 / 1000 * channels * 2;
  if (perFrame == 0) return peaks;
  for (size_t f = begin; f + perFrame <= bytes.size(); f += perFrame) {
    int peak = 0;
    for (size_t i = f; i < f + perFrame; i += 2) {
      const int v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                         static_cast<uint8_t>(bytes[i + 1]) << 8);
      peak = std::max(peak, std::abs(v));
    }
    peaks.push_back(peak);
  }
  return peaks;
}

// The loudest frame of [from, to).
inline int PeakIn(const std::vector<int>& peaks, int from, int to) {
  int peak = 0;
  for (int f = from; f < to && f < static_cast<int>(peaks.size()); ++f)
    peak = std::max(peak, peaks[f]);
  return peak;
}

}  // namespace sample_game
