// The compiled scenario format as the player reads it: a u32 count E, E u32
// entries the player skips, then the instruction stream. An instruction is an
// opcode byte and its operands (unaligned little-endian 16-bit words, bytes
// and NUL-terminated strings); its length follows from the opcode alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/little_endian.h"

enum ScriptOpcode : uint8_t {
  kOpIf = 0x02,
  kOpMessageNumber = 0x03,
  kOpSetDayPhase = 0x04,
  kOpMusic = 0x05,
  kOpPageWait = 0x07,
  kOpChoiceBegin = 0x08,
  kOpChoiceShow = 0x09,
  kOpEffect = 0x0D,
  kOpStopMusic = 0x11,
  kOpWait = 0x12,
  kOpDayEnd = 0x17,
  kOpEndingRoll = 0x1C,
  kOpEndIf = 0x1E,
  kOpRandom = 0x22,
  kOpWeather = 0x26,
  kOpFigure = 0x2B,
  kOpFigureOverlay = 0x2C,
  kOpJumpScript = 0x2E,
  kOpBackground = 0x30,
  kOpOverlaySource = 0x31,
  kOpLabel = 0x35,
  kOpVoice = 0x36,
  kOpMovie = 0x38,
  kOpGoto = 0x3A,
  kOpChoiceLabel = 0x44,
  kOpSpeaker = 0x4B,
  kOpText = 0x4C,
  kOpChoiceText = 0x4D,
  kOpOverlayPaste = 0x52,
  kOpOverlaySetup = 0x53,
  kOpSoundEffect = 0x5B,
  kOpCalc = 0x5C,
  kOpCopyVariable = 0x5D,
  kOpAddVariable = 0x5E,
  kOpCompare = 0x5F,
  kOpBackgroundMove = 0x62,
  kOpFigurePlace = 0x64,
  kOpFigureMove = 0x65,
};

// The byte after 'K' that stands for the protagonist's fixed name.
constexpr uint8_t kSpeakerFixedName = 0x04;

// How an opcode's operands are laid out after it.
enum class OperandLayout : uint8_t {
  kNone,        // the opcode alone (0x00)
  kByte,        // one byte
  kTwoBytes,    // two bytes (or one u16)
  kString,      // a NUL-terminated string
  kSpeaker,     // 0x04 and two bytes, or a NUL-terminated string
  kByteString,  // one byte, then a NUL-terminated string
  kEightBytes,  // four u16 words
  kNoLength,    // unknown code: a walk cannot pass it
};

OperandLayout LayoutOf(uint8_t opcode);

// The position of the instruction after the one at pos. Returns pos itself for
// a code without length, for pos at or past the end, and for an instruction
// that would run past the end of the stream (a string without its NUL).
size_t InstructionEnd(const uint8_t* stream, size_t size, size_t pos);

// Shifted strings keep every byte 0x20 below the text it stands for.
// Decodes at most cap - 1 bytes into out (always terminated); a byte that
// decodes to NUL ends the text. Returns the bytes the full text would need, so
// a result of cap or more means it was cut.
size_t DecodeShifted(const char* shifted, char* out, size_t cap);
std::string DecodeShifted(const char* shifted);
