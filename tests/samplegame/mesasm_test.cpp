#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/mesasm/assembler.h"
#include "tools/mesasm/disassembler.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The stream part of an assembled file (after the head).
Bytes Stream(const MesAssembly& a) {
  uint32_t e = a.bytes[0] | (a.bytes[1] << 8) | (a.bytes[2] << 16) | (a.bytes[3] << 24);
  return Bytes(a.bytes.begin() + 4 + 4 * e, a.bytes.end());
}

struct EncodeCase {
  const char* source;
  Bytes stream;
};

TEST(MesAssembler, EncodesEachOperandLayout) {
  const EncodeCase cases[] = {
      // byte operands land at byte 1 or byte 2 as the instruction defines
      {"If 7", {0x02, 7, 0}},
      {"EndIf 7", {0x1E, 0, 7}},
      {"Music 3, 2", {0x05, 3, 2}},
      {"PageWait", {0x07, 0, 0}},
      {"EndingRoll 10", {0x1C, 10, 0}},
      // u16 at byte 1
      {"MessageNumber 0x1234", {0x03, 0x34, 0x12}},
      {"DayEnd 0", {0x17, 0, 0}},
      // plain strings
      {"Background bg\\school", {0x30, 'b', 'g', '\\', 's', 'c', 'h', 'o', 'o', 'l', 0}},
      {"Label a", {0x35, 'a', 0}},
      // shifted text: every byte 0x20 lower, Shift-JIS bytes included (あ = 82 A0)
      {"Text \"A!あ\"", {0x4C, 0x21, 0x01, 0x62, 0x80, 0}},
      {"Speaker \"Bo\"", {0x4B, 0x22, 0x4F, 0}},
      {"Speaker *", {0x4B, 0x04, 0, 0}},
      {"Speaker * 7 9", {0x4B, 0x04, 7, 9}},
      // byte then string; JumpScript's byte is zero
      {"Figure 2, aki", {0x2B, 2, 'a', 'k', 'i', 0}},
      {"JumpScript s2", {0x2E, 0, 's', '2', 0}},
      // words, signed ones two's complement, unused words zero
      {"FigurePlace -2, 300, 1", {0x64, 0xFE, 0xFF, 0x2C, 0x01, 1, 0, 0, 0}},
      {"SoundEffect 255, 1", {0x5B, 0xFF, 0, 1, 0, 0, 0, 0, 0}},
      {"Calc 99 2 0xFFFF 0", {0x5C, 99, 0, 2, 0, 0xFF, 0xFF, 0, 0}},
      // raw forms follow the opcode's own layout
      {"Op 0x69 5", {0x69, 5}},
      {"Op 0x2D 1 2", {0x2D, 1, 2}},
      {"Op 0x4F 1 2 3 4", {0x4F, 1, 0, 2, 0, 3, 0, 4, 0}},
      {"Op 0x61 \"x\"", {0x61, 'x', 0}},
      {"Op 0x00", {0x00}},
      {"Op 0x01", {0x01}},
      // raw bytes in a quoted string are taken as they are
      {"Op 0x32 \"\\x81\\x40\"", {0x32, 0x81, 0x40, 0}},
  };
  for (const EncodeCase& c : cases) {
    MesAssembly a = AssembleMes(c.source);
    ASSERT_TRUE(a.ok) << c.source << ": " << a.error;
    EXPECT_EQ(Stream(a), c.stream) << c.source;
  }
}

TEST(MesAssembler, HeadListsLabelPositions) {
  MesAssembly a = AssembleMes("PageWait\nLabel one\nGoto one\nLabel two\n");
  ASSERT_TRUE(a.ok) << a.error;
  const Bytes head(a.bytes.begin(), a.bytes.begin() + 12);
  EXPECT_EQ(head, (Bytes{2, 0, 0, 0, 3, 0, 0, 0, 13, 0, 0, 0}));
}

struct ErrorCase {
  const char* source;
  int line;
  const char* message;  // a part of the message
};

TEST(MesAssembler, ErrorsNameTheSourceLine) {
  const ErrorCase cases[] = {
      {"PageWait\nFrobnicate 1", 2, "unknown instruction"},
      {"Music 1", 1, "expected 2 operands"},
      {"\n\nMusic 256 0", 3, "byte operand"},
      {"Calc 1 2 3 70000", 1, "16-bit operand"},
      {"Text \"unterminated", 1, "unterminated"},
      // a half-width blank would be stored as the terminating NUL
      {"Text \"a b\"", 1, "blank"},
      // the first stored byte 0x04 would read as the protagonist's mark
      {"Speaker \"$x\"", 1, "'$'"},
      {"Goto nowhere\nLabel elsewhere", 1, "no label"},
      {"ChoiceBegin\nChoiceLabel missing\nChoiceText \"a\"\nChoiceShow", 2, "no label"},
      {"Label aaaaaaaaaaaaaaaaaaaaaaaa", 1, "longer than 23"},
      {"Figure 4 aki", 1, "figure slot"},
      {"FigurePlace 0 0 4", 1, "figure slot"},
      {"Weather 1 5", 1, "strength"},
      {"Random 0", 1, "Random"},
      {"Label a\nChoiceBegin\nChoiceLabel a\nChoiceText "
       "\"ああああああああああああああああああああああああ\"",
       4, "longer than 47"},
      {"Label a\nChoiceBegin\nChoiceText \"1\"\nChoiceText \"2\"\nChoiceText \"3\"\n"
       "ChoiceText \"4\"\nChoiceText \"5\"",
       7, "more than 4"},
      {"PageWait\nChoiceBegin\nPageWait", 2, "without ChoiceShow"},
      {"ChoiceBegin\nChoiceShow", 2, "without options"},
      {"Text \"\xF0\x9F\x98\x80\"", 1, "Shift-JIS"},
  };
  for (const ErrorCase& c : cases) {
    MesAssembly a = AssembleMes(c.source);
    EXPECT_FALSE(a.ok) << c.source;
    EXPECT_EQ(a.errorLine, c.line) << c.source << ": " << a.error;
    EXPECT_NE(a.error.find("line " + std::to_string(c.line) + ":"), std::string::npos) << a.error;
    EXPECT_NE(a.error.find(c.message), std::string::npos) << c.source << ": " << a.error;
  }
}

// Every mnemonic and every opcode class written, listed and written again.
TEST(MesDisassembler, ListingReassemblesToTheSameBytes) {
  const char* source =
      "MessageNumber 1\nSetDayPhase 2\nMusic 5 2\nChoiceBegin\nChoiceLabel L\n"
      "ChoiceText \"はい\"\nChoiceShow\nEffect 14 5\nStopMusic\nWait 0 1\nDayEnd 0\n"
      "EndingRoll 10\nIf 3\nEndIf 3\nRandom 6\nWeather 7 2\nFigure 0 aki_a@\n"
      "FigureOverlay 1 \"aki_b*@\"\nJumpScript \"ed\\\\end\"\nBackground bg01\n"
      "OverlaySource ov\nLabel L\nVoice VOICE\\aki\\001.pcm\nMovie op\nGoto L\n"
      "Speaker \"明里\"\nSpeaker *\nSpeaker * 1 2\nText \"「クォート\\\"」\"\nOverlayPaste 1 2\n"
      "OverlaySetup -1 -2 3 4\nSoundEffect 3 1\nCalc 1 2 3 0x15\nCopyVariable 1 2 3 4\n"
      "AddVariable 1 2 3 4\nCompare 1 2 3 6\nBackgroundMove 10 -10 2\nFigurePlace 1 2 3\n"
      "FigureMove 150 10 20 17\nPageWait\n"
      "Op 0x13 1 2\nOp 0x16 0 0\nOp 0x1A 0 0\nOp 0x21 0 0\nOp 0x32 \"a\"\nOp 0x33 \"\"\n"
      "Op 0x3B b\nOp 0x3C c\nOp 0x69 9\nOp 0x0A 0 0\nOp 0x14 0 0\nOp 0x2D 0 0\n"
      "Op 0x4F 1 2 3 4\nOp 0x50 0 0 0 0\nOp 0x61 x\nOp 0x07 1 2\nOp 0x5B 1 0 0 9\n"
      "Op 0x2E 1 name\nOp 0x00\nOp 0x06\n";
  MesAssembly a = AssembleMes(source);
  ASSERT_TRUE(a.ok) << a.error;
  MesListing l = DisassembleMes(a.bytes.data(), a.bytes.size());
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.instructions.size(), 60u);
  EXPECT_TRUE(MissingLabels(l).empty());
  MesAssembly again = AssembleMes(MesListingText(l));
  ASSERT_TRUE(again.ok) << again.error << "\n" << MesListingText(l);
  EXPECT_EQ(again.bytes, a.bytes);
  // Ignored bytes that are not zero keep the raw form, so nothing is lost.
  EXPECT_EQ(l.instructions[55].listing, "Op 0x07 1 2");
  EXPECT_EQ(l.instructions[28].listing, "Text \"「クォート\\\"」\"");
}

// Strings whose bytes are not one-to-one Shift-JIS text: the listing must keep
// them byte for byte, as plain strings and as shifted text.
TEST(MesDisassembler, StringsThatAreNotTextReassembleToTheSameBytes) {
  const std::vector<Bytes> strings = {
      {'b', 'g', 0xEE, 'i', 'g'},  // a lead byte whose trail names no character
      {0xED, 0x40},                // a character that code page 932 holds twice...
      {0x87, 0x90},                // ...in another of its doubled rows
      {0x81, 0x7F},                // a lead byte before a byte that cannot trail
      {'a', 0x82},                 // a lead byte at the end
  };
  for (const uint8_t code : {uint8_t{0x30}, uint8_t{0x4C}}) {
    for (const Bytes& text : strings) {
      Bytes file = {0, 0, 0, 0, code};
      file.insert(file.end(), text.begin(), text.end());
      file.push_back(0);
      MesListing l = DisassembleMes(file.data(), file.size());
      ASSERT_TRUE(l.ok) << l.error;
      MesAssembly again = AssembleMes(MesListingText(l));
      ASSERT_TRUE(again.ok) << again.error << "\n" << MesListingText(l);
      EXPECT_EQ(again.bytes, file) << MesListingText(l);
    }
  }
}

TEST(MesDisassembler, WalkFailsOnDamagedStreams) {
  const std::vector<Bytes> damaged = {
      {0, 0},                                   // head cut short
      {5, 0, 0, 0, 0x07, 0, 0},                 // more entries than bytes
      {0, 0, 0, 0, 0x30, 'a'},                  // string without its NUL
      {0, 0, 0, 0, 0x07, 0},                    // operand cut short
      {0, 0, 0, 0, 0x01, 0x07, 0, 0},           // a code without length mid-stream
      {0, 0, 0, 0, 0x5C, 1, 0, 2, 0, 3, 0, 4},  // eight-byte operand cut short
  };
  for (const Bytes& b : damaged) {
    MesListing l = DisassembleMes(b.data(), b.size());
    EXPECT_FALSE(l.ok) << b.size();
    EXPECT_FALSE(l.error.empty());
  }
}

TEST(MesDisassembler, ReportsGotoAndChoiceLabelsThatDoNotExist) {
  // Written raw, as a damaged or foreign script would be.
  MesAssembly a = AssembleMes("Label here\nOp 0x3A gone\nOp 0x44 HERE\nOp 0x44 away\n");
  ASSERT_FALSE(a.ok);  // the assembler refuses them itself...
  const Bytes file = {0, 0, 0, 0, 0x35, 'h', 0, 0x3A, 'g', 0, 0x44, 'H', 0};
  MesListing l = DisassembleMes(file.data(), file.size());
  ASSERT_TRUE(l.ok) << l.error;
  // ...and labels match without regard to ASCII case.
  EXPECT_EQ(MissingLabels(l), (std::vector<std::string>{"g"}));
}

}  // namespace
