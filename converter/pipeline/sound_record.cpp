/*
 * Keeps a text record of finished sound outputs so a restarted conversion can skip them. Begin
 * reads the old record, keeps the rows whose header matches the settings and whose output file
 * still has its recorded size and CRC-32, rewrites the file with those rows and opens it for
 * appending. Add appends and syncs one row per file, Finished checks a row against a source stamp,
 * and Remove deletes the record. lines_ mirrors the rows in the file and fd_ is the append handle;
 * Add does nothing until Begin has opened fd_.
 */
#include "converter/pipeline/sound_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/file_io.h"
#include "common/host_path.h"

namespace ferrule {

namespace {

constexpr const char* kHeader = "ferrule finished sounds 1\t";

uint32_t Checksum(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    // zlib's crc32 takes a uInt length, so the data is fed in chunks of at most 1 GiB.
    const uInt n = size > (1u << 30) ? (1u << 30) : static_cast<uInt>(size);
    crc = crc32(crc, data, n);
    data += n;
    size -= n;
  }
  return static_cast<uint32_t>(crc);
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // An interrupted write is retried; a write of zero bytes counts as failure, so the loop cannot
    // spin forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

SourceStamp StampOf(const std::string& hostPath) {
  SourceStamp s;
  struct stat st;
  // On failure the stamp keeps size -1, which Finished never accepts.
  if (::stat(hostPath.c_str(), &st) != 0) return s;
  s.size = st.st_size;
  // The time is in nanoseconds: 2 s and 5 ns give 2000000005.
  s.modified = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

SoundRecord::~SoundRecord() {
  if (fd_ >= 0) ::close(fd_);
}

std::string SoundRecord::Format(const std::string& output, const Line& line) {
  char text[160];
  // Row layout: output, size, CRC as eight hex digits, source size, source time, all tab separated
  // and ended by a newline; Begin parses exactly this.
  std::snprintf(text, sizeof text, "\t%" PRIu64 "\t%08" PRIx32 "\t%" PRId64 "\t%" PRId64 "\n",
                line.size, line.crc, line.source.size, line.source.modified);
  return output + text;
}

bool SoundRecord::Begin(const std::string& recordPath, const std::string& outputRoot,
                        const std::string& settings) {
  path_ = recordPath;
  lines_.clear();
  const std::string header = kHeader + settings + "\n";
  size_t size = 0;
  auto old = LoadFile(recordPath, &size);
  if (old && size >= header.size() && std::memcmp(old.get(), header.data(), header.size()) == 0) {
    const std::string text(reinterpret_cast<const char*>(old.get()) + header.size(),
                           size - header.size());
    size_t at = 0;
    // Only text ended by a newline is read, so a final row cut short before its newline is never
    // seen.
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string row = text.substr(at, end - at);
      char output[256];
      Line line;
      // Rows of 200 characters or more are skipped, which keeps the name within the 256-byte
      // buffer. Formatting the parsed values again and comparing rejects rows that parse but
      // differ from what Format writes, such as a CRC with fewer than eight digits.
      if (row.size() >= 200 ||
          std::sscanf(row.c_str(), "%255[^\t]\t%" SCNu64 "\t%" SCNx32 "\t%" SCNd64 "\t%" SCNd64,
                      output, &line.size, &line.crc, &line.source.size,
                      &line.source.modified) != 5 ||
          Format(output, line) != row + "\n") {
        continue;  // cut short, or not a line of ours
      }
      // The file must still be the one that was recorded.
      size_t fileSize = 0;
      auto file = LoadFile(JoinDataPath(outputRoot, output), &fileSize);
      if (!file || fileSize != line.size || Checksum(file.get(), fileSize) != line.crc) continue;
      // A later row for the same output replaces an earlier one.
      lines_[output] = line;
    }
  }
  // Only the kept rows are written back, sorted by output because lines_ is a map.
  std::string kept = header;
  for (const auto& [output, line] : lines_) kept += Format(output, line);
  if (!WriteFileAtomic(recordPath, kept.data(), kept.size())) return false;
  // O_APPEND makes each row that Add writes go to the end of the file.
  fd_ = ::open(ResolveHostPath(recordPath).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  return fd_ >= 0;
}

bool SoundRecord::Finished(const std::string& output, const SourceStamp& source) const {
  const auto it = lines_.find(output);
  // A negative size marks an unreadable source, and it never matches.
  return it != lines_.end() && source.size >= 0 && it->second.source == source;
}

void SoundRecord::Add(const std::string& output, const uint8_t* data, size_t size,
                      const SourceStamp& source) {
  if (fd_ < 0) return;
  Line line{size, Checksum(data, size), source};
  // lines_ takes the row even when the write below fails.
  lines_[output] = line;
  // One write of the whole line: a kill leaves it whole or cut short.
  if (!WriteAll(fd_, Format(output, line)) || ::fdatasync(fd_) != 0) {
    ::close(fd_);
    // Later Adds then return at once, so the file stops growing.
    fd_ = -1;
  }
}

void SoundRecord::Remove() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!path_.empty()) std::remove(ResolveHostPath(path_).c_str());
  lines_.clear();
}

}  // namespace ferrule
