// Reader of ".mlz" pack archives: a 16-byte header, a table of 84-byte entries
// and the members' blocks, each stored or LZSS-compressed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

constexpr size_t kPackHeaderSize = 16;
constexpr size_t kPackEntrySize = 84;
constexpr size_t kPackNameSize = 64;  // name field, NUL included
constexpr uint32_t kPackMethodStored = 0;
constexpr uint32_t kPackMethodLzss = 1;

struct PackEntry {
  char name[kPackNameSize + 1];  // Shift-JIS, '\' separators, NUL-terminated
  uint32_t storedSize;
  uint32_t unpackedSize;
  uint32_t method;  // 1 LZSS, 0 stored
  uint32_t offset;  // from the start of the member data
};

// Holds the table of the archive used last; reading a member of another
// archive replaces it. The held table is also reloaded when the file's size or
// modification time has changed since it was read.
class PackReader {
 public:
  // Loads the archive's table unless it is the one held. False when the file is
  // missing or damaged (bad magic, a table or member beyond the end of the
  // file, sizes that disagree); the reader then holds nothing and error() says
  // why.
  bool Open(const std::string& archivePath);
  const std::string& path() const { return path_; }
  const std::vector<PackEntry>& entries() const { return entries_; }
  // The first entry whose name equals name without regard to ASCII case.
  // Found through a table of the names' hashes: a voice pack of tens of
  // thousands of members answers as fast as one of a hundred.
  const PackEntry* Find(const char* name) const;
  // Member data starts here in the file.
  uint64_t dataStart() const { return dataStart_; }
  // The file the table was read from (the archive path with its letter case
  // resolved).
  const std::string& filePath() const { return filePath_; }
  // Why the last Open or read failed; empty after a success.
  const std::string& error() const { return error_; }
  void SetError(std::string message) { error_ = std::move(message); }
  void Reset();

 private:
  bool Load(const std::string& archivePath);

  std::string path_;
  std::string filePath_;
  std::vector<PackEntry> entries_;
  // The named entries by the hash of their name without case, in an open
  // table of at least twice as many slots (linear probing): each slot holds
  // the hash's upper half and the entry's index + 1, 0 when the slot is free.
  // Entries go in in index order, so the first one of a name is met first.
  std::vector<std::pair<uint32_t, uint32_t>> byName_;
  uint64_t dataStart_ = 0;
  int64_t fileSize_ = -1;
  int64_t fileTime_ = 0;
  std::string error_;
};

// A member's bytes, decompressed; nullptr when the archive or member is missing
// or damaged (a short read, or an LZSS block that does not decode to exactly
// its unpacked size).
std::unique_ptr<uint8_t[]> PackRead(PackReader& reader, const std::string& archivePath,
                                    const char* name, size_t* unpackedSize);

// As PackRead, but a stored member that fits capacity is read into buffer; then
// *borrowed is true and the returned pointer is buffer (owned is left empty).
// Otherwise the bytes are in *owned and the result points into it.
const uint8_t* PackReadInto(PackReader& reader, const std::string& archivePath, const char* name,
                            size_t* unpackedSize, uint8_t* buffer, size_t capacity, bool* borrowed,
                            std::unique_ptr<uint8_t[]>* owned);

// Reads the member of an open reader's table (entry from entries()).
std::unique_ptr<uint8_t[]> PackReadEntry(PackReader& reader, const PackEntry& entry);
