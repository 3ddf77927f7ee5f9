// The calls of the MP3 encoder library that the converter loads at run time.
// One encode at a time per thread: the library keeps its coder in per-thread
// state, and the input and output run through the caller's functions, which
// are called on the thread that calls MPGE_processFrame.
//
// Order of use: MPGE_initializeWork; MPGE_setConfigure for each item;
// MPGE_detectConfigure (0 = the settings can be encoded); MPGE_processFrame
// until it returns non-zero; MPGE_closeCoder; MPGE_endCoder.
#pragma once

#include <cstdint>

extern "C" {

// Results.
enum : int32_t {
  kMpgeOk = 0,
  kMpgeEnd = 1,         // MPGE_processFrame: the input is used up, output flushed
  kMpgeBadItem = -1,    // unknown item or value
  kMpgeBadConfig = -2,  // MPGE_detectConfigure: the settings cannot be encoded
  kMpgeNotReady = -3,   // called out of order
  kMpgeFailed = -4,     // the coder failed
};

// Configuration items for MPGE_setConfigure(item, value, extra).
enum : uint32_t {
  kMpgeInput = 1,         // value kMpgeUserFunction, extra = MpgeInputRecord*
  kMpgeOutput = 2,        // value kMpgeUserFunction, extra = MpgeWriteFunction
  kMpgeChannelMode = 3,   // value 1 = stereo output, 0 = mono output
  kMpgeBitRate = 4,       // value in kbit/s (8 to 320)
  kMpgeOutputRate = 6,    // value in Hz
  kMpgeCrc = 8,           // value 1 = protect frames with a CRC
  kMpgeOriginal = 9,      // value 1 = set the "original" bit of the frames
  kMpgeHighQuality = 10,  // value 1 = the slower, better psychoacoustic search
};

enum : uint32_t { kMpgeUserFunction = 2 };

// Serves count bytes of PCM into buf; returns 0 while there was data (a short
// remainder is padded with zeros) and 1 when nothing remained.
typedef int32_t (*MpgeReadFunction)(void* buf, uint32_t count);
// Receives one block of MP3 bytes; returns 0.
typedef int32_t (*MpgeWriteFunction)(const void* buf, uint32_t count);

struct MpgeInputRecord {
  MpgeReadFunction read;
  uint32_t totalBytes;
  uint32_t bitsPerSample;  // 8 (unsigned) or 16 (signed, little-endian)
  uint32_t sampleRate;
  uint32_t channels;  // 1 or 2, interleaved
};

int32_t MPGE_initializeWork(void);
int32_t MPGE_setConfigure(uint32_t item, uint32_t value, uintptr_t extra);
// Reads back an item's value into *value.
int32_t MPGE_getConfigure(uint32_t item, uint32_t* value);
int32_t MPGE_detectConfigure(void);
int32_t MPGE_processFrame(void);
int32_t MPGE_closeCoder(void);
int32_t MPGE_endCoder(void);
// Writes the version text (at most 255 bytes plus NUL) and a numeric code.
int32_t MPGE_getVersion(uint32_t* code, char* text);
// Number of coding units the library may use (always 1 here).
int32_t MPGE_getUnitStates(uint32_t* units);

typedef int32_t (*MpgeInitializeWorkFn)(void);
typedef int32_t (*MpgeSetConfigureFn)(uint32_t, uint32_t, uintptr_t);
typedef int32_t (*MpgeGetConfigureFn)(uint32_t, uint32_t*);
typedef int32_t (*MpgeVoidFn)(void);
typedef int32_t (*MpgeGetVersionFn)(uint32_t*, char*);
typedef int32_t (*MpgeGetUnitStatesFn)(uint32_t*);

}  // extern "C"

// The file name under which the converter looks for the library.
#define MPGE_LIBRARY_NAME "gogo.dll"
