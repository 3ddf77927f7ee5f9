// The movie's frames kept in memory ahead of the player: two read buffers that
// a thread of their own refills from the file while the player decodes.
// The player and the thread share the requested frame, the next unread frame
// and the buffers' ranges under one lock; each waits on a condition variable
// for the other. A fetched frame stays in its buffer until the next fetch,
// and a frame that has left both buffers (a jump back) is read again, so a
// fetch always returns the frame asked for.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "player/audio/movie_file.h"

// Where the reader's bytes come from: a file, or memory in tests.
class MovieSource {
 public:
  virtual ~MovieSource() = default;
  virtual uint64_t Size() const = 0;
  // False unless all count bytes at offset were read.
  virtual bool ReadAt(uint64_t offset, void* dst, size_t count) = 0;
};

// A host file; nullptr when it cannot be opened.
std::unique_ptr<MovieSource> OpenMovieFile(const std::string& hostPath);
// Bytes in memory that outlive the source (tests, fuzzing, benchmarks).
std::unique_ptr<MovieSource> MovieInMemory(const uint8_t* data, size_t size);

struct MovieFrameData {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

class MovieReader {
 public:
  ~MovieReader();
  MovieReader(const MovieReader&) = delete;
  MovieReader& operator=(const MovieReader&) = delete;

  // Reads and checks the header and index, fills both buffers from frame 0
  // and starts the thread. nullptr with the reason in *why when the file is
  // damaged or cannot be read.
  static std::unique_ptr<MovieReader> Open(std::unique_ptr<MovieSource> source,
                                           std::string* why);

  const MovieHeader& header() const { return header_; }

  // The frame's bytes, valid until the next fetch. Waits while the thread
  // reads it. False when the frame is out of range or the file could not be
  // read (the reason in *why).
  bool Fetch(uint32_t frame, MovieFrameData* out, std::string* why);

  // Reads done so far (the two at the start included); for the tests.
  uint32_t FillCount() const;

 private:
  struct Buffer {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t first = 0;
    uint32_t count = 0;  // 0: empty or being filled
    uint64_t base = 0;   // file offset of the first frame's data
  };

  MovieReader() = default;
  void Run();
  int BufferHolding(uint32_t frame) const;
  // Fills buffer k from frame s; called with the lock held, which it lets go
  // during the read.
  void Fill(std::unique_lock<std::mutex>& lock, int k, uint32_t s);
  uint32_t FramesPerFill() const;

  std::unique_ptr<MovieSource> source_;
  MovieHeader header_;
  Buffer buffers_[2];

  mutable std::mutex lock_;
  std::condition_variable changed_;
  int64_t requested_ = -1;  // the frame the player waits for or last fetched
  int pinned_ = -1;         // the buffer holding the frame the player decodes
  int refillNext_ = 0;
  uint32_t nextUnread_ = 0;
  uint32_t fills_ = 0;
  bool failed_ = false;
  bool stop_ = false;
  std::thread thread_;
};
