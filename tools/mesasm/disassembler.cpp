/*
 * Turns a compiled scenario back into assembler source. DisassembleMes checks the head, copies the
 * entry table, then walks the stream with MesInstructionEnd and hands each instruction to
 * Describe. Describe writes the listing line and, for string operands, the decoded operand. It
 * falls back to the raw "Op 0xNN ..." form whenever the mnemonic form would drop a nonzero byte,
 * so assembling the listing gives the same stream again. MesListingText joins the lines of a
 * finished listing, and MissingLabels checks its string operands.
 */
#include "tools/mesasm/disassembler.h"

#include <cstdio>

#include "common/little_endian.h"
#include "common/sjis_string.h"
#include "tools/mesasm/assembler.h"
#include "tools/mesasm/mes_format.h"
#include "common/sjis_convert.h"

namespace {

// A string operand quoted for the assembler: UTF-8 where the bytes are valid
// Shift-JIS text that converts back to the same bytes, \xNN for every byte
// otherwise. Code page 932 holds some characters twice (the NEC-selected rows
// 0xED-0xEE repeat the 0xFA-0xFC rows), and the way back picks one of them.
std::string Quote(const std::string& sjis) {
  std::string utf8, back;
  // Text counts as plain only if it survives Shift-JIS to UTF-8 and back unchanged. A code-page
  // character with a twin is therefore written as escapes instead of being replaced by its twin on
  // reassembly.
  bool plain = SjisToUtf8(sjis, &utf8) && Utf8ToSjis(utf8, &back) && back == sjis;
  // Control bytes and 0x7F also force the escaped form. Bytes 0x80 and above pass this test and
  // were already judged by the round trip.
  for (unsigned char c : sjis) plain = plain && c >= 0x20 && c != 0x7F;
  std::string out = "\"";
  if (plain) {
    for (char c : utf8) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
  } else {
    char buf[8];
    // Every byte is escaped, not just the offending one: bytes 41 0A become "\x41\x0A".
    for (unsigned char c : sjis) {
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out + "\"";
}

std::string Num(long v) {
  return std::to_string(v);
}
std::string Hex(uint8_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", v);
  return buf;
}

// Undoes the 0x20 shift byte by byte, wrapping modulo 256 like ShiftUp.
std::string Unshift(const std::string& stored) {
  std::string s;
  for (unsigned char c : stored) s += static_cast<char>(ShiftUp(c));
  return s;
}

// Lists one instruction; the mnemonic form only when it stores every byte the
// instruction holds, the raw form otherwise.
void Describe(const uint8_t* p, size_t length, MesInstruction* ins) {
  const uint8_t code = p[0];
  const MesLayout layout = MesLayoutOf(code);
  const MesMnemonic* m = FindMnemonicByCode(code);
  std::string ops = m ? m->operands : "";
  std::string raw = "Op " + Hex(code);
  std::string stored;
  switch (layout) {
    case MesLayout::kNone:
    case MesLayout::kUnknown:
      ins->listing = raw;
      return;
    // Byte operands are always listed in raw form, whatever the mnemonic table holds.
    case MesLayout::kByte:
      ins->listing = raw + " " + Num(p[1]);
      return;
    case MesLayout::kTwoBytes: {
      raw += " " + Num(p[1]) + " " + Num(p[2]);
      if (!m) break;
      if (ops == "w") {
        ins->listing = std::string(m->name) + " " + Num(ReadU16(p + 1));
        return;
      }
      // Each digit of the pattern lists that operand byte, and a byte the pattern skips must be
      // zero because the mnemonic form writes it as zero. Example: with pattern "1", bytes 5, 0
      // list as the name and 5, while bytes 5, 2 give "Op 0xNN 5 2".
      bool used[2] = {false, false};
      std::string text = m->name;
      for (char c : ops) {
        used[c - '1'] = true;
        text += " " + Num(p[c - '0']);
      }
      if ((!used[0] && p[1] != 0) || (!used[1] && p[2] != 0)) break;
      ins->listing = text;
      return;
    }
    case MesLayout::kEightBytes: {
      std::string text = m ? m->name : "";
      raw += "";
      // The first pattern digit is how many words the mnemonic writes, and the remaining words
      // must be zero. Example: with pattern "2", words 5, 1, 0, 0 list as "Name 5 1", but a third
      // word of 7 forces the raw form.
      size_t words = m ? static_cast<size_t>(ops[0] - '0') : 0;
      bool clean = m != nullptr;
      for (size_t i = 0; i < 4; ++i) {
        long v = ReadU16(p + 1 + 2 * i);
        raw += " " + Num(v);
        if (i < words)
          text += " " + Num(v);
        else if (v != 0)
          clean = false;
      }
      if (clean) {
        ins->listing = text;
        return;
      }
      break;
    }
    case MesLayout::kString:
      // length counts the opcode and the NUL, so the string body is length − 2 bytes.
      stored.assign(reinterpret_cast<const char*>(p + 1), length - 2);
      raw += " " + Quote(stored);
      if (!m) break;
      if (ops == "t") {
        // The operand keeps the decoded text even when the raw form is chosen below.
        ins->operand = Unshift(stored);
        // A blank cannot be written back through the shifted form.
        if (ins->operand.find(' ') != std::string::npos) break;
        ins->listing = std::string(m->name) + " " + Quote(ins->operand);
      } else {
        ins->operand = stored;
        ins->listing = std::string(m->name) + " " + Quote(stored);
      }
      return;
    case MesLayout::kSpeaker:
      // The protagonist form is a fixed four bytes. Its two trailing bytes are listed only when
      // nonzero, so the usual case reads just "Speaker *".
      if (p[1] == kSpeakerProtagonist) {
        ins->listing = "Speaker *";
        if (p[2] != 0 || p[3] != 0) ins->listing += " " + Num(p[2]) + " " + Num(p[3]);
        return;
      }
      stored.assign(reinterpret_cast<const char*>(p + 1), length - 2);
      ins->operand = Unshift(stored);
      ins->listing = "Speaker " + Quote(ins->operand);
      // The raw form keeps the stored, still-shifted bytes.
      if (ins->operand.find(' ') != std::string::npos) ins->listing = raw + " " + Quote(stored);
      return;
    case MesLayout::kByteString:
      // The opcode and the byte operand come before the string, so the body is length − 3 bytes.
      stored.assign(reinterpret_cast<const char*>(p + 2), length - 3);
      ins->operand = stored;
      raw += " " + Num(p[1]) + " " + Quote(stored);
      if (!m) break;
      if (ops == "js") {
        // The "js" form always writes a zero byte, so any other value needs the raw form.
        if (p[1] != 0) break;
        ins->listing = std::string(m->name) + " " + Quote(stored);
      } else {
        ins->listing = std::string(m->name) + " " + Num(p[1]) + " " + Quote(stored);
      }
      return;
  }
  // Reached through break: no mnemonic, or the mnemonic form would lose bytes.
  ins->listing = raw;
}

}  // namespace

MesListing DisassembleMes(const uint8_t* data, size_t size) {
  MesListing out;
  if (size < 4) {
    out.error = "shorter than its head";
    return out;
  }
  const uint32_t count = ReadU32(data);
  // Dividing instead of multiplying keeps count × 4 from overflowing. Example: a 10-byte file
  // leaves 6 bytes after the count, room for one entry.
  if (count > (size - 4) / 4) {
    out.error = "entry count " + std::to_string(count) + " runs past the end";
    return out;
  }
  for (uint32_t i = 0; i < count; ++i) out.entries.push_back(ReadU32(data + 4 + 4 * i));
  const uint8_t* stream = data + 4 + 4 * static_cast<size_t>(count);
  // The stream is everything after the table, and positions count from its first byte.
  const size_t n = size - 4 - 4 * static_cast<size_t>(count);
  out.streamSize = n;
  size_t pos = 0;
  while (pos < n) {
    MesInstruction ins;
    ins.position = pos;
    ins.code = stream[pos];
    size_t end = MesInstructionEnd(stream, n, pos);
    // MesInstructionEnd returns pos both for a code without length and for an instruction that
    // runs past the end.
    if (end == pos) {
      MesLayout layout = MesLayoutOf(stream[pos]);
      // Only an unknown code in the very last byte is accepted. Describe gets length 1, so it
      // reads the opcode alone.
      if (layout == MesLayout::kUnknown && pos + 1 == n) {
        // A halting code without length may close the stream.
        ins.length = 0;
        Describe(stream + pos, 1, &ins);
        out.instructions.push_back(std::move(ins));
        out.ok = true;
        return out;
      }
      // The instructions decoded so far stay in the listing while ok stays false.
      out.error =
          "walk stops at position " + std::to_string(pos) + " (opcode " + Hex(stream[pos]) + ")";
      return out;
    }
    ins.length = end - pos;
    Describe(stream + pos, ins.length, &ins);
    out.instructions.push_back(std::move(ins));
    pos = end;
  }
  out.ok = true;
  return out;
}

std::string MesListingText(const MesListing& listing) {
  std::string text;
  for (const MesInstruction& ins : listing.instructions) text += ins.listing + "\n";
  return text;
}

std::vector<std::string> MissingLabels(const MesListing& listing) {
  std::vector<std::string> labels, missing;
  for (const MesInstruction& ins : listing.instructions) {
    // Opcode 0x35 defines labels, and 0x3A and 0x44 refer to them. All three have string layouts,
    // so operand holds the name as stored.
    if (ins.code == 0x35) labels.push_back(ins.operand);
  }
  for (const MesInstruction& ins : listing.instructions) {
    if (ins.code != 0x3A && ins.code != 0x44) continue;
    bool found = false;
    for (const std::string& l : labels)
      found = found || EqualNoCase(l.c_str(), ins.operand.c_str());
    // A label that is referred to several times and never defined is reported once per reference.
    if (!found) missing.push_back(ins.operand);
  }
  return missing;
}
