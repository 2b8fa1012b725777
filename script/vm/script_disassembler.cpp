/*
 * Turns a script body into text the assembler accepts. A first walk splits the bytes into records
 * and single raw bytes, keeping a record only if encoding it again gives the same bytes. A second
 * walk gathers the jump targets that fall on a record's start or the body's end, and these become
 * labels. The last walk writes the lines, decoding each record anew because one record object
 * serves all three.
 */
#include <cstdio>
#include <map>
#include <set>

#include "platform/files/byte_order.h"
#include "platform/host/sjis.h"
#include "script/vm/script_asm_common.h"
#include "script/vm/script_assembler.h"
#include "script/vm/zsr_file.h"

namespace {

// Entry 0 is no comparison and must not be turned into a string; the range test before the lookup
// keeps it out.
const char* const kCompareNames[] = {nullptr, "ge", "le", "eq", "ne", "gt", "lt"};

// Quotes a Shift-JIS string as UTF-8 where each character converts back to
// the same bytes, and as \xNN escapes where it does not.
std::string Quote(const char* s) {
  std::string out = "\"";
  for (size_t i = 0; s[i];) {
    u8 c = u8(s[i]);
    int len = SjisCharLen(s + i);
    std::string ch(s + i, size_t(len));
    i += size_t(len);
    // Only the first byte of a character is tested. The second byte of a Shift-JIS character can
    // be 0x5C, the backslash, and must not be escaped on its own; i has already moved past the
    // whole character.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
      continue;
    }
    if (c == '\n') { out += "\\n"; continue; }
    if (c == '\t') { out += "\\t"; continue; }
    if (c >= 0x20 && c < 0x7f) { out += char(c); continue; }
    std::string utf8 = c >= 0x80 ? SjisToUtf8(ch) : "";
    // Conversion must survive the round trip, or the assembler would produce other bytes. A '?' in
    // the result is treated as a failed conversion; a real one was already written by the ASCII
    // branch.
    if (!utf8.empty() && Utf8ToSjis(utf8) == ch && utf8.find('?') == std::string::npos) {
      out += utf8;
    } else {
      for (char b : ch) {
        char hex[8];
        // Without the cast a negative char would be sign-extended and print as ffffff83 in place
        // of 83.
        std::snprintf(hex, sizeof hex, "\\x%02x", u8(b));
        out += hex;
      }
    }
  }
  return out + "\"";
}

AsmStatement FromRecord(const ScriptRecord& rec) {
  AsmStatement st;
  st.layout = rec.layout;
  for (int k = 0; k < rec.operandCount; ++k) {
    st.values.push_back(rec.value[k]);
    // Adds an entry for numbers too, so that values and strs keep the same positions the encoder
    // expects.
    st.strs.push_back(rec.str[k] ? rec.str[k] : "");
  }
  for (int k = 0; k < rec.itemCount; ++k) {
    const ScriptChoiceItem& r = rec.items[k];
    AsmChoiceItem it;
    it.messageId = r.messageId;
    it.label = r.label;
    it.enableIsVariable = r.enableIsVariable;
    it.enableValue = r.enableValue;
    it.kind = r.kind;
    it.op = r.op;
    it.variable = r.variable;
    it.isVariable = r.isVariable;
    it.operand = r.operand;
    it.target = r.target;
    if (r.script) it.script = r.script;
    st.items.push_back(it);
  }
  return st;
}

bool IsExactRecord(const u8* body, const ScriptRecord& rec) {
  std::vector<u8> again;
  EncodeAsmStatement(FromRecord(rec), &again);
  // A difference in any byte, such as a pad byte other than the layout's, refuses the record. It
  // is then written as raw bytes, which keeps the output exact.
  if (again.size() != rec.end - rec.start) return false;
  for (size_t i = 0; i < again.size(); ++i)
    if (again[i] != body[rec.start + i]) return false;
  // An item count the record's sign makes zero would not come back.
  if (rec.opcode == kOpChoice && i8(body[rec.start + 1]) < 0) return false;
  return true;
}

std::string Number(i64 v) { return std::to_string(v); }

}  // namespace

std::string DisassembleScript(const u8* body, u32 size, u32 trailer0, u32 trailer1) {
  // First pass: record boundaries and jump targets.
  struct Piece {
    u32 start, end;
    bool record;
  };
  std::vector<Piece> pieces;
  std::set<u32> starts;
  // Static and overwritten by each decode, so its contents hold only until the next one and calls
  // must not overlap.
  static ScriptRecord rec;
  for (u32 pos = 0; pos < size;) {
    if (DecodeScriptRecord(body, size, pos, &rec) && IsExactRecord(body, rec)) {
      pieces.push_back({pos, rec.end, true});
      starts.insert(pos);
      pos = rec.end;
    } else {
      // Gives up one byte, not a whole record, so decoding can pick up again at the very next
      // position.
      pieces.push_back({pos, pos + 1, false});
      ++pos;
    }
  }
  // The body's end is a valid target too, though no record starts there.
  starts.insert(size);
  std::set<u32> targets;
  auto noteTarget = [&](i64 t) {
    // A target inside a record or among raw bytes gets no label, since no line begins there that
    // could carry it. It is written as a number instead.
    if (t >= 0 && t <= i64(size) && starts.count(u32(t))) targets.insert(u32(t));
  };
  for (const Piece& p : pieces) {
    if (!p.record) continue;
    DecodeScriptRecord(body, size, p.start, &rec);
    if (rec.layout->targetKind == kJumpTargetAbsolute) noteTarget(u32(rec.value[rec.layout->targetOperand]));
    // Relative offsets count from the record's end, as the assembler does when it resolves labels.
    if (rec.layout->targetKind == kJumpTargetRelative) noteTarget(i64(rec.end) + rec.value[rec.layout->targetOperand]);
    for (int k = 0; k < rec.itemCount; ++k)
      if (rec.items[k].kind == 6) noteTarget(rec.items[k].target);
  }
  std::map<u32, std::string> names;
  int n = 0;
  // The set is sorted, so labels are numbered by address: L1 is the lowest target.
  for (u32 t : targets) names[t] = "L" + std::to_string(++n);
  // raw is the operand as stored. For a relative jump it differs from the address t, and the
  // assembler takes a plain number as the stored offset, so raw is what must be written.
  auto targetText = [&](i64 t, i64 raw) {
    if (t >= 0 && t <= i64(size) && names.count(u32(t))) return "@" + names[u32(t)];
    return Number(raw);
  };

  std::string out;
  // Left out when both words are zero, which is what the assembler assumes without the line.
  if (trailer0 || trailer1) out += ".trailer " + Number(trailer0) + ", " + Number(trailer1) + "\n";
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    if (names.count(p.start)) out += names[p.start] + ":\n";
    if (!p.record) {
      // Runs of undecodable bytes share a line.
      std::string line = "  .byte " + Number(body[p.start]);
      // The length is checked before each byte is added, so a line can end slightly above 90
      // characters.
      while (i + 1 < pieces.size() && !pieces[i + 1].record && !names.count(pieces[i + 1].start) &&
             line.size() < 90) {
        ++i;
        line += ", " + Number(body[pieces[i].start]);
      }
      out += line + "\n";
      continue;
    }
    DecodeScriptRecord(body, size, p.start, &rec);
    std::string line = std::string("  ") + rec.layout->name;
    for (int k = 0; k < rec.operandCount; ++k) {
      line += k == 0 ? " " : ", ";
      char t = rec.layout->operands[k];
      if (t == 's') {
        line += Quote(rec.str[k]);
      } else if (rec.layout->targetKind == kJumpTargetAbsolute && k == rec.layout->targetOperand) {
        line += targetText(u32(rec.value[k]), u32(rec.value[k]));
      } else if (rec.layout->targetKind == kJumpTargetRelative && k == rec.layout->targetOperand) {
        line += targetText(i64(rec.end) + rec.value[k], rec.value[k]);
      } else if (rec.opcode == kOpIf && k == 0 && (rec.value[0] & 0x0f) >= 1 &&
                 (rec.value[0] & 0x0f) <= 6 && (rec.value[0] & ~0x1f) == 0) {
        // Names are used only where the assembler gives the same value back: 0x13 becomes
        // "eq.var", while 0x23 has a bit outside the known ones and is written as 35.
        line += std::string(kCompareNames[rec.value[0] & 0x0f]) + ((rec.value[0] & 0x10) ? ".var" : "");
      } else if (t == 'D') {
        // Written unsigned, because the assembler refuses negative values for this type: all bits
        // set gives 4294967295, not -1.
        line += Number(u32(rec.value[k]));
      } else {
        line += Number(rec.value[k]);
      }
    }
    out += line + "\n";
    for (int k = 0; k < rec.itemCount; ++k) {
      const ScriptChoiceItem& it = rec.items[k];
      std::string item = "    item " + Number(it.messageId) + ", " + Quote(it.label) + ", " +
                         Number(it.enableIsVariable) + ", " + Number(it.enableValue) + ", " + Number(it.kind);
      if (it.kind == 3)
        item += ", " + Number(it.op) + ", " + Number(it.variable) + ", " + Number(it.isVariable) + ", " +
                Number(it.operand);
      else if (it.kind == 6)
        item += ", " + targetText(it.target, it.target);
      else if (it.kind == 7)
        item += ", " + Quote(it.script);
      out += item + "\n";
    }
  }
  // A label at the body's end belongs to no piece, so the loop above could not write it.
  if (names.count(size)) out += names[size] + ":\n";
  return out;
}

bool DisassembleScriptFile(const std::vector<u8>& file, std::string* text) {
  // A file holding nothing but the trailer passes and gives an empty body.
  if (file.size() < kScriptTrailerBytes) return false;
  u32 size = u32(file.size() - kScriptTrailerBytes);
  std::vector<u8> body(size);
  for (u32 i = 0; i < size; ++i) body[i] = UnscrambleScriptByte(file[i]);
  *text = DisassembleScript(body.data(), size, GetU32(&file[size]), GetU32(&file[size + 4]));
  return true;
}
