// Every record layout: the text form round-trips, the decoder's length is the
// assembled length, and fixed lengths match the instruction set's table.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

#include "script/vm/script_assembler.h"
#include "script/vm/script_file.h"
#include "script/vm/script_records.h"

namespace {

// Stated record lengths: fixed records whole; string records their fixed
// part (the strings add their bytes and NULs).
const std::map<int, int> kStatedLength = {
    {0x01, 11}, {0x03, 8},  {0x04, 1},  {0x05, 3},  {0x06, 5},  {0x07, 1},  {0x08, 2},  {0x09, 1},  {0x0a, 1},
    {0x0b, 3},  {0x0c, 4},  {0x0d, 8},  {0x0e, 3},  {0x21, 11}, {0x22, 5},  {0x23, 10}, {0x24, 2},  {0x25, 12},
    {0x26, 3},  {0x27, 10}, {0x28, 6},  {0x29, 5},  {0x30, 5},  {0x31, 3},  {0x32, 3},  {0x33, 8},  {0x41, 5},
    {0x42, 6},  {0x43, 7},  {0x44, 5},  {0x45, 5},  {0x46, 10}, {0x47, 3},  {0x48, 12}, {0x49, 4},  {0x4a, 7},
    {0x4b, 21}, {0x4c, 9},  {0x4d, 14}, {0x4e, 5},  {0x4f, 5},  {0x50, 1},  {0x51, 6},  {0x52, 3},  {0x53, 6},
    {0x54, 1},  {0x55, 2},  {0x56, 2},  {0x57, 10}, {0x58, 9},  {0x59, 1},  {0x60, 2},  {0x61, 2},  {0x62, 2},
    {0x63, 4},  {0x64, 9},  {0x65, 6},  {0x66, 23}, {0x67, 9},  {0x68, 10}, {0x69, 3},  {0x70, 9},  {0x71, 1},
    {0x72, 2},  {0x73, 10}, {0x74, 3},  {0x75, 10}, {0x76, 18}, {0x77, 10}, {0x78, 9},  {0x79, 2},  {0x81, 3},
    {0x82, 4},  {0x83, 2},  {0x84, 2},  {0x85, 3},  {0x86, 3},  {0x87, 4},  {0x88, 4},  {0x89, 2},  {0x8a, 2},
    {0x8b, 2},  {0x8c, 4},  {0x8d, 2},  {0x8e, 2},  {0xa0, 7},  {0xa1, 8},  {0xa2, 7},  {0xa3, 7},  {0xa4, 7},
    {0xa5, 3},  {0xa6, 2},  {0xa7, 2},  {0xa8, 17}, {0xa9, 2},  {0xaa, 4},  {0xab, 2},  {0xac, 2},  {0xad, 11},
    {0xae, 2},  {0xb1, 6},  {0xb2, 3},  {0xb3, 3},  {0xb4, 13}, {0xb5, 8},  {0xb6, 3},  {0xb7, 6},  {0xb8, 4},
    {0xb9, 4},  {0xba, 12}, {0xbb, 2},  {0xbc, 5},  {0xbd, 3},  {0xbe, 4},  {0xbf, 9},  {0xe0, 1},  {0xe2, 2},
    {0xe3, 2},  {0xe4, 3},  {0xe5, 2},  {0xe6, 3},  {0xe7, 4},  {0xe8, 1},  {0xe9, 2},  {0xea, 2},  {0xeb, 2},
    {0xff, 1},
};

// Gives each operand type a value that a wrong width or sign would change: 200 is negative as a
// signed byte, 40000 as a signed word, 3000000000 as a signed 32-bit value, and -70000 does not
// fit 16 bits. Adding k makes neighbouring operands differ, so swapped fields show too. The
// strings exercise escaped quotes, Japanese text and a raw byte written as an escape.
std::string SampleOperand(char t, int k) {
  switch (t) {
    case 'B': return std::to_string(200 + k);
    case 'b': return std::to_string(-5 - k);
    case 'W': return std::to_string(40000 + k);
    case 'w': return std::to_string(-300 - k);
    case 'D': return std::to_string(3000000000u + unsigned(k));
    case 'd': return std::to_string(-70000 - k);
    default: return k % 2 ? "\"名前\\x81\"" : "\"bg01 \\\"x\\\"\"";
  }
}

// Builds the text for one record exactly as the disassembler writes it, down to spacing and
// commas, because the round trip compares whole strings.
std::string SampleText(const ScriptRecordLayout& l) {
  // A label leaves no bytes in the body, so one that nothing points to could not come back from
  // disassembly. It is written just for records that use @L1, and marks offset 0, the start of the
  // record itself.
  bool labelled = l.targetKind != kJumpTargetNone || l.opcode == kOpChoice;
  std::string text = (labelled ? "L1:\n  " : "  ") + std::string(l.name);
  // One item for each kind the assembler accepts: 3 is followed by four more values, 6 by a label
  // and 7 by a string.
  if (l.opcode == kOpChoice)
    return text + "\n    item 1, \"はい\", 0, 1, 3, 1, 2, 0, 4\n    item 2, \"b\", 1, 2, 6, @L1\n"
                  "    item 3, \"c\", 0, 1, 7, \"next\"\n";
  for (int k = 0; l.operands[k]; ++k) {
    text += k == 0 ? " " : ", ";
    // The jump target is tested first, so it is written as a label whatever its operand type. The
    // first operand of an if is a comparison word, which a plain number from SampleOperand would
    // not match on the way back.
    if (l.targetKind != kJumpTargetNone && k == l.targetOperand)
      text += "@L1";
    else if (l.opcode == kOpIf && k == 0)
      text += "lt.var";
    else
      text += SampleOperand(l.operands[k], k);
  }
  return text + "\n";
}

TEST(ScriptRecords, EveryLayoutRoundTripsAndDecodesToItsLength) {
  ASSERT_EQ(ScriptRecordLayoutCount(), 128);
  EXPECT_EQ(kStatedLength.size(), 127u);  // every layout but the choice
  for (int i = 0; i < ScriptRecordLayoutCount(); ++i) {
    const ScriptRecordLayout& l = ScriptRecordLayoutAt(i);
    SCOPED_TRACE(l.name);
    std::string text = SampleText(l);
    // The body holds this one record, so decoding from offset 0 must end exactly at the body's
    // size.
    ScriptAsmResult r = AssembleScript(text);
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_EQ(DisassembleScript(r.body.data(), u32(r.body.size())), text);
    static ScriptRecord rec;
    ASSERT_TRUE(DecodeScriptRecord(r.body.data(), u32(r.body.size()), 0, &rec));
    EXPECT_EQ(rec.end, r.body.size());
    // A choice grows with its items and has no entry in kStatedLength, where at() would throw.
    if (l.opcode == kOpChoice) continue;
    // Takes the strings off before comparing with the stated length. An opcode followed by the
    // sample bg01 "x" is 1 + 8 + 1 = 10 bytes; less the 9 of the string and its NUL, 1 is left. As
    // rec is reused for each layout, the decoder must null str for operands that are not strings,
    // or old pointers would be counted here.
    size_t strings = 0;
    for (int k = 0; k < rec.operandCount; ++k)
      if (rec.str[k]) strings += std::strlen(rec.str[k]) + 1;
    EXPECT_EQ(r.body.size() - strings, size_t(kStatedLength.at(l.opcode)));
  }
}

TEST(ScriptRecords, DecoderRefusesRecordsThatLeaveTheBody) {
  // The call takes 5 bytes, its opcode, three letters and a NUL, so fill starts at offset 5.
  ScriptAsmResult r = AssembleScript("  call \"abc\"\n  fill 1, 2, 3\n");
  ASSERT_TRUE(r.ok);
  static ScriptRecord rec;
  // The string without its NUL, and the fixed record cut before its padding byte.
  EXPECT_FALSE(DecodeScriptRecord(r.body.data(), 4, 0, &rec));
  EXPECT_FALSE(DecodeScriptRecord(r.body.data(), u32(r.body.size() - 1), 5, &rec));
  EXPECT_TRUE(DecodeScriptRecord(r.body.data(), u32(r.body.size()), 5, &rec));
  // An offset equal to the size is already outside the body, so it is refused before an opcode is
  // read.
  EXPECT_FALSE(DecodeScriptRecord(r.body.data(), u32(r.body.size()), u32(r.body.size()), &rec));
  const u8 unknown[] = {0x00, 0x00};
  EXPECT_FALSE(DecodeScriptRecord(unknown, 2, 0, &rec));
}

TEST(ScriptAssembler, RawBytesTrailerAndOddRecordsRoundTrip) {
  // A padding byte that is not ours, a lone unknown opcode and a negative
  // choice count come back as raw bytes.
  std::vector<u8> body = {0x08, 0x07, 0x00, 0x02, 0xff, 0x00, 0x77, 0x41, 0x00};
  std::string text = DisassembleScript(body.data(), u32(body.size()), 7, 9);
  ScriptAsmResult r = AssembleScript(text);
  ASSERT_TRUE(r.ok);
  // Bytes are compared here, not text: what matters is that odd input survives, however it is
  // spelled in between.
  EXPECT_EQ(r.body, body);
  EXPECT_EQ(r.trailer[0], 7u);
  EXPECT_EQ(r.trailer[1], 9u);
}

TEST(ScriptAssembler, ReportsErrorsAndWarnsAboutNames) {
  // Only the first message is looked at, so each text has a single thing wrong with it. The two
  // name cases still assemble and merely warn: the 19-character name loads but is too long for a
  // save, and the one with a backslash is refused later by LoadScript.
  struct Case {
    const char* text;
    bool ok;
    const char* message;  // part of the first error or warning
  } cases[] = {
      {"  frobnicate 1\n", false, "unknown command"},
      {"  fill 1, 2\n", false, "takes 3 operands"},
      {"  timer_start 256\n", false, "out of range"},
      {"  jump @nowhere\n", false, "unknown label"},
      {"  item 1, \"a\", 0, 1, 9\n", false, "outside a choice"},
      {"  choice\n    item 1, \"a\", 0, 1, 9\n", false, "kind must be 3, 6 or 7"},
      {"  call \"a_very_long_name_17\"\n", true, "longer than 16 bytes"},
      {"  goto_script \"..\\\\x\"\n", true, "cannot be loaded"},
      {"  chapter \"\\x00\"\n", false, "NUL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScriptAsmResult r = AssembleScript(c.text);
    EXPECT_EQ(r.ok, c.ok);
    const std::vector<std::string>& msgs = c.ok ? r.warnings : r.errors;
    ASSERT_FALSE(msgs.empty());
    EXPECT_NE(msgs[0].find(c.message), std::string::npos) << msgs[0];
  }
}

// An operand is refused outside the values the engine reads back from its
// field, naming the line, the command and the operand: a wrapped value would
// run as another number.
TEST(ScriptAssembler, OperandsOutsideTheirTypeAreRefused) {
  // Several cases come in pairs around a limit. As a signed byte 142 would run as -114. 0xFFFFFFFF
  // and -1 have the same 32 bits, yet only the first is a valid u32. 0x80000000 is accepted by
  // jump, whose operand is unsigned, and refused as the signed fourth operand of if.
  struct Case {
    const char* record;
    const char* error;  // null: assembles
  } cases[] = {
      {"transition 142, 500, 0", "line 2: transition operand 1 (i8) out of range -128 to 127: 142"},
      {"transition 127, 500, 0", nullptr},
      {"transition -128, 500, 0", nullptr},
      {"motion_define 216, 1, 1, 100, 0, 0, 0", nullptr},
      {"motion_define -1, 1, 1, 100, 0, 0, 0", "line 2: motion_define operand 1 (u8) out of range 0 to 255: -1"},
      {"bgm_stop 0, 65535", nullptr},
      {"bgm_stop 0, -1", "line 2: bgm_stop operand 2 (u16) out of range 0 to 65535: -1"},
      {"sprite_transform 0, 40000, 100, 0", "line 2: sprite_transform operand 2 (i16) out of range -32768 to 32767"},
      {"sprite_transform 0, -32768, 100, 0", nullptr},
      {"fairy_start 0, 0xFFFFFFFF, 15", nullptr},
      {"fairy_start 0, -1, 15", "line 2: fairy_start operand 2 (u32) out of range 0 to 4294967295: -1"},
      {"jump 0x80000000", nullptr},
      {"if lt, 5, 0, 2147483648", "line 2: if operand 4 (i32) out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    ScriptAsmResult r = AssembleScript(std::string("  yield\n  ") + c.record + "\n");
    EXPECT_EQ(r.ok, c.error == nullptr);
    if (c.error) {
      ASSERT_FALSE(r.errors.empty());
      // rfind from position 0 tests for a prefix, which lets some expected messages leave off the
      // end of the real one.
      EXPECT_EQ(r.errors[0].rfind(c.error, 0), 0u) << r.errors[0];
    }
  }
}

TEST(ScriptAssembler, FileIsScrambledAndEndsWithItsTrailer) {
  std::vector<std::string> errors;
  std::vector<u8> file = AssembleScriptFile(".trailer 1, 2\n  yield\n", &errors);
  // Two bytes of yield and two 4-byte trailer values make 10.
  ASSERT_EQ(file.size(), 10u);
  EXPECT_EQ(file[0], ScrambleScriptByte(0x08));
  // Guards against a scramble that changes nothing, which the check above and the round trip below
  // would both accept.
  EXPECT_NE(file[0], 0x08);
  EXPECT_EQ(UnscrambleScriptByte(ScrambleScriptByte(0xa5)), 0xa5);
  // The trailer is stored unscrambled, low byte first, so its two values can be read directly at
  // offsets 2 and 6.
  EXPECT_EQ(file[2], 1);
  EXPECT_EQ(file[6], 2);
  std::string text;
  ASSERT_TRUE(DisassembleScriptFile(file, &text));
  EXPECT_EQ(text, ".trailer 1, 2\n  yield\n");
  // Seven bytes cannot hold the trailer, so the file is refused, as LoadScript does.
  EXPECT_FALSE(DisassembleScriptFile(std::vector<u8>(7, 0), &text));
}

}  // namespace

// The opcode list names every record of the layout table, each by its
// mnemonic: a record added to one and not the other, or a code typed wrong,
// shows here.
TEST(ScriptRecords, OpcodeListMatchesTheLayoutTable) {
  struct Listed {
    int code;
    const char* name;
  };
  // The opcode list is a macro that applies its argument to each entry. This expansion keeps the
  // code and the name as text and drops the handler, so no handler has to be declared here.
  const Listed listed[] = {
#define KELT_LISTED(code, name, handler) {code, #name},
      KELT_SCRIPT_OPCODES(KELT_LISTED)
#undef KELT_LISTED
  };
  // The loop below looks up from the list into the layout table, so the equal count is what
  // catches a layout that the list lacks.
  ASSERT_EQ(int(std::size(listed)), ScriptRecordLayoutCount());
  for (const Listed& l : listed) {
    const ScriptRecordLayout* layout = FindRecordLayout(u8(l.code));
    ASSERT_NE(layout, nullptr) << l.name;
    // Turns the mnemonic into the list's spelling: each underscore is dropped and the next letter
    // raised, so timer_start becomes TimerStart. Digits pass through toupper unchanged, so voice2
    // becomes Voice2.
    std::string camel;
    bool upper = true;
    for (const char* p = layout->name; *p; ++p) {
      if (*p == '_') { upper = true; continue; }
      // The cast to u8 matters because toupper is undefined for negative char values.
      camel += upper ? char(std::toupper(u8(*p))) : *p;
      upper = false;
    }
    EXPECT_EQ(camel, l.name) << std::hex << l.code;
  }
}
