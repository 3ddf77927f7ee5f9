// The movie container: a 48-byte header, a frame index of 24-byte entries and
// the frames, each a compact JPEG payload ("JBP1"). Byte 3 is '2' for the
// second version, whose size words are stored complemented and whose frames
// run along the panel's own rows; any other byte marks the first version,
// with frames in the landscape orientation of the game picture.
//
// Header words (little-endian): 8 frame count, 12 frames per second, 16 the
// divisor of the sound-timed frame number, 20 width, 24 height. Index entry:
// bytes 4-7 the frame's size, 16-19 its offset from the start of the frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kMovieHeaderBytes = 48;
constexpr size_t kMovieIndexEntryBytes = 24;
// The read buffers: two frames of a small movie fit one easily; a movie 640
// or more on a side gets the larger size.
constexpr size_t kMovieBufferBytes = 65536;
constexpr size_t kMovieLargeBufferBytes = 262144;
// Bounds that no real movie reaches; a header beyond them is damaged.
constexpr uint32_t kMovieMaxFrames = 1u << 20;
constexpr uint32_t kMovieMaxSide = 1024;

struct MovieFrameEntry {
  uint32_t size = 0;
  uint32_t offset = 0;  // from the start of the frame data
};

struct MovieHeader {
  int version = 1;
  uint32_t frameCount = 0;
  uint32_t rate = 0;     // frames per second
  uint32_t divisor = 1;  // 0 in the file is taken as 1
  uint32_t width = 0;    // as stored, complements undone
  uint32_t height = 0;
  uint64_t dataStart = 0;  // 48 + 24 x frameCount
  size_t bufferBytes = kMovieBufferBytes;
  std::vector<MovieFrameEntry> frames;
};

// The bytes needed to parse a file that starts with these bytes: the header
// and the index (0 when fewer than the header's 48 bytes are given).
uint64_t MovieIndexBytes(const uint8_t* start, size_t size);

// Reads the header and index from the file's first bytes (at least
// MovieIndexBytes of them) and checks them against the file's size: every
// frame lies inside the file and fits one read buffer, the sides are 1 to
// kMovieMaxSide and the rate is not 0. False with the reason in *why.
bool ParseMovieHeader(const uint8_t* data, size_t size, uint64_t fileSize, MovieHeader* out,
                      std::string* why);
