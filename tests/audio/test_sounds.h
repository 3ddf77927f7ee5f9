// Sounds made by the tests themselves: a sine tone encoded with LAME or
// libvorbisenc, kept in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ToneParams {
  int rate = 22050;
  int channels = 1;
  int milliseconds = 500;
  int frequency = 440;
  int amplitude = 12000;
};

struct Mp3Options {
  int kbps = 64;
  bool infoFrame = false;  // LAME's leading info frame
};

std::vector<uint8_t> MakeMp3(const ToneParams& tone, const Mp3Options& options = {});
std::vector<uint8_t> MakeOgg(const ToneParams& tone);

// An ID3v2 tag of the given body size (synchsafe size field) and an ID3v1 tag.
std::vector<uint8_t> Id3v2Tag(size_t bodyBytes);
std::vector<uint8_t> Id3v1Tag();

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts);

// A fresh folder under the test's temporary area, ending in '/'.
std::string MakeTempFolder(const char* tag);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
