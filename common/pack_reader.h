// Reader of ".mlz" pack archives: a 16-byte header, a table of 84-byte entries
// and the members' blocks, each stored or LZSS-compressed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PackEntry {
  char name[65];  // Shift-JIS, '\' separators, NUL-terminated
  uint32_t storedSize;
  uint32_t unpackedSize;
  uint32_t method;  // 1 LZSS, 0 stored
  uint32_t offset;  // from the start of the member data
};

// Holds the table of the archive used last; reading a member of another
// archive replaces it.
class PackReader {
 public:
  // Loads the archive's table unless it is the one held. False when the file is
  // missing or damaged (bad magic, a table or member beyond the end of the
  // file, sizes that disagree); the reader then holds nothing.
  bool Open(const std::string& archivePath);
  const std::string& path() const { return path_; }
  const std::vector<PackEntry>& entries() const { return entries_; }
  // The first entry whose name equals name without regard to ASCII case.
  const PackEntry* Find(const char* name) const;
  // Member data starts here in the file.
  uint64_t dataStart() const { return dataStart_; }
  void Reset();

 private:
  std::string path_;
  std::vector<PackEntry> entries_;
  uint64_t dataStart_ = 0;
};

// A member's bytes, decompressed; nullptr when the archive or member is missing
// or damaged.
std::unique_ptr<uint8_t[]> PackRead(PackReader& reader, const std::string& archivePath,
                                    const char* name, size_t* unpackedSize);

// As PackRead, but a stored member that fits capacity is read into buffer; then
// *borrowed is true and the returned pointer is buffer (owned is left empty).
// Otherwise the bytes are in *owned and the result points into it.
const uint8_t* PackReadInto(PackReader& reader, const std::string& archivePath, const char* name,
                            size_t* unpackedSize, uint8_t* buffer, size_t capacity, bool* borrowed,
                            std::unique_ptr<uint8_t[]>* owned);
