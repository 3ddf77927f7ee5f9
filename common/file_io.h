// Whole-file and part-file routines over host paths (UTF-8, '/'). Every routine
// resolves its path with ResolveHostPath first, so a game folder copied from
// Windows is found whatever the letter case of its components.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

enum FileOrigin { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

// Size in bytes, -1 when the file cannot be found.
int64_t FileSize(const std::string& path);
int FileExists(const std::string& path);
// Bytes read; 0 when the file cannot be opened.
size_t ReadFilePart(const std::string& path, void* dst, int origin, int64_t offset, size_t count);
// A block of size + extra bytes holding the whole file (the extra bytes are
// zeroed), the size stored; nullptr when the file cannot be found or read.
std::unique_ptr<uint8_t[]> LoadFile(const std::string& path, size_t* size, size_t extra = 0);
// mode 1 creates the file anew (truncating); any other mode opens or creates it
// keeping its contents. Bytes written; 0 when the file cannot be opened.
size_t WriteFilePart(const std::string& path, const void* data, int origin, int64_t offset,
                     size_t count, int mode);
// Replaces a whole file safely: writes a temporary file beside it, flushes it
// and renames it over the old one. Returns false and leaves the old file as it
// was when anything fails, with errno saying what failed first (a write that
// took nothing without a reason counts as a full disk).
bool WriteFileAtomic(const std::string& path, const void* data, size_t size);
// The reader's line for a WriteFileAtomic that failed with error: the file,
// why, and that the file there (if any) is as it was.
std::string WriteFailure(const std::string& path, int error);

// Creates one folder (its parent must exist), unless one of that name in any
// letter case is there. True when the folder exists afterwards.
bool CreateFolder(const std::string& path);

// The folder holding the running program's file, ending in '/'; empty when
// the system cannot say.
std::string ExecutableFolder();

// A read-only view of a whole file, mapped into memory and released when the
// object goes or another file is opened.
class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile() { Close(); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // False (and nothing open) when the file cannot be found or read, or is
  // empty.
  bool Open(const std::string& path);
  void Close();
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};
