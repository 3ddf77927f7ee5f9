// The compiled scenario format: a u32 count E, E u32 entries, then the
// instruction stream. Positions are offsets into the stream. This table is the
// one the assembler writes and the disassembler reads; it must agree byte for
// byte with the player's instruction lengths.
#pragma once

#include <cstddef>
#include <cstdint>

// How the operands of an opcode are laid out after the opcode byte.
enum class MesLayout {
  kNone,        // opcode alone (0x00)
  kByte,        // one byte ('i')
  kTwoBytes,    // two bytes
  kString,      // NUL-terminated string
  kSpeaker,     // 0x04 and two bytes, or a NUL-terminated string ('K')
  kByteString,  // one byte, then a NUL-terminated string
  kEightBytes,  // four 16-bit words
  kUnknown,     // no length: a walk cannot pass it
};

MesLayout MesLayoutOf(uint8_t opcode);

// The position after the instruction at pos, or pos itself when the opcode has
// no length. Returns pos also when the instruction would run past size (a NUL
// missing at the end of the stream).
size_t MesInstructionEnd(const uint8_t* stream, size_t size, size_t pos);

// Shifted strings store every byte 0x20 lower than the text it stands for.
inline uint8_t ShiftDown(uint8_t b) {
  return static_cast<uint8_t>(b - 0x20);
}
inline uint8_t ShiftUp(uint8_t b) {
  return static_cast<uint8_t>(b + 0x20);
}

// The byte after 'K' that selects the protagonist's fixed name.
inline constexpr uint8_t kSpeakerProtagonist = 0x04;

// Bounds of the records the player keeps these operands in.
inline constexpr size_t kMaxLabelBytes = 23;
inline constexpr size_t kMaxChoiceTextBytes = 47;
inline constexpr size_t kMaxChoiceOptions = 4;
inline constexpr int kMaxFigureSlot = 3;
inline constexpr size_t kMaxNameBytes = 31;  // picture and script names
inline constexpr size_t kMaxVoiceNameBytes = 63;
inline constexpr int kMaxWeatherStrength = 4;
