// Reads a compiled scenario back: walks the stream with the instruction
// lengths, decodes the operands and lists them in the assembler's syntax, so
// that assembling a listing gives the same bytes again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MesInstruction {
  size_t position = 0;  // in the stream
  size_t length = 0;    // 0 for a code without length (the walk ends there)
  uint8_t code = 0;
  std::string listing;  // one source line, UTF-8
  std::string operand;  // the string operand as stored (shifted text decoded)
};

struct MesListing {
  bool ok = false;
  std::string error;
  std::vector<uint32_t> entries;  // the head's entries
  std::vector<MesInstruction> instructions;
  size_t streamSize = 0;
};

// Fails when the head does not fit or the walk stops before the end of the
// stream (a code without length that is not the last byte, a string without
// its NUL).
MesListing DisassembleMes(const uint8_t* data, size_t size);

// The listing as source text, one instruction a line.
std::string MesListingText(const MesListing& listing);

// Control-flow check of a whole script: every Goto and ChoiceLabel names a
// Label of the file (EqualNoCase). Returns the missing labels.
std::vector<std::string> MissingLabels(const MesListing& listing);
