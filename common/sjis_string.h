// Shift-JIS aware byte-string routines. Strings are NUL-terminated code page
// 932 text: a byte in 0x81-0x9F or 0xE0-0xFC starts a double-byte character.
// These routines are for names inside the data; host paths (UTF-8) must never
// be passed to them, since a UTF-8 continuation byte looks like a lead byte.
#pragma once

#include <cstddef>
#include <cstdint>

int IsLeadByte(unsigned char b);

size_t StringLength(const char* s);
// Returns the position of the copied NUL in dst.
char* StringCopy(char* dst, const char* src);
char* StringAppend(char* dst, const char* src);
// Bounded forms: never write more than cap bytes (NUL included); the text is
// cut at a character boundary. Return the length written.
size_t StringCopyBounded(char* dst, size_t cap, const char* src);
size_t StringAppendBounded(char* dst, size_t cap, const char* src);

// Last position of the single-byte character c, skipping double-byte
// characters (a trail byte never matches); nullptr when absent.
const char* FindLastChar(const char* s, char c);
char* FindLastChar(char* s, char c);

// ASCII letters compared without case, double-byte characters exactly.
int EqualNoCase(const char* a, const char* b);
int StartsWithNoCase(const char* text, const char* prefix);

// Copies from src into dst (at most cap - 1 bytes, always NUL-terminated)
// until NUL or one of the delimiters (not consumed). A double quote starts a
// quoted run copied without the quotes and without delimiter tests. With
// skipBlanks, spaces and tabs are dropped and CR LF pairs skipped. Returns the
// position in src where reading stopped.
const char* ReadToken(const char* src, char* dst, size_t cap, const char* delimiters,
                      bool skipBlanks);

// Decimal (read right to left, non-digits take a place) or "0x" hexadecimal.
// Returns -1 when no sign was found, 0 for '+', 1 for '-'.
int ParseNumber(const char* text, int32_t* value);
