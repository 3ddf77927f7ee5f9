// The profile-file engine: "[section]" lines and "key=value" lines, CR LF line
// ends. One file is cached at a time; values set reach the disk only through
// ProfileFlush, which replaces the file atomically. Paths are host paths.
#pragma once

#include <cstddef>
#include <cstdint>

int32_t ProfileGetInt(const char* section, const char* key, int32_t defaultValue, const char* path);
// Copies the value (or the default) into dst, which holds maxLength bytes plus
// the NUL; a value longer than maxLength leaves the default. Returns the length
// of what dst holds.
size_t ProfileGetString(const char* section, const char* key, const char* defaultValue, char* dst,
                        size_t maxLength, const char* path);
int ProfileSetString(const char* section, const char* key, const char* value, const char* path);
// Writes the cached file back and drops the cache. Returns false when the file
// could not be written (the old file is then left as it was).
bool ProfileFlush();
// Drops the cache without writing.
void ProfileDiscard();
