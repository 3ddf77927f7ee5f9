/*
 * Wraps POSIX and C stdio file calls in whole-file and part-file routines that first pass the
 * caller's path through ResolveHostPath. Reads check that the resolved path is a regular file
 * before opening it. Each stdio routine opens and closes its own stream through FilePtr, so no
 * handle outlives a call. WriteFileAtomic writes to an mkstemp file beside the target and renames
 * it over the target only after every byte, the permissions and an fsync have succeeded.
 * MappedFile holds one read-only private mapping at a time, and Open calls Close first.
 */
#include "common/file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/host_path.h"

namespace {

// Deleter for FilePtr, so every early return below closes the stream; the null check keeps fclose
// away from a failed fopen.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool Seek(std::FILE* f, int origin, int64_t offset) {
  // Any origin other than kFromEnd or kFromCurrent, unknown values included, seeks from the start.
  int whence = origin == kFromEnd ? SEEK_END : origin == kFromCurrent ? SEEK_CUR : SEEK_SET;
  return ::fseeko(f, static_cast<off_t>(offset), whence) == 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int64_t FileSize(const std::string& path) {
  struct stat st;
  std::string p = ResolveHostPath(path);
  // Folders and other entries that are not regular files report -1, just like a missing file.
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

int FileExists(const std::string& path) {
  return IsRegularFile(ResolveHostPath(path)) ? 1 : 0;
}

size_t ReadFilePart(const std::string& path, void* dst, int origin, int64_t offset, size_t count) {
  std::string p = ResolveHostPath(path);
  // Checking first stops fopen from succeeding on a folder, which would only fail later in fread.
  if (!IsRegularFile(p)) return 0;
  FilePtr f(std::fopen(p.c_str(), "rb"));
  if (!f || !Seek(f.get(), origin, offset)) return 0;
  // A read near the end returns fewer bytes than count: asking for 10 bytes at offset 95 of a
  // 100-byte file gives 5.
  return std::fread(dst, 1, count, f.get());
}

std::unique_ptr<uint8_t[]> LoadFile(const std::string& path, size_t* size, size_t extra) {
  std::string p = ResolveHostPath(path);
  if (!IsRegularFile(p)) return nullptr;
  FilePtr f(std::fopen(p.c_str(), "rb"));
  if (!f) return nullptr;
  struct stat st;
  // The size comes from the open stream rather than an earlier stat, so it describes the file
  // actually being read.
  if (::fstat(::fileno(f.get()), &st) != 0) return nullptr;
  size_t n = static_cast<size_t>(st.st_size);
  // A failed allocation returns nullptr instead of throwing; the extra bytes give callers a zeroed
  // tail, such as a NUL after text.
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[n + extra]);
  if (!block) return nullptr;
  // A file that fails or shrinks part-way through gives nullptr rather than a partly filled block.
  if (std::fread(block.get(), 1, n, f.get()) != n) return nullptr;
  std::memset(block.get() + n, 0, extra);
  if (size) *size = n;
  return block;
}

size_t WriteFilePart(const std::string& path, const void* data, int origin, int64_t offset,
                     size_t count, int mode) {
  std::string p = ResolveHostPath(path);
  FilePtr f;
  // "wb" truncates. Other modes try "r+b" to keep the contents and fall back to "w+b", which
  // creates the file, only when that open fails.
  if (mode == 1) {
    f.reset(std::fopen(p.c_str(), "wb"));
  } else {
    f.reset(std::fopen(p.c_str(), "r+b"));
    if (!f) f.reset(std::fopen(p.c_str(), "w+b"));
  }
  if (!f || !Seek(f.get(), origin, offset)) return 0;
  size_t written = std::fwrite(data, 1, count, f.get());
  // A failed flush discards the count, since buffered bytes may never have reached the file.
  if (std::fflush(f.get()) != 0) return 0;
  return written;
}

bool WriteFileAtomic(const std::string& path, const void* data, size_t size) {
  std::string p = ResolveHostPath(path);
  std::string temp = p + ".tmp-XXXXXX";
  // mkstemp rewrites the six X characters in place, so temp holds the real name afterwards; it
  // sits in the target's folder, so the rename stays within one file system.
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  int error = 0;
  while (done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    // An interrupted write is retried without advancing done.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing without saying why has met a full disk.
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Keep the permissions of the file being replaced; a new file gets the
  // usual ones.
  struct stat st;
  // mkstemp creates its file with mode 0600, so without this fchmod the replacement would lose the
  // target's permissions.
  mode_t perms = ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  // fsync comes before the rename, so the new name never points at data that has not been written
  // out.
  if (error == 0 && (::fchmod(fd, perms) != 0 || ::fsync(fd) != 0)) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), p.c_str()) == 0) return true;
  if (error == 0) error = errno;
  ::unlink(temp.c_str());
  // The caller names the first fault, not what the clean-up met.
  errno = error;
  return false;
}

std::string WriteFailure(const std::string& path, int error) {
  std::string text = path + " could not be written (" + std::strerror(error) + "); ";
  text +=
      FileSize(path) >= 0 ? "the file there is kept as it was" : "nothing was left in its place";
  return text;
}

std::string ExecutableFolder() {
  std::string exe(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
  // A result that fills the whole buffer may be truncated, so it is treated like a failure and
  // gives an empty string.
  if (n <= 0 || static_cast<size_t>(n) >= exe.size()) return {};
  exe.resize(static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  // For example, "/opt/game/bin/run" gives "/opt/game/bin/".
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

bool CreateFolder(const std::string& path) {
  const std::string p = ResolveHostPath(path);
  // When mkdir fails because the entry is already there, the result is still true if it is a
  // folder; a plain file of that name gives false.
  if (::mkdir(p.c_str(), 0755) == 0) return true;
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MappedFile::Open(const std::string& path) {
  // Closing first means a failed Open leaves nothing open.
  Close();
  const int fd = ::open(ResolveHostPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  void* view = MAP_FAILED;
  // An empty file is never passed to mmap, so view stays MAP_FAILED and Open returns false.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    view = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  // The mapping keeps the file's pages; the descriptor is no longer needed.
  ::close(fd);
  if (view == MAP_FAILED) return false;
  data_ = static_cast<const uint8_t*>(view);
  size_ = static_cast<size_t>(st.st_size);
  return true;
}

void MappedFile::Close() {
  // munmap takes a non-const pointer; the mapping is PROT_READ, so nothing writes through it.
  if (data_ != nullptr) ::munmap(const_cast<uint8_t*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}
