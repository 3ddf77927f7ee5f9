/*
 * Gives the movie reader its byte sources and the reader itself. A source is a host file, whose
 * consecutive reads skip the seek, or a memory block it does not own. Open checks the header and
 * index, fills both buffers from frame 0 and then starts a thread running Run. Fetch records the
 * wanted frame and waits until a buffer holds it. Run refills a buffer the player has left behind,
 * or jumps to the wanted frame, never touching the pinned one. Fill lets go of the lock while
 * reading and then hands the turn to the other buffer, so fills alternate.
 */
#include "player/audio/movie_reader.h"

#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/host_path.h"

namespace {

class FileSource : public MovieSource {
 public:
  // Size stays 0 when the end cannot be found. The stream's position is then unknown, which is why
  // at_ starts at UINT64_MAX: the first read always seeks.
  explicit FileSource(std::FILE* file) : file_(file) {
    if (fseeko(file_, 0, SEEK_END) == 0) {
      const off_t end = ftello(file_);
      if (end > 0) size_ = static_cast<uint64_t>(end);
    }
  }
  ~FileSource() override { std::fclose(file_); }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* dst, size_t count) override {
    // Consecutive fills continue where the last read stopped: no seek then.
    if (offset != at_) {
      // An offset equal to size_ passes, so a zero-byte read at the end succeeds. Any failure
      // forgets the position, so the next read seeks again instead of trusting the stream.
      if (offset > size_ || fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
        at_ = UINT64_MAX;
        return false;
      }
    }
    const size_t got = std::fread(dst, 1, count, file_);
    at_ = got == count ? offset + count : UINT64_MAX;
    return got == count;
  }

 private:
  std::FILE* file_;
  uint64_t size_ = 0;
  uint64_t at_ = UINT64_MAX;
};

class MemorySource : public MovieSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* dst, size_t count) override {
    // Comparing count with the bytes left after offset keeps offset + count from overflowing.
    if (offset > size_ || count > size_ - offset) return false;
    std::memcpy(dst, data_ + offset, count);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace

std::unique_ptr<MovieSource> MovieInMemory(const uint8_t* data, size_t size) {
  return std::make_unique<MemorySource>(data, size);
}

std::unique_ptr<MovieSource> OpenMovieFile(const std::string& hostPath) {
  // A file that opens but whose size cannot be found still gives a source of size 0, which Open
  // then rejects as shorter than the header.
  std::FILE* f = std::fopen(ResolveHostPath(hostPath).c_str(), "rb");
  if (f == nullptr) return nullptr;
  return std::make_unique<FileSource>(f);
}

std::unique_ptr<MovieReader> MovieReader::Open(std::unique_ptr<MovieSource> source,
                                               std::string* why) {
  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<MovieReader> r(new MovieReader());
  r->source_ = std::move(source);
  MovieSource& src = *r->source_;
  const uint64_t fileSize = src.Size();
  uint8_t head[kMovieHeaderBytes];
  if (fileSize < kMovieHeaderBytes || !src.ReadAt(0, head, sizeof head)) {
    *why = "shorter than the movie header";
    return nullptr;
  }
  // The index length comes from the header bytes alone. It is bounded by kMovieMaxFrames before
  // anything is allocated, whatever the file claims.
  const uint64_t indexBytes = MovieIndexBytes(head, sizeof head);
  if (indexBytes > fileSize || indexBytes > kMovieHeaderBytes + uint64_t{kMovieIndexEntryBytes} *
                                                                    kMovieMaxFrames) {
    *why = "its frame count " + std::to_string((indexBytes - kMovieHeaderBytes) / 24) +
           " needs an index longer than the file";
    return nullptr;
  }
  std::vector<uint8_t> index(static_cast<size_t>(indexBytes));
  // Header and index are read again from offset 0 as one block, which is what ParseMovieHeader
  // takes.
  if (!src.ReadAt(0, index.data(), index.size())) {
    *why = "its index cannot be read";
    return nullptr;
  }
  if (!ParseMovieHeader(index.data(), index.size(), fileSize, &r->header_, why)) return nullptr;
  for (Buffer& b : r->buffers_) {
    // With nothrow, a huge bufferBytes from the file gives a message instead of an exception.
    b.bytes.reset(new (std::nothrow) uint8_t[r->header_.bufferBytes]);
    if (!b.bytes) {
      *why = "no memory for its read buffers";
      return nullptr;
    }
  }
  {
    // The thread does not exist yet, so these fills run here. Example at 8 frames per fill: buffer
    // 0 takes frames 0–7, buffer 1 takes 8–15, and nextUnread_ becomes 16. refillNext_ is then set
    // back to 0, so the first read-ahead goes into buffer 0 once the player has passed it.
    std::unique_lock<std::mutex> lock(r->lock_);
    if (r->header_.frameCount > 0) r->Fill(lock, 0, 0);
    if (r->nextUnread_ < r->header_.frameCount) r->Fill(lock, 1, r->nextUnread_);
    r->refillNext_ = 0;
    if (r->failed_) {
      *why = "its frames cannot be read";
      return nullptr;
    }
  }
  // The thread holds a raw pointer. The destructor joins it before any member is destroyed.
  r->thread_ = std::thread([p = r.get()] { p->Run(); });
  return r;
}

MovieReader::~MovieReader() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

uint32_t MovieReader::FramesPerFill() const {
  // Example: 320 wide at rate 25 reads 4 frames per fill, and 640 wide reads 8 whatever the rate.
  if (header_.width >= 480) return 8;
  return header_.rate >= 24 ? 4 : 2;
}

int MovieReader::BufferHolding(uint32_t frame) const {
  for (int k = 0; k < 2; ++k) {
    const Buffer& b = buffers_[k];
    // A count of 0 marks a buffer being filled or one that failed, so Fetch is never pointed into
    // it. Testing frame - first also avoids overflowing first + count.
    if (b.count != 0 && frame >= b.first && frame - b.first < b.count) return k;
  }
  return -1;
}

void MovieReader::Fill(std::unique_lock<std::mutex>& lock, int k, uint32_t s) {
  Buffer& b = buffers_[k];
  b.count = 0;
  // The frames that follow s as long as they lie within one buffer from s's
  // data; frames are usually stored one after the other, but the index
  // decides.
  const uint64_t base = header_.frames[s].offset;
  uint64_t end = base + header_.frames[s].size;
  uint32_t count = 1;
  const uint32_t most = FramesPerFill();
  while (count < most && s + count < header_.frameCount) {
    const MovieFrameEntry& f = header_.frames[s + count];
    const uint64_t fEnd = uint64_t{f.offset} + f.size;
    // A frame stored before s's data, or ending more than bufferBytes past base, ends the run
    // because the buffer is addressed from base. Example: base 1000 with bufferBytes 4096; a frame
    // at 4800 of size 400 ends 4200 past base and is left for the next fill.
    if (f.offset < base || fEnd - base > header_.bufferBytes) break;
    end = std::max(end, fEnd);
    ++count;
  }
  const uint64_t at = header_.dataStart + base;
  const size_t bytes = static_cast<size_t>(end - base);
  uint8_t* dst = b.bytes.get();
  // Fetch and the destructor can run during the read. The buffer's count is 0 meanwhile, so no one
  // uses it half filled.
  lock.unlock();
  const bool ok = bytes == 0 || source_->ReadAt(at, dst, bytes);
  lock.lock();
  ++fills_;
  // A failed read sets failed_ for good. Run then only waits, and every Fetch returns false.
  if (!ok) {
    failed_ = true;
  } else {
    b.first = s;
    b.count = count;
    b.base = base;
    nextUnread_ = s + count;
  }
  // Whether the read worked or not, the other buffer is next in turn.
  refillNext_ = 1 - k;
  changed_.notify_all();
}

void MovieReader::Run() {
  std::unique_lock<std::mutex> lock(lock_);
  while (!stop_) {
    if (failed_) {
      changed_.wait(lock);
      continue;
    }
    if (requested_ >= 0) {
      const uint32_t want = static_cast<uint32_t>(requested_);
      if (BufferHolding(want) < 0) {
        // A jump past the buffers, or back to a frame already dropped.
        Fill(lock, pinned_ == refillNext_ ? 1 - refillNext_ : refillNext_, want);
        continue;
      }
      // Read ahead into the buffer due for refilling once the player has
      // left it behind, never into the one it decodes from.
      const int r = refillNext_;
      const Buffer& b = buffers_[r];
      const bool behind = b.count == 0 || b.first + b.count <= want;
      // Example: the buffers hold 0–7 and 8–15, and refillNext_ is 0. Fetching frame 8 pins buffer
      // 1. Buffer 0 now ends at or before 8 and is not pinned, so it is filled from 16.
      if (nextUnread_ < header_.frameCount && r != pinned_ && behind && want < nextUnread_) {
        Fill(lock, r, nextUnread_);
        continue;
      }
    }
    changed_.wait(lock);
  }
}

bool MovieReader::Fetch(uint32_t frame, MovieFrameData* out, std::string* why) {
  if (frame >= header_.frameCount) {
    *why = "frame " + std::to_string(frame) + " is past the last";
    return false;
  }
  std::unique_lock<std::mutex> lock(lock_);
  // Nothing is pinned while the player waits, so Run may refill either buffer, including the one
  // the previous fetch returned.
  pinned_ = -1;
  requested_ = frame;
  changed_.notify_all();
  changed_.wait(lock, [&] { return failed_ || BufferHolding(frame) >= 0; });
  if (failed_) {
    *why = "its frames cannot be read";
    return false;
  }
  const int k = BufferHolding(frame);
  // Pinning keeps Run's read-ahead and jump fills off this buffer until the next Fetch.
  pinned_ = k;
  const Buffer& b = buffers_[k];
  // Frame offsets are relative to the data, so the buffer's base is subtracted to find the frame
  // in it.
  out->data = b.bytes.get() + (header_.frames[frame].offset - b.base);
  out->size = header_.frames[frame].size;
  return true;
}

uint32_t MovieReader::FillCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return fills_;
}
