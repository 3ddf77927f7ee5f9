/*
 * Parses a pack's header and entry table into a PackReader, checks every entry against the file's
 * size, and builds a case-insensitive hash index over the names. Open keeps the held table when
 * the same path's file still has the recorded size and modification time; otherwise it resets and
 * loads, and a failed load resets again so no partial table stays. PackReadEntry reads a block at
 * dataStart plus the entry's offset and, for LZSS, decodes it into a buffer of the unpacked size,
 * failing unless exactly that many bytes come out. PackRead and PackReadInto open, find and read
 * in one call, leaving any failure's message on the reader.
 */
#include "common/pack_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "common/file_io.h"
#include "common/host_path.h"
#include "common/little_endian.h"
#include "common/lzss.h"
#include "common/sjis_string.h"

namespace {

// size stays -1 for a path that is missing or not a regular file; time is the modification time in
// nanoseconds.
struct FileStamp {
  int64_t size = -1;
  int64_t time = 0;
};

// Uses stat, which follows symbolic links, so a link to a regular file stamps as that file.
FileStamp Stamp(const std::string& path) {
  FileStamp stamp;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    stamp.size = st.st_size;
    // Seconds and nanoseconds are combined so that two same-size writes within one second still
    // differ, where the file system keeps nanoseconds.
    stamp.time = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }
  return stamp;
}

// Reads exactly count bytes at offset; false on any shortfall.
bool ReadAt(const std::string& path, uint64_t offset, void* dst, size_t count) {
  return ReadFilePart(path, dst, kFromStart, static_cast<int64_t>(offset), count) == count;
}

// For example, "entry 3 ("bgm.ogg")", the prefix of Load's per-entry messages.
std::string EntryLabel(size_t index, const PackEntry& entry) {
  return "entry " + std::to_string(index) + " (\"" + entry.name + "\")";
}

}  // namespace

namespace {

// FNV-1a over the name with ASCII letters folded to lower case: names that
// are equal without regard to case hash alike.
uint64_t NameHash(const char* name) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    // Only 'A' to 'Z' are folded; every other byte, including those of 0x80 and above, is hashed
    // unchanged.
    const unsigned char c = *p >= 'A' && *p <= 'Z' ? static_cast<unsigned char>(*p + 32) : *p;
    h = (h ^ c) * 0x100000001b3ull;
  }
  return h;
}

}  // namespace

// error_ is left alone, so a failure's message outlives the Reset that follows it in Open.
void PackReader::Reset() {
  path_.clear();
  filePath_.clear();
  entries_.clear();
  byName_.clear();
  dataStart_ = 0;
  fileSize_ = -1;
  fileTime_ = 0;
}

bool PackReader::Open(const std::string& archivePath) {
  // Held paths compare exactly: on this system two names that differ in
  // letter case may be two files.
  if (!path_.empty() && path_ == archivePath) {
    // The resolved file is stamped, not archivePath; a deleted file stamps size -1, never equal to
    // a loaded size, so the reload runs and reports it.
    FileStamp now = Stamp(filePath_);
    if (now.size == fileSize_ && now.time == fileTime_) {
      error_.clear();
      return true;
    }
  }
  // Load fills entries_ before it has checked them all, so it must start from an empty reader.
  Reset();
  if (Load(archivePath)) {
    error_.clear();
    return true;
  }
  Reset();
  return false;
}

bool PackReader::Load(const std::string& archivePath) {
  // A pack copied from another system may differ in the letter case of its
  // path; the resolved name is kept for the member reads.
  const std::string file = ResolveHostPath(archivePath);
  FileStamp stamp = Stamp(file);
  if (stamp.size < 0) {
    error_ = "cannot open the file";
    return false;
  }
  const uint64_t size = static_cast<uint64_t>(stamp.size);
  uint8_t header[kPackHeaderSize];
  if (size < kPackHeaderSize || !ReadAt(file, 0, header, sizeof header)) {
    error_ = "truncated header (" + std::to_string(size) + " bytes)";
    return false;
  }
  if (std::memcmp(header, "RLZ", 3) != 0 || (header[3] != '2' && header[3] != '3')) {
    error_ = "bad magic (not an RLZ2 pack)";
    return false;
  }
  const uint32_t count = ReadU32(header + 4);
  // 64-bit arithmetic: 84 x N overflows 32 bits from N = 51130564 on.
  const uint64_t tableEnd = kPackHeaderSize + uint64_t{kPackEntrySize} * count;
  if (tableEnd > size) {
    error_ = "entry table of " + std::to_string(count) + " entries does not fit the file (" +
             std::to_string(size) + " bytes)";
    return false;
  }
  const uint32_t declared = ReadU32(header + 8);
  // declared is 32-bit, so a file of 4 GiB or more never matches and is rejected. This also bounds
  // count to about 51 million, so the index + 1 stored in byName_ cannot wrap.
  if (declared != size) {
    error_ = "header size field " + std::to_string(declared) + " disagrees with the file size " +
             std::to_string(size);
    return false;
  }
  std::vector<uint8_t> table(tableEnd - kPackHeaderSize);
  // A pack of zero entries has an empty table and skips the read.
  if (!table.empty() && !ReadAt(file, kPackHeaderSize, table.data(), table.size())) {
    error_ = "cannot read the entry table";
    return false;
  }
  const uint64_t dataSize = size - tableEnd;
  entries_.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* raw = table.data() + uint64_t{kPackEntrySize} * i;
    PackEntry& e = entries_[i];
    std::memcpy(e.name, raw, kPackNameSize);
    // The 64-byte field need not hold a NUL; the extra byte ends the name either way. Bytes 80 to
    // 83 of each entry are not read.
    e.name[kPackNameSize] = '\0';
    e.storedSize = ReadU32(raw + 64);
    e.unpackedSize = ReadU32(raw + 68);
    e.method = ReadU32(raw + 72);
    e.offset = ReadU32(raw + 76);
    if (e.method != kPackMethodStored && e.method != kPackMethodLzss) {
      error_ = EntryLabel(i, e) + ": unknown method " + std::to_string(e.method);
      return false;
    }
    // The sum is taken in 64 bits so that a large offset plus size cannot wrap past the check;
    // offsets count from the end of the table.
    if (uint64_t{e.offset} + e.storedSize > dataSize) {
      error_ = EntryLabel(i, e) + ": block at " + std::to_string(e.offset) + " of " +
               std::to_string(e.storedSize) + " bytes runs past the end of the file";
      return false;
    }
    if (e.method == kPackMethodStored && e.storedSize != e.unpackedSize) {
      error_ = EntryLabel(i, e) + ": stored member with stored size " +
               std::to_string(e.storedSize) + " but unpacked size " +
               std::to_string(e.unpackedSize);
      return false;
    }
    // For example, a 10-byte LZSS block may claim at most 80 unpacked bytes.
    if (e.method == kPackMethodLzss && e.unpackedSize > LzssMaxUnpacked(e.storedSize)) {
      error_ = EntryLabel(i, e) + ": unpacked size " + std::to_string(e.unpackedSize) +
               " is more than " + std::to_string(e.storedSize) + " LZSS bytes can hold";
      return false;
    }
  }
  // An unfilled entry has an empty name and is never found.
  size_t slots = 16;
  while (slots < size_t{count} * 2) slots *= 2;
  // Slots double from 16 until they are at least twice the count (100 entries get 256), a power of
  // two so a mask picks the slot, and at least half stay free so every probe reaches an empty
  // slot.
  byName_.assign(slots, {0, 0});
  for (uint32_t i = 0; i < count; ++i) {
    if (entries_[i].name[0] == '\0') continue;
    const uint64_t h = NameHash(entries_[i].name);
    size_t at = h & (slots - 1);
    while (byName_[at].second != 0) at = (at + 1) & (slots - 1);
    // The low bits of the hash pick the start slot; its upper half is kept to reject most other
    // names without comparing strings.
    byName_[at] = {static_cast<uint32_t>(h >> 32), i + 1};
  }
  // Member state is set only after every check has passed; path_ keeps the name as given for
  // Open's comparison.
  path_ = archivePath;
  filePath_ = file;
  dataStart_ = tableEnd;
  fileSize_ = stamp.size;
  fileTime_ = stamp.time;
  return true;
}

const PackEntry* PackReader::Find(const char* name) const {
  if (byName_.empty()) return nullptr;
  const uint64_t h = NameHash(name);
  const size_t mask = byName_.size() - 1;
  // A probe ends at the first free slot; slots whose stored upper half differs are skipped, and
  // the full case-free comparison confirms a match.
  for (size_t at = h & mask; byName_[at].second != 0; at = (at + 1) & mask) {
    if (byName_[at].first != static_cast<uint32_t>(h >> 32)) continue;
    const PackEntry& e = entries_[byName_[at].second - 1];
    if (EqualNoCase(e.name, name)) return &e;
  }
  return nullptr;
}

// Uses the reader's current filePath and dataStart without reopening, so entry must come from the
// table now held.
std::unique_ptr<uint8_t[]> PackReadEntry(PackReader& reader, const PackEntry& entry) {
  auto stored = std::make_unique_for_overwrite<uint8_t[]>(entry.storedSize);
  if (entry.storedSize != 0 && !ReadAt(reader.filePath(), reader.dataStart() + entry.offset,
                                       stored.get(), entry.storedSize)) {
    reader.SetError(std::string("cannot read the block of \"") + entry.name + "\"");
    return nullptr;
  }
  // A stored member's block is already its content; Load checked that both of its sizes agree.
  if (entry.method == kPackMethodStored) return stored;
  auto unpacked = std::make_unique_for_overwrite<uint8_t[]>(entry.unpackedSize);
  LzssDecodeResult r =
      LzssDecodeChecked(unpacked.get(), entry.unpackedSize, stored.get(), entry.storedSize);
  // Reasons are tested in order: overrun, then truncation, then a short result (unpackedSize 100,
  // written 90 gives "ends after 90 of 100 bytes").
  if (r.overrun || r.truncated || r.written != entry.unpackedSize) {
    std::string why = r.overrun     ? "would write past its unpacked size"
                      : r.truncated ? "ends inside a match"
                                    : "ends after " + std::to_string(r.written) + " of " +
                                          std::to_string(entry.unpackedSize) + " bytes";
    reader.SetError(std::string("LZSS block of \"") + entry.name + "\" " + why);
    return nullptr;
  }
  return unpacked;
}

std::unique_ptr<uint8_t[]> PackRead(PackReader& reader, const std::string& archivePath,
                                    const char* name, size_t* unpackedSize) {
  if (!reader.Open(archivePath)) return nullptr;
  const PackEntry* entry = reader.Find(name);
  if (!entry) {
    reader.SetError(std::string("no member \"") + name + "\"");
    return nullptr;
  }
  auto bytes = PackReadEntry(reader, *entry);
  // The size is written only on success, and only when the caller asked for it.
  if (bytes && unpackedSize) *unpackedSize = entry->unpackedSize;
  return bytes;
}

const uint8_t* PackReadInto(PackReader& reader, const std::string& archivePath, const char* name,
                            size_t* unpackedSize, uint8_t* buffer, size_t capacity, bool* borrowed,
                            std::unique_ptr<uint8_t[]>* owned) {
  *borrowed = false;
  // Both outputs are cleared first, so every failure returns with *borrowed false and *owned
  // empty.
  owned->reset();
  if (!reader.Open(archivePath)) return nullptr;
  const PackEntry* entry = reader.Find(name);
  if (!entry) {
    reader.SetError(std::string("no member \"") + name + "\"");
    return nullptr;
  }
  // Only a stored member goes straight into the caller's buffer; an LZSS member, or one too large,
  // is always allocated.
  if (entry->method == kPackMethodStored && entry->storedSize <= capacity && buffer) {
    if (entry->storedSize != 0 &&
        !ReadAt(reader.filePath(), reader.dataStart() + entry->offset, buffer, entry->storedSize)) {
      reader.SetError(std::string("cannot read the block of \"") + name + "\"");
      return nullptr;
    }
    *borrowed = true;
    if (unpackedSize) *unpackedSize = entry->storedSize;
    return buffer;
  }
  *owned = PackReadEntry(reader, *entry);
  if (!*owned) return nullptr;
  if (unpackedSize) *unpackedSize = entry->unpackedSize;
  return owned->get();
}
