/*
 * Turns line-oriented script source into MES bytecode. Each line is tokenized, with text converted
 * from UTF-8 to Shift-JIS, and then matched against the mnemonic table or the raw "Op" form. Its
 * operands are counted and range-checked and appended to a single instruction stream. The
 * Assembler keeps label offsets, pending Goto and ChoiceLabel references, and the state of the
 * open choice group, all updated by Track after each instruction. After the last line, an unclosed
 * choice or a reference to a missing label fails the run. Otherwise the output is a little-endian
 * 32-bit label count, each label's offset, then the stream; the first bad line stops assembly and
 * is reported by number.
 */
#include "tools/mesasm/assembler.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "common/sjis_string.h"
#include "tools/mesasm/mes_format.h"
#include "common/sjis_convert.h"

// Each entry is name, opcode and operand pattern: "w" is one 16-bit word, "s" a string, "t"
// shifted text, "bs" a byte then a string, "js" a string after a zero byte; for a two-byte layout
// the digits name which byte each value fills, otherwise the first digit is a word count.
const std::vector<MesMnemonic>& MesMnemonics() {
  static const std::vector<MesMnemonic> table = {
      {"If", 0x02, "1"},          {"MessageNumber", 0x03, "w"},  {"SetDayPhase", 0x04, "w"},
      {"Music", 0x05, "12"},      {"PageWait", 0x07, ""},        {"ChoiceBegin", 0x08, ""},
      {"ChoiceShow", 0x09, ""},   {"Effect", 0x0D, "12"},        {"StopMusic", 0x11, ""},
      {"Wait", 0x12, "12"},       {"DayEnd", 0x17, "w"},         {"EndingRoll", 0x1C, "1"},
      {"EndIf", 0x1E, "2"},       {"Random", 0x22, "w"},         {"Weather", 0x26, "12"},
      {"Figure", 0x2B, "bs"},     {"FigureOverlay", 0x2C, "bs"}, {"JumpScript", 0x2E, "js"},
      {"Background", 0x30, "s"},  {"OverlaySource", 0x31, "s"},  {"Label", 0x35, "s"},
      {"Voice", 0x36, "s"},       {"Movie", 0x38, "s"},          {"Goto", 0x3A, "s"},
      {"ChoiceLabel", 0x44, "s"}, {"Speaker", 0x4B, "t"},        {"Text", 0x4C, "t"},
      {"ChoiceText", 0x4D, "t"},  {"OverlayPaste", 0x52, "2"},   {"OverlaySetup", 0x53, "4"},
      {"SoundEffect", 0x5B, "2"}, {"Calc", 0x5C, "4"},           {"CopyVariable", 0x5D, "4"},
      {"AddVariable", 0x5E, "4"}, {"Compare", 0x5F, "4"},        {"BackgroundMove", 0x62, "3"},
      {"FigurePlace", 0x64, "3"}, {"FigureMove", 0x65, "4"},
  };
  return table;
}

// Linear scan of the table; returns the first entry with this code, or null when none has it.
const MesMnemonic* FindMnemonicByCode(uint8_t code) {
  for (const MesMnemonic& m : MesMnemonics()) {
    if (m.code == code) return &m;
  }
  return nullptr;
}

namespace {

// quoted marks string-literal text: number parsing rejects it, and only an unquoted * counts as
// the protagonist mark.
struct Token {
  std::string text;  // bytes: converted to Shift-JIS for quoted strings
  bool quoted = false;
};

struct Fail {
  std::string message;
};

// Splits one source line into tokens; quoted strings are converted here so that
// raw \xNN bytes stay out of the UTF-8 conversion.
bool Tokenize(const std::string& line, std::vector<Token>* out, std::string* error) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    // Blanks, tabs, commas and carriage returns all separate tokens, so "Weather 3, 0" and
    // "Weather 3 0" read alike.
    if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
      ++i;
      continue;
    }
    // Outside a string a semicolon starts a comment running to the end of the line.
    if (c == ';') break;
    Token tok;
    if (c == '"') {
      tok.quoted = true;
      std::string pending;  // UTF-8 not yet converted
      // Converts the UTF-8 gathered since the last escape and appends it, so escaped bytes and
      // converted runs stay in source order.
      auto flush = [&]() -> bool {
        std::string sjis;
        if (!Utf8ToSjis(pending, &sjis)) return false;
        tok.text += sjis;
        pending.clear();
        return true;
      };
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i];
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        // Only \\, \" and \xNN are escapes; any other backslash, or one at the very end, is kept
        // as a literal character.
        if (d == '\\' && i + 1 < line.size()) {
          char e = line[i + 1];
          if (e == '\\' || e == '"') {
            pending += e;
            i += 2;
            continue;
          }
          // Needs both hex digits present on the line; a "\x" too close to the end is taken
          // literally.
          if (e == 'x' && i + 3 < line.size()) {
            char hex[3] = {line[i + 2], line[i + 3], '\0'};
            char* end = nullptr;
            long v = std::strtol(hex, &end, 16);
            // Both characters must be consumed, so "\x4g" fails.
            if (end != hex + 2) {
              *error = "bad \\x escape";
              return false;
            }
            if (!flush()) {
              *error = "text has no Shift-JIS form";
              return false;
            }
            // The escaped byte goes in unconverted: \x81 appends 0x81.
            tok.text += static_cast<char>(v);
            i += 4;
            continue;
          }
        }
        pending += d;
        ++i;
      }
      if (!closed) {
        *error = "unterminated string";
        return false;
      }
      if (!flush()) {
        *error = "text has no Shift-JIS form";
        return false;
      }
    } else {
      // Bare words stop at any separator or semicolon and are converted too, so a word written in
      // Japanese compares by its Shift-JIS bytes.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',' &&
             line[i] != ';' && line[i] != '\r') {
        tok.text += line[i++];
      }
      std::string sjis;
      if (!Utf8ToSjis(tok.text, &sjis)) {
        *error = "word has no Shift-JIS form";
        return false;
      }
      tok.text = sjis;
    }
    out->push_back(std::move(tok));
  }
  return true;
}

// Base 0 lets strtol take decimal, 0x hex and leading-zero octal, so "010" is 8; trailing
// characters or a value outside [lo, hi] reject the token.
bool ParseNumberToken(const Token& t, long lo, long hi, long* out) {
  if (t.quoted || t.text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(t.text.c_str(), &end, 0);
  if (*end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Little-endian; negatives wrap through uint16_t, so -1 is stored FF FF and 65535 the same.
void PutU16(std::vector<uint8_t>* s, long v) {
  uint16_t u = static_cast<uint16_t>(v);
  s->push_back(static_cast<uint8_t>(u & 0xFF));
  s->push_back(static_cast<uint8_t>(u >> 8));
}

void PutString(std::vector<uint8_t>* s, const std::string& text) {
  s->insert(s->end(), text.begin(), text.end());
  s->push_back(0);
}

// line is where the reference was written, used in the error if its label never appears.
struct Reference {
  std::string label;
  int line;
};

class Assembler {
 public:
  MesAssembly Run(const std::string& source) {
    MesAssembly result;
    std::istringstream in(source);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      // Kept in a member so Track can record the line of each reference and of an opened choice.
      line_ = number;
      std::string error;
      if (!Line(line, &error)) return Failure(number, error);
    }
    // An unclosed group is reported at the line of its ChoiceBegin, not at the end of the file.
    if (choiceOpen_) return Failure(choiceLine_, "ChoiceBegin without ChoiceShow");
    for (const Reference& r : references_) {
      bool found = false;
      // Labels match case-insensitively, and since the whole source is read first a Goto may jump
      // forward.
      for (const std::string& l : labels_) found = found || EqualNoCase(l.c_str(), r.label.c_str());
      if (!found) return Failure(r.line, "no label \"" + Printable(r.label) + "\"");
    }
    std::vector<uint8_t>& out = result.bytes;
    // Label offsets count from the start of the instruction stream; the header's own length is not
    // added to them.
    PutU32(&out, static_cast<uint32_t>(labelPositions_.size()));
    for (uint32_t p : labelPositions_) PutU32(&out, p);
    out.insert(out.end(), stream_.begin(), stream_.end());
    result.ok = true;
    return result;
  }

 private:
  static void PutU32(std::vector<uint8_t>* s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s->push_back(static_cast<uint8_t>(v >> (8 * i)));
  }

  // Falls back to the raw bytes when they have no UTF-8 form, so error messages can always show
  // the operand.
  static std::string Printable(const std::string& sjis) {
    std::string utf8;
    return SjisToUtf8(sjis, &utf8) ? utf8 : sjis;
  }

  // The result carries only the numbered message, with no bytes.
  MesAssembly Failure(int line, const std::string& message) {
    MesAssembly r;
    r.errorLine = line;
    r.error = "line " + std::to_string(line) + ": " + message;
    return r;
  }

  bool Line(const std::string& line, std::string* error) {
    std::vector<Token> toks;
    if (!Tokenize(line, &toks, error)) return false;
    if (toks.empty()) return true;
    // A line must begin with a bare word; blank and comment-only lines add nothing.
    if (toks[0].quoted) {
      *error = "instruction expected";
      return false;
    }
    const std::string& name = toks[0].text;
    std::vector<Token> args(toks.begin() + 1, toks.end());
    // "Op" is tried before the table; mnemonic names compare case-sensitively, unlike labels.
    if (name == "Op") return RawOp(args, error);
    for (const MesMnemonic& m : MesMnemonics()) {
      if (name == m.name) return Mnemonic(m, args, error);
    }
    *error = "unknown instruction \"" + name + "\"";
    return false;
  }

  bool Count(const std::vector<Token>& args, size_t n, std::string* error) {
    if (args.size() == n) return true;
    *error = "expected " + std::to_string(n) + " operand" + (n == 1 ? "" : "s") + ", found " +
             std::to_string(args.size());
    return false;
  }

  bool Byte(const Token& t, long* v, std::string* error) {
    if (ParseNumberToken(t, 0, 255, v)) return true;
    *error = "byte operand expected (0-255), found \"" + Printable(t.text) + "\"";
    return false;
  }

  bool Word(const Token& t, long* v, std::string* error) {
    // The range covers both signed and unsigned 16-bit values, which PutU16 stores in the same two
    // bytes.
    if (ParseNumberToken(t, -32768, 65535, v)) return true;
    *error = "16-bit operand expected, found \"" + Printable(t.text) + "\"";
    return false;
  }

  // Bounds the player's fixed records rely on.
  bool CheckOperands(const MesMnemonic& m, const std::vector<long>& n, const std::string& s,
                     std::string* error) {
    auto tooLong = [&](size_t max) {
      *error = std::string(m.name) + " operand longer than " + std::to_string(max) + " bytes";
      return false;
    };
    // Each case bounds the operands its opcode carries; the numbers come in the order written in
    // the source.
    switch (m.code) {
      case 0x35:
      case 0x3A:
      case 0x44:
        if (s.empty()) {
          *error = "empty label";
          return false;
        }
        if (s.size() > kMaxLabelBytes) return tooLong(kMaxLabelBytes);
        break;
      case 0x30:
      case 0x31:
      case 0x38:
      case 0x2E:
        if (s.size() > kMaxNameBytes) return tooLong(kMaxNameBytes);
        break;
      case 0x2B:
      case 0x2C:
        if (n[0] > kMaxFigureSlot) {
          *error = "figure slot above " + std::to_string(kMaxFigureSlot);
          return false;
        }
        if (s.size() > kMaxNameBytes) return tooLong(kMaxNameBytes);
        break;
      case 0x36:
        if (s.size() > kMaxVoiceNameBytes) return tooLong(kMaxVoiceNameBytes);
        break;
      case 0x4D:
        if (s.size() > kMaxChoiceTextBytes) return tooLong(kMaxChoiceTextBytes);
        break;
      case 0x26:
        if (n[1] > kMaxWeatherStrength) {
          *error = "weather strength above " + std::to_string(kMaxWeatherStrength);
          return false;
        }
        break;
      case 0x22:
        if (n[0] == 0) {
          *error = "Random with 0";
          return false;
        }
        break;
      case 0x64:
        if (n[2] < 0 || n[2] > kMaxFigureSlot) {
          *error = "figure slot above " + std::to_string(kMaxFigureSlot);
          return false;
        }
        break;
      default:
        break;
    }
    return true;
  }

  // Shifted text: the stored byte is 0x20 lower, so a blank would become the
  // terminating NUL and cut the text short.
  bool Shifted(const std::string& text, std::string* error) {
    if (text.find(' ') != std::string::npos) {
      *error = "a half-width blank cannot be stored in shifted text (use a full-width blank)";
      return false;
    }
    std::string s;
    // Every stored byte, including both bytes of each Shift-JIS character, is lowered by
    // ShiftDown.
    for (unsigned char c : text) s += static_cast<char>(ShiftDown(c));
    PutString(&stream_, s);
    return true;
  }

  bool Mnemonic(const MesMnemonic& m, const std::vector<Token>& args, std::string* error) {
    const std::string ops = m.operands;
    // The opcode's offset: a failure after bytes are written truncates back to it, and a label
    // records it as its position.
    const size_t start = stream_.size();
    std::vector<long> n;
    std::string s;
    if (m.code == 0x4B && !args.empty() && !args[0].quoted && args[0].text == "*") {
      // The protagonist's mark carries two bytes the player skips; "Speaker *"
      // writes zeros, "Speaker * b1 b2" any others.
      if (args.size() != 1 && !Count(args, 3, error)) return false;
      s = args[0].text;
      for (size_t i = 1; i < args.size(); ++i) {
        long v = 0;
        if (!Byte(args[i], &v, error)) return false;
        n.push_back(v);
      }
    } else if (ops == "s" || ops == "t" || ops == "js") {
      if (!Count(args, 1, error)) return false;
      s = args[0].text;
    } else if (ops == "bs") {
      if (!Count(args, 2, error)) return false;
      long v = 0;
      if (!Byte(args[0], &v, error)) return false;
      n.push_back(v);
      s = args[1].text;
    } else if (ops == "w") {
      if (!Count(args, 1, error)) return false;
      long v = 0;
      if (!Word(args[0], &v, error)) return false;
      n.push_back(v);
    } else if (MesLayoutOf(m.code) == MesLayout::kTwoBytes) {
      if (!Count(args, ops.size(), error)) return false;
      for (const Token& t : args) {
        long v = 0;
        if (!Byte(t, &v, error)) return false;
        n.push_back(v);
      }
    } else {
      // Here the first digit is the word count, so "4" needs four operands.
      size_t words = static_cast<size_t>(ops[0] - '0');
      if (!Count(args, words, error)) return false;
      for (const Token& t : args) {
        long v = 0;
        if (!Word(t, &v, error)) return false;
        n.push_back(v);
      }
    }
    // Checks run before any byte is written, so a rejected operand leaves the stream unchanged.
    if (!CheckOperands(m, n, s, error)) return false;

    stream_.push_back(m.code);
    switch (MesLayoutOf(m.code)) {
      case MesLayout::kTwoBytes:
        if (ops == "w") {
          PutU16(&stream_, n[0]);
        } else {
          uint8_t b[2] = {0, 0};
          // The digit picks the slot: pattern "2" puts its single value in the second byte and
          // leaves the first 0, while "12" fills both in order.
          for (size_t i = 0; i < ops.size(); ++i) b[ops[i] - '1'] = static_cast<uint8_t>(n[i]);
          stream_.push_back(b[0]);
          stream_.push_back(b[1]);
        }
        break;
      case MesLayout::kEightBytes:
        // Absent words are padded with zeros, so every instruction of this layout is eight bytes
        // long.
        for (int i = 0; i < 4; ++i) PutU16(&stream_, i < static_cast<int>(n.size()) ? n[i] : 0);
        break;
      case MesLayout::kByteString:
        // "js" has no byte operand, so a zero stands in its place before the name.
        stream_.push_back(ops == "js" ? 0 : static_cast<uint8_t>(n[0]));
        PutString(&stream_, s);
        break;
      case MesLayout::kSpeaker:
        // Only an unquoted star is the mark; "*" in quotes is an ordinary name and goes through
        // the checks below.
        if (!args[0].quoted && s == "*") {
          stream_.push_back(kSpeakerProtagonist);
          stream_.push_back(n.empty() ? 0 : static_cast<uint8_t>(n[0]));
          stream_.push_back(n.empty() ? 0 : static_cast<uint8_t>(n[1]));
          break;
        }
        // A name whose first stored byte were 0x04 would read as the
        // protagonist's mark.
        if (!s.empty() && ShiftDown(static_cast<uint8_t>(s[0])) == kSpeakerProtagonist) {
          stream_.resize(start);
          *error = "a speaker name cannot begin with '$'";
          return false;
        }
        if (!Shifted(s, error)) {
          stream_.resize(start);
          return false;
        }
        break;
      case MesLayout::kString:
        if (ops == "t") {
          if (!Shifted(s, error)) {
            stream_.resize(start);
            return false;
          }
        } else {
          PutString(&stream_, s);
        }
        break;
      default:
        break;
    }
    // Labels, references and choice state are updated only after the instruction's bytes are in
    // place.
    return Track(m.code, s, start, error);
  }

  // Labels, references and the choice group.
  bool Track(uint8_t code, const std::string& s, size_t start, std::string* error) {
    switch (code) {
      case 0x35:
        labels_.push_back(s);
        labelPositions_.push_back(static_cast<uint32_t>(start));
        break;
      case 0x3A:
        // Gotos are collected and resolved only after the last line.
        references_.push_back({s, line_});
        break;
      case 0x08:
        if (choiceOpen_) {
          *error = "ChoiceBegin inside a choice";
          return false;
        }
        choiceOpen_ = true;
        choiceLine_ = line_;
        // Counts the ChoiceText lines of this group; ChoiceShow needs at least one.
        options_ = 0;
        break;
      case 0x44:
        if (!choiceOpen_) {
          *error = "ChoiceLabel outside a choice";
          return false;
        }
        // A choice label is resolved like a Goto, at the end of the run.
        references_.push_back({s, line_});
        break;
      case 0x4D:
        if (!choiceOpen_) {
          *error = "ChoiceText outside a choice";
          return false;
        }
        // Pre-increment: the option after the kMaxChoiceOptions-th is the one rejected.
        if (++options_ > kMaxChoiceOptions) {
          *error = "more than " + std::to_string(kMaxChoiceOptions) + " options";
          return false;
        }
        break;
      case 0x09:
        if (!choiceOpen_ || options_ == 0) {
          *error = "ChoiceShow without options";
          return false;
        }
        choiceOpen_ = false;
        break;
      default:
        break;
    }
    return true;
  }

  // Writes an opcode by number with operands shaped by its layout; CheckOperands is not applied,
  // only the byte and word ranges.
  bool RawOp(const std::vector<Token>& args, std::string* error) {
    if (args.empty()) {
      *error = "Op needs an opcode";
      return false;
    }
    long code = 0;
    if (!Byte(args[0], &code, error)) return false;
    std::vector<Token> rest(args.begin() + 1, args.end());
    long v = 0;
    const uint8_t op = static_cast<uint8_t>(code);
    const size_t start = stream_.size();
    stream_.push_back(op);
    switch (MesLayoutOf(op)) {
      case MesLayout::kNone:
      case MesLayout::kUnknown:
        // No or unknown layout means the opcode byte alone.
        if (!Count(rest, 0, error)) return false;
        break;
      case MesLayout::kByte:
        if (!Count(rest, 1, error) || !Byte(rest[0], &v, error)) return false;
        stream_.push_back(static_cast<uint8_t>(v));
        break;
      case MesLayout::kTwoBytes:
        if (!Count(rest, 2, error)) return false;
        for (const Token& t : rest) {
          if (!Byte(t, &v, error)) return false;
          stream_.push_back(static_cast<uint8_t>(v));
        }
        break;
      case MesLayout::kEightBytes:
        if (!Count(rest, 4, error)) return false;
        for (const Token& t : rest) {
          if (!Word(t, &v, error)) return false;
          PutU16(&stream_, v);
        }
        break;
      case MesLayout::kString:
        if (!Count(rest, 1, error)) return false;
        // Raw strings are stored as tokenized, without ShiftDown.
        PutString(&stream_, rest[0].text);
        break;
      case MesLayout::kSpeaker:
        // The raw form takes the stored bytes as they are.
        if (!Count(rest, 1, error)) return false;
        PutString(&stream_, rest[0].text);
        if (!rest[0].text.empty() && static_cast<uint8_t>(rest[0].text[0]) == kSpeakerProtagonist) {
          *error = "use Speaker * for the protagonist";
          return false;
        }
        break;
      case MesLayout::kByteString:
        if (!Count(rest, 2, error) || !Byte(rest[0], &v, error)) return false;
        stream_.push_back(static_cast<uint8_t>(v));
        PutString(&stream_, rest[1].text);
        break;
    }
    // Track takes the last operand as the label text, which for string layouts is the string.
    std::string s = rest.empty() ? std::string() : rest.back().text;
    return Track(op, s, start, error);
  }

  // Source line being assembled, set by Run before each call to Line.
  int line_ = 0;
  std::vector<uint8_t> stream_;
  std::vector<std::string> labels_;
  // Runs parallel to labels_, one stream offset per Label instruction.
  std::vector<uint32_t> labelPositions_;
  std::vector<Reference> references_;
  bool choiceOpen_ = false;
  // Line of the open ChoiceBegin, used if the group is never closed.
  int choiceLine_ = 0;
  size_t options_ = 0;
};

}  // namespace

// Each call uses a fresh Assembler, so no labels or choice state carry over between sources.
MesAssembly AssembleMes(const std::string& source) {
  return Assembler().Run(source);
}
