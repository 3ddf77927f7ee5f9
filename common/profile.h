// The profile-file engine: "[section]" lines and "key=value" lines, CR LF line
// ends. Each file is read once and cached until it is flushed or discarded;
// values set reach the disk only through ProfileFlush, which replaces the file
// atomically and only when a value really changed. A file that is there but
// cannot be read is never replaced. Paths are host paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

int32_t ProfileGetInt(const char* section, const char* key, int32_t defaultValue, const char* path);
// Copies the value (or the default) into dst, which holds maxLength bytes plus
// the NUL; a value longer than maxLength leaves the default. Returns the length
// of what dst holds.
size_t ProfileGetString(const char* section, const char* key, const char* defaultValue, char* dst,
                        size_t maxLength, const char* path);
int ProfileSetString(const char* section, const char* key, const char* value, const char* path);
// Why the file cannot be trusted, for the reader: "cannot be read" when
// something is at the path that could not be read, "is damaged (line N holds
// bytes that are not text)" when it holds control bytes; empty when it was
// read cleanly or is missing. Such a file is never replaced.
std::string ProfileFault(const char* path);
// Writes every cached file that was changed back and drops the caches.
// Returns false when a changed file could not be written, or was there but
// unreadable when it was read (the old file is then left as it was).
bool ProfileFlush();
// The same for one file.
bool ProfileFlush(const char* path);
// Drops the caches (or one file's) without writing.
void ProfileDiscard();
void ProfileDiscard(const char* path);
