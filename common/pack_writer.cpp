/*
 * Builds a pack in a temporary file. PackBegin writes a zeroed header and table, PackAdd or
 * PackAddEmpty fill one entry each in memory while blocks are appended, and PackFinish fills the
 * size field, rewrites the table at the start, syncs, closes and renames over the path. Entries
 * never added stay zeroed: no name, sizes 0, stored, offset 0. A failed write marks the pack
 * failed and keeps the first errno; Finish then does not rename, and the destructor removes the
 * temporary file unless Finish cleared tempPath.
 */
#include "common/pack_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/lzss.h"
#include "common/pack_reader.h"

namespace {

void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

bool WriteAll(std::FILE* f, const void* data, size_t size) {
  return size == 0 || std::fwrite(data, 1, size, f) == size;
}

// Marks the pack failed with the first fault's errno (a full disk when the
// write gave none).
void WriteFailed(PackWriter& pack) {
  // An earlier nonzero error is kept; callers zero errno before each write, so 0 here means the
  // write gave none.
  if (!pack.failed || pack.error == 0) pack.error = errno != 0 ? errno : ENOSPC;
  pack.failed = true;
}

}  // namespace

PackWriter::~PackWriter() {
  if (file) {
    std::fclose(file);
    file = nullptr;
  }
  if (!tempPath.empty()) std::remove(tempPath.c_str());
}

std::unique_ptr<PackWriter> PackBegin(const std::string& path, uint32_t count) {
  const uint64_t tableEnd = kPackHeaderSize + uint64_t{kPackEntrySize} * count;
  // For example, 51130564 entries already need 4294967392 bytes of table, beyond what the 32-bit
  // size field can hold.
  if (tableEnd > UINT32_MAX) return nullptr;
  auto pack = std::make_unique<PackWriter>();
  pack->path = path;
  // The process id keeps two processes writing the same pack off one temporary file.
  pack->tempPath = path + ".part" + std::to_string(::getpid());
  pack->file = std::fopen(pack->tempPath.c_str(), "wb");
  if (!pack->file) {
    // Cleared so the destructor does not remove a file this call never made.
    pack->tempPath.clear();
    return nullptr;
  }
  pack->count = count;
  pack->table.assign(tableEnd, 0);
  std::memcpy(pack->table.data(), "RLZ2", 4);
  PutLe32(pack->table.data() + 4, count);
  errno = 0;
  // A failed first write still returns the pack; the failure surfaces from PackFinish.
  if (!WriteAll(pack->file, pack->table.data(), pack->table.size())) WriteFailed(*pack);
  return pack;
}

bool PackAdd(PackWriter& pack, const char* name, const uint8_t* data, size_t size, bool compress) {
  if (!pack.file || pack.next >= pack.count) return false;
  const size_t nameLength = std::strlen(name);
  // An empty name would read as an unfilled entry and never be found.
  if (nameLength == 0 || nameLength >= kPackNameSize) return false;

  std::unique_ptr<uint8_t[]> encoded;
  const uint8_t* block = data;
  size_t stored = size;
  // An empty member is never encoded; with compress set it is entered as LZSS with both sizes 0,
  // which Load accepts.
  if (compress && size != 0) {
    encoded = std::make_unique_for_overwrite<uint8_t[]>(LzssEncodeBound(size));
    stored = LzssEncode(encoded.get(), data, size);
    block = encoded.get();
  }
  const uint64_t end = pack.table.size() + pack.total + stored;
  // Offsets and the header's size field are 32-bit; returning before the write leaves file and
  // table as they were.
  if (size > UINT32_MAX || end > UINT32_MAX) return false;

  errno = 0;
  if (!WriteAll(pack.file, block, stored)) {
    WriteFailed(pack);
    return false;
  }
  uint8_t* e = pack.table.data() + kPackHeaderSize + uint64_t{kPackEntrySize} * pack.next;
  // The rest of the name field is still zero from assign, which gives the NUL.
  std::memcpy(e, name, nameLength);
  PutLe32(e + 64, static_cast<uint32_t>(stored));
  PutLe32(e + 68, static_cast<uint32_t>(size));
  PutLe32(e + 72, compress ? kPackMethodLzss : kPackMethodStored);
  PutLe32(e + 76, static_cast<uint32_t>(pack.total));
  pack.total += stored;
  ++pack.next;
  return true;
}

bool PackAddEmpty(PackWriter& pack) {
  if (!pack.file || pack.next >= pack.count) return false;
  // The table is still zeroed here: only the offset needs filling in.
  uint8_t* e = pack.table.data() + kPackHeaderSize + uint64_t{kPackEntrySize} * pack.next;
  PutLe32(e + 76, static_cast<uint32_t>(pack.total));
  ++pack.next;
  return true;
}

bool PackFinish(PackWriter& pack) {
  if (!pack.file) return false;
  // Load requires this field to equal the file's size.
  PutLe32(pack.table.data() + 8, static_cast<uint32_t>(pack.table.size() + pack.total));
  errno = 0;
  bool ok = !pack.failed && std::fseek(pack.file, 0, SEEK_SET) == 0 &&
            WriteAll(pack.file, pack.table.data(), pack.table.size()) &&
            std::fflush(pack.file) == 0 && ::fsync(fileno(pack.file)) == 0;
  if (!ok && !pack.failed) WriteFailed(pack);
  // The file is closed on every path; a close failure counts only when all before it succeeded.
  if (std::fclose(pack.file) != 0 && ok) {
    WriteFailed(pack);
    ok = false;
  }
  pack.file = nullptr;
  if (ok && std::rename(pack.tempPath.c_str(), pack.path.c_str()) != 0) {
    WriteFailed(pack);
    ok = false;
  }
  if (ok) pack.tempPath.clear();  // nothing left to remove
  return ok;
}
