// Shared static text buffers. They belong to one thread at a time.
#pragma once

#include <cstddef>

// The Shift-JIS string converted to UTF-16 in one shared buffer, overwritten by
// the next call.
const char16_t* ToWideShared(const char* sjis);

void SetSharedText(const char* text);
// Copies the shared text into dst (at most cap bytes including the NUL).
void GetSharedText(char* dst, size_t cap);
