// Writer of ".mlz" pack archives. The header and the table are written as a
// placeholder first, the members' blocks follow in the order they are added,
// and PackFinish writes the header and the table again. Everything goes to a
// temporary file beside the pack, which replaces the pack only when the whole
// archive was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct PackWriter {
  std::string path;
  std::string tempPath;
  std::FILE* file = nullptr;
  std::vector<uint8_t> table;  // header and entry table
  uint32_t count = 0;          // entries declared
  uint32_t next = 0;           // entries filled
  uint64_t total = 0;          // stored bytes so far: the next member's offset
  bool failed = false;         // a write failed; PackFinish will not replace the pack
  int error = 0;               // errno of the first write that failed

  PackWriter() = default;
  PackWriter(const PackWriter&) = delete;
  PackWriter& operator=(const PackWriter&) = delete;
  // Abandons an unfinished pack: the temporary file is removed.
  ~PackWriter();
};

// Starts a pack of count entries at path (a host path). nullptr when the
// temporary file cannot be created.
std::unique_ptr<PackWriter> PackBegin(const std::string& path, uint32_t count);

// Appends a member, LZSS-compressed when compress is set (an empty member is
// entered with both sizes 0). False, leaving the pack as it was, when the
// table is full, the name (Shift-JIS) is empty or does not fit 63 bytes, or the archive
// would pass 4 GiB; false too when the write fails, which also fails the pack.
bool PackAdd(PackWriter& pack, const char* name, const uint8_t* data, size_t size, bool compress);

// Enters an entry that holds nothing at the next index: no name, no data,
// both sizes 0, stored, its offset the running total. No name finds it. False
// when the table is full.
bool PackAddEmpty(PackWriter& pack);

// Completes the header and table and puts the pack in place. False (leaving any
// earlier file at path untouched) when a write failed.
bool PackFinish(PackWriter& pack);
