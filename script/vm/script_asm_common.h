// Shared by the script assembler and disassembler: one statement of the text
// form and its encoding.
#pragma once
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"
#include "script/vm/script_records.h"

struct AsmChoiceItem {
  i64 messageId = 0;
  std::string label;  // Shift-JIS
  i64 enableIsVariable = 0;
  i64 enableValue = 0;
  i64 kind = 0;
  i64 op = 0, variable = 0, isVariable = 0, operand = 0;  // kind 3
  i64 target = 0;                                         // kind 6
  std::string targetLabel;
  std::string script;                                     // kind 7
  int line = 0;
};

struct AsmStatement {
  const ScriptRecordLayout* layout = nullptr;  // null: raw bytes
  std::vector<i64> values;                     // per operand (strings: 0)
  std::vector<std::string> strs;               // per operand (non-strings: "")
  std::string targetLabel;                     // label of the target operand
  std::vector<AsmChoiceItem> items;
  std::vector<u8> raw;
  int line = 0;
};

// Byte length of a statement (independent of label values).
u32 AsmStatementSize(const AsmStatement& s);
// Appends the encoding; values must already be resolved.
void EncodeAsmStatement(const AsmStatement& s, std::vector<u8>* out);
