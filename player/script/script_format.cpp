/*
 * Describes the byte layout of the script stream and decodes its shifted strings. LayoutOf maps
 * each opcode to the shape of its operands, and InstructionEnd uses that shape to find where the
 * next instruction starts. An opcode with no known shape, or an instruction cut off by the end of
 * the stream, gives back the position itself, which callers take as a point the walk cannot pass.
 * DecodeShifted turns a stored string into text by adding 0x20 to each byte.
 */
#include "player/script/script_format.h"

// clang-format off
OperandLayout LayoutOf(uint8_t op) {
  switch (op) {
    case 0x00:
      return OperandLayout::kNone;
    case 0x69:
      return OperandLayout::kByte;
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x07: case 0x08: case 0x09: case 0x0A:
    case 0x0D: case 0x11: case 0x12: case 0x13: case 0x14: case 0x16: case 0x17: case 0x1A:
    case 0x1C: case 0x1E: case 0x21: case 0x22: case 0x26: case 0x2D:
      return OperandLayout::kTwoBytes;
    case 0x30: case 0x31: case 0x32: case 0x33: case 0x35: case 0x36: case 0x38: case 0x3A:
    case 0x3B: case 0x3C: case 0x44: case 0x4C: case 0x4D: case 0x61:
      return OperandLayout::kString;
    case 0x4B:
      return OperandLayout::kSpeaker;
    case 0x2B: case 0x2C: case 0x2E:
      return OperandLayout::kByteString;
    case 0x4F: case 0x50: case 0x52: case 0x53: case 0x5B: case 0x5C: case 0x5D: case 0x5E:
    case 0x5F: case 0x62: case 0x64: case 0x65:
      return OperandLayout::kEightBytes;
    default:
      // Unlisted opcodes have no known length, so a walk stops on them.
      return OperandLayout::kNoLength;
  }
}
// clang-format on

namespace {

// Position after the NUL of the string at from, or 0 when the stream ends first.
size_t AfterString(const uint8_t* s, size_t size, size_t from) {
  for (size_t i = from; i < size; ++i) {
    if (s[i] == 0) return i + 1;
  }
  // 0 can stand for failure because a real end is always past from, and from is at least 1.
  return 0;
}

}  // namespace

size_t InstructionEnd(const uint8_t* s, size_t size, size_t pos) {
  if (pos >= size) return pos;
  size_t end = 0;
  switch (LayoutOf(s[pos])) {
    case OperandLayout::kNone:
      end = pos + 1;
      break;
    case OperandLayout::kByte:
      end = pos + 2;
      break;
    case OperandLayout::kTwoBytes:
      end = pos + 3;
      break;
    case OperandLayout::kEightBytes:
      end = pos + 9;
      break;
    case OperandLayout::kString:
      end = AfterString(s, size, pos + 1);
      break;
    case OperandLayout::kSpeaker:
      // A speaker either names a fixed speaker by a marker byte and two more bytes (4 in all) or
      // gives its name as a string.
      end = pos + 1 < size && s[pos + 1] == kSpeakerFixedName ? pos + 4
                                                              : AfterString(s, size, pos + 1);
      break;
    case OperandLayout::kByteString:
      end = AfterString(s, size, pos + 2);
      break;
    case OperandLayout::kNoLength:
      return pos;
  }
  // This also catches fixed layouts that run past the stream: eight-byte operands starting 5 bytes
  // before the end give back pos.
  return end == 0 || end > size ? pos : end;
}

size_t DecodeShifted(const char* shifted, char* out, size_t cap) {
  size_t n = 0;
  for (const char* p = shifted; *p != 0; ++p) {
    // A stored 0xE0 becomes 0 and ends the text early.
    const char c = static_cast<char>(static_cast<uint8_t>(*p) + 0x20);
    if (c == 0) break;
    if (n + 1 < cap) out[n] = c;
    ++n;
  }
  // The full length is returned even when the text is cut: cap 4 and 6 characters write 3 and a
  // NUL, and return 6.
  if (cap > 0) out[n < cap ? n : cap - 1] = 0;
  return n;
}

std::string DecodeShifted(const char* shifted) {
  std::string text;
  for (const char* p = shifted; *p != 0; ++p) {
    const char c = static_cast<char>(static_cast<uint8_t>(*p) + 0x20);
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}
