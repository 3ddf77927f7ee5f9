// The scenario assembler. Source text, UTF-8, one instruction per line:
//
//   ; a comment runs to the end of the line
//   Label    start
//   Speaker  "明里"            ; shifted text; Speaker * is the protagonist
//   Text     "おはよう。"
//   Figure   0, aki_normal@     ; slot, picture name
//   Calc     5, 1, 3, 0         ; bank, index, value, operation
//   Op       0x4F 1 2 3 4       ; any opcode, operands by its layout
//
// Operands are separated by commas or blanks. A quoted string may hold \\, \"
// and \xNN (a raw byte); a bare word is taken as it stands (backslashes
// included). Numbers are decimal or 0x hexadecimal. The result is the compiled
// file: the entry count, one entry per label (its position), the stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MesAssembly {
  bool ok = false;
  std::vector<uint8_t> bytes;  // the whole compiled file
  int errorLine = 0;           // 1-based source line of the first error
  std::string error;           // "line N: ..." when !ok
};

MesAssembly AssembleMes(const std::string& source);

// Every mnemonic the assembler knows, with its opcode, for listings and tests.
struct MesMnemonic {
  const char* name;
  uint8_t code;
  // Operand pattern: "" none; "1", "2", "12" bytes at 1 and 2; "w" u16 at 1;
  // "s" plain string; "t" shifted string; "bs" byte and string; "js" string
  // after a zero byte; "4", "3", "2" that many 16-bit words at 1, 3, 5, 7.
  const char* operands;
};
const std::vector<MesMnemonic>& MesMnemonics();
const MesMnemonic* FindMnemonicByCode(uint8_t code);
