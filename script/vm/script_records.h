// The instruction records of a script body: one table of every record layout
// (the interpreter steps over records with it, the assembler writes them with
// it), and a bounded decoder that never reads outside the body.
//
// A record is an opcode byte and its operands, little endian. A record whose
// operands are all of fixed size carries one padding byte after them, except
// the few that never fall through to the next record (and the tween
// definition, whose stored length has no room for it). A record with strings
// ends with the last string's NUL.
#pragma once
#include "platform/host/kelt_types.h"
#include "script/vm/script_opcode_list.h"

// Operand types, one letter each in ScriptRecordLayout::operands.
//   B u8   b i8   W u16   w i16   D u32   d i32   s NUL-terminated Shift-JIS
constexpr int kMaxRecordOperands = 12;
constexpr int kMaxChoiceItems = 127;

enum ScriptTargetKind : u8 {
  kJumpTargetNone = 0,
  kJumpTargetAbsolute,  // u32 offset from the start of the body
  kJumpTargetRelative,  // i32 offset from the end of the record
};

struct ScriptRecordLayout {
  u8 opcode;
  const char* name;       // mnemonic of the text form
  const char* operands;   // operand letters in order
  u8 padded;              // a padding byte follows the fixed operands
  u8 padByte;             // the value written there
  u8 targetOperand;       // index of the operand that is a jump target
  ScriptTargetKind targetKind;
};


// Every layout, in opcode order (128 entries).
int ScriptRecordLayoutCount();
const ScriptRecordLayout& ScriptRecordLayoutAt(int index);
// Null for an opcode without a record layout (an unrecognised command).
const ScriptRecordLayout* FindRecordLayout(u8 opcode);
const ScriptRecordLayout* FindRecordLayoutByName(const char* name);

// One item of the choice record.
struct ScriptChoiceItem {
  u16 messageId;
  const char* label;
  u8 enableIsVariable;  // 0: enableValue decides, else the variable it names
  i16 enableValue;
  u8 kind;              // 3 variable operation, 6 jump, 7 script
  u8 op;                // kind 3
  i16 variable;         // kind 3
  u8 isVariable;        // kind 3
  i16 operand;          // kind 3
  u8 pad;               // kind 3 and 6
  u32 target;           // kind 6
  const char* script;   // kind 7
};

// A decoded record. Strings point into the body and are NUL-terminated there.
struct ScriptRecord {
  u8 opcode;
  const ScriptRecordLayout* layout;
  u32 start;                            // offset of the opcode byte
  u32 end;                              // offset of the next record
  int operandCount;
  i32 value[kMaxRecordOperands];        // sign- or zero-extended by type
  const char* str[kMaxRecordOperands];  // string operands, else null
  u8 pad;                               // padding byte as stored (padded records)
  u8 choicePad;                         // byte after the choice count
  int itemCount;
  ScriptChoiceItem items[kMaxChoiceItems];
};

// Decodes the record at pos of body[0..size). False when there is no layout
// for the opcode or the record does not end inside the body (a string
// without its NUL, operands cut off).
bool DecodeScriptRecord(const u8* body, u32 size, u32 pos, ScriptRecord* out);
// True when a record starts at pos: walking the body from its start record by
// record (a byte that is no record counts as one byte) lands on pos, and a
// whole record is there. The end of the body is no record.
bool IsScriptRecordStart(const u8* body, u32 size, u32 pos);
