/*
 * Reads and checks the movie container's header and frame index. MovieIndexBytes works out, from
 * the frame count alone, how many leading bytes a caller must read. ParseMovieHeader then decodes
 * those bytes, checks the count, rate and sides against fixed bounds and the file size, and fills
 * the frame table. *out is reset first and replaced only on success, so a failed parse leaves a
 * default MovieHeader.
 */
#include "player/audio/movie_file.h"

#include "common/little_endian.h"

uint64_t MovieIndexBytes(const uint8_t* start, size_t size) {
  if (size < kMovieHeaderBytes) return 0;
  return kMovieHeaderBytes + uint64_t{kMovieIndexEntryBytes} * ReadU32(start + 8);
}

bool ParseMovieHeader(const uint8_t* data, size_t size, uint64_t fileSize, MovieHeader* out,
                      std::string* why) {
  *out = MovieHeader{};
  if (size < kMovieHeaderBytes || fileSize < kMovieHeaderBytes) {
    *why = "shorter than the movie header";
    return false;
  }
  MovieHeader h;
  h.version = data[3] == '2' ? 2 : 1;
  h.frameCount = ReadU32(data + 8);
  h.rate = ReadU32(data + 12);
  h.divisor = ReadU32(data + 16);
  if (h.divisor == 0) h.divisor = 1;
  h.width = ReadU32(data + 20);
  h.height = ReadU32(data + 24);
  if (h.version == 2) {
    // Second-version sides are stored complemented, and this undoes that, so the size checks below
    // see the real sides.
    h.width = ~h.width;
    h.height = ~h.height;
  }
  h.dataStart = kMovieHeaderBytes + uint64_t{kMovieIndexEntryBytes} * h.frameCount;
  // dataStart is computed in 64 bits, so even the largest 32-bit count cannot wrap before it is
  // compared with the file size.
  if (h.frameCount > kMovieMaxFrames || h.dataStart > fileSize) {
    *why = "its frame count " + std::to_string(h.frameCount) + " needs an index longer than the file";
    return false;
  }
  if (size < h.dataStart) {
    *why = "the index was not read whole";
    return false;
  }
  if (h.rate == 0) {
    *why = "its frame rate is 0";
    return false;
  }
  if (h.width == 0 || h.height == 0 || h.width > kMovieMaxSide || h.height > kMovieMaxSide) {
    *why = "its frame size " + std::to_string(h.width) + " x " + std::to_string(h.height) +
           " is not a movie's";
    return false;
  }
  h.bufferBytes = h.width >= 640 || h.height >= 640 ? kMovieLargeBufferBytes : kMovieBufferBytes;
  const uint64_t dataBytes = fileSize - h.dataStart;
  h.frames.resize(h.frameCount);
  for (uint32_t i = 0; i < h.frameCount; ++i) {
    const uint8_t* e = data + kMovieHeaderBytes + size_t{kMovieIndexEntryBytes} * i;
    MovieFrameEntry& f = h.frames[i];
    f.size = ReadU32(e + 4);
    f.offset = ReadU32(e + 16);
    // Offset and size are summed in 64 bits, so a huge offset cannot wrap round and pass the
    // check.
    if (uint64_t{f.offset} + f.size > dataBytes) {
      *why = "frame " + std::to_string(i) + " lies beyond the end of the file";
      return false;
    }
    if (f.size > h.bufferBytes) {
      *why = "frame " + std::to_string(i) + " is larger than the read buffer";
      return false;
    }
  }
  *out = std::move(h);
  return true;
}
