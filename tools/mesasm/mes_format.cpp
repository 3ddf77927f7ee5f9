/*
 * Holds the one table that maps opcode bytes to operand layouts, and the length rule built on it.
 * MesLayoutOf classifies an opcode. MesInstructionEnd turns that layout into the position after
 * the instruction, and reads the stream only to find a string's NUL or to tell the protagonist
 * speaker form from a named one. Any opcode not listed is kUnknown, which stops a walk.
 */
#include "tools/mesasm/mes_format.h"

// clang-format off
MesLayout MesLayoutOf(uint8_t op) {
  switch (op) {
    case 0x00:
      return MesLayout::kNone;
    case 0x69:
      return MesLayout::kByte;
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x07: case 0x08: case 0x09: case 0x0A:
    case 0x0D: case 0x11: case 0x12: case 0x13: case 0x14: case 0x16: case 0x17: case 0x1A:
    case 0x1C: case 0x1E: case 0x21: case 0x22: case 0x26: case 0x2D:
      return MesLayout::kTwoBytes;
    case 0x30: case 0x31: case 0x32: case 0x33: case 0x35: case 0x36: case 0x38: case 0x3A:
    case 0x3B: case 0x3C: case 0x44: case 0x4C: case 0x4D: case 0x61:
      return MesLayout::kString;
    case 0x4B:
      return MesLayout::kSpeaker;
    case 0x2B: case 0x2C: case 0x2E:
      return MesLayout::kByteString;
    case 0x4F: case 0x50: case 0x52: case 0x53: case 0x5B: case 0x5C: case 0x5D: case 0x5E:
    case 0x5F: case 0x62: case 0x64: case 0x65:
      return MesLayout::kEightBytes;
    default:
      return MesLayout::kUnknown;
  }
}
// clang-format on

namespace {
// Position after the NUL of a string starting at pos, or 0 when none is found.
size_t AfterString(const uint8_t* s, size_t size, size_t pos) {
  // The search starts at pos + 1 or later, so a real result is at least 2 and 0 can safely mean
  // "not found".
  for (size_t i = pos; i < size; ++i) {
    if (s[i] == 0) return i + 1;
  }
  return 0;
}
}  // namespace

size_t MesInstructionEnd(const uint8_t* s, size_t size, size_t pos) {
  // At or past the end there is no instruction, and returning pos tells the caller the walk stops.
  if (pos >= size) return pos;
  size_t end = pos;
  switch (MesLayoutOf(s[pos])) {
    case MesLayout::kNone:
      end = pos + 1;
      break;
    case MesLayout::kByte:
      end = pos + 2;
      break;
    case MesLayout::kTwoBytes:
      end = pos + 3;
      break;
    case MesLayout::kEightBytes:
      end = pos + 9;
      break;
    case MesLayout::kString:
      end = AfterString(s, size, pos + 1);
      break;
    case MesLayout::kSpeaker:
      // Bounds are checked before the selector byte is read. Example: 'K' 0x04 x y at position 10
      // ends at 14.
      if (pos + 1 < size && s[pos + 1] == kSpeakerProtagonist) {
        end = pos + 4;
      } else {
        end = AfterString(s, size, pos + 1);
      }
      break;
    case MesLayout::kByteString:
      end = AfterString(s, size, pos + 2);
      break;
    case MesLayout::kUnknown:
      return pos;
  }
  // Fixed lengths are bounded here. Example: 0x4F at position 95 of a 100-byte stream would end at
  // 104, so pos is returned.
  if (end == 0 || end > size) return pos;
  return end;
}
