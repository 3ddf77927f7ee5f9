// Image records: one picture per pack member ("....rbp"), a 36-byte header
// and the pixels, raw (RGB565, RGB565 with alpha, 8-bit grey) or as a compact
// JPEG payload with an optional LZSS-compressed alpha plane.
//
// Header, little-endian: magic (4; only the fourth byte, the version digit,
// is looked at), type (4), width (4), height (4), pixel data offset (4, 36),
// virtual width and height (2 + 2, signed), horizontal and vertical trim
// (2 + 2, signed), payload size (4), compressed alpha size (4).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/image.h"

class PackReader;

constexpr size_t kImageRecordHeaderSize = 36;

enum ImageRecordType : uint32_t {
  kRecordRgb565 = 13,      // 2 bytes a pixel
  kRecordRgb565Alpha = 1,  // 2 bytes colour, 1 byte alpha a pixel
  kRecordJbp = 30,         // compact JPEG payload
  kRecordJbpAlpha = 32,    // payload, then the LZSS alpha plane
  kRecordGrey = 90,        // 1 byte a pixel
};

// The member name for a picture: the last extension of the last path
// component replaced by ".rbp" (appended when there is none). False when the
// name or the result does not fit 63 bytes.
bool ImageRecordName(const char* name, char out[64]);

// Fills image from one record held in memory. Returns 1 with the image filled
// (an unknown type, 80 included, gives an image without pixels and still 1);
// 0 when the header's sizes disagree with the record's length or memory runs
// out, the image then left without pixels. The trims are reported when the
// pointers are given.
int DecodeImageRecordBytes(Image& image, const uint8_t* record, size_t size, int16_t* hTrim,
                           int16_t* vTrim);

// Reads the member for name from the pack at packPath and decodes it; the
// image keeps the member name. 0 when the name is too long or the member is
// missing, as above otherwise. Uses one shared read buffer: main thread only.
int DecodeImageRecord(Image& image, const char* name, const std::string& packPath,
                      PackReader& reader, int16_t* hTrim, int16_t* vTrim);
