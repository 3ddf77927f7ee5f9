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
// was when anything fails.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size);

// The folder holding the running program's file, ending in '/'; empty when
// the system cannot say.
std::string ExecutableFolder();
