/*
 * Encodes one statement as record bytes: the opcode, the operands in layout order, then a pad byte
 * where the layout asks for one. Choices write their own item list, and statements without a
 * layout are copied raw. The size is measured by a trial encoding, so it cannot drift from the
 * real one.
 */
#include "script/vm/script_asm_common.h"

namespace {

int OperandBytes(char t) {
  switch (t) {
    case 'B': case 'b': return 1;
    case 'W': case 'w': return 2;
    case 'D': case 'd': return 4;
    default: return 0;
  }
}

void Put(std::vector<u8>* out, i64 v, int bytes) {
  // Low byte first: 0x1234 in two bytes gives 34 12. Higher bits are dropped unchecked, so ranges
  // must be tested while parsing.
  for (int i = 0; i < bytes; ++i) out->push_back(u8(u64(v) >> (8 * i)));
}

void PutString(std::vector<u8>* out, const std::string& s) {
  out->insert(out->end(), s.begin(), s.end());
  out->push_back(0);
}

}  // namespace

u32 AsmStatementSize(const AsmStatement& s) {
  std::vector<u8> bytes;
  EncodeAsmStatement(s, &bytes);
  return u32(bytes.size());
}

void EncodeAsmStatement(const AsmStatement& s, std::vector<u8>* out) {
  if (!s.layout) {
    out->insert(out->end(), s.raw.begin(), s.raw.end());
    return;
  }
  out->push_back(s.layout->opcode);
  if (s.layout->opcode == kOpChoice) {
    Put(out, i64(s.items.size()), 1);
    Put(out, s.layout->padByte, 1);
    for (const AsmChoiceItem& it : s.items) {
      Put(out, it.messageId, 2);
      PutString(out, it.label);
      Put(out, it.enableIsVariable, 1);
      Put(out, it.enableValue, 2);
      Put(out, it.kind, 1);
      if (it.kind == 3) {
        Put(out, it.op, 1);
        Put(out, it.variable, 2);
        Put(out, it.isVariable, 1);
        Put(out, it.operand, 2);
        Put(out, s.layout->padByte, 1);
      } else if (it.kind == 6) {
        Put(out, it.target, 4);
        Put(out, s.layout->padByte, 1);
      } else if (it.kind == 7) {
        PutString(out, it.script);
      }
    }
    return;
  }
  // k counts strings and numbers alike, so strs and values both need an entry for every operand.
  int k = 0;
  for (const char* t = s.layout->operands; *t; ++t, ++k) {
    if (*t == 's')
      PutString(out, s.strs[k]);
    else
      Put(out, s.values[k], OperandBytes(*t));
  }
  if (s.layout->padded) out->push_back(s.layout->padByte);
}
