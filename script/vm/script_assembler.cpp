/*
 * Assembles script text in two passes. Each line loses its comment, ties its labels to the index
 * of the next statement, and leaves a statement, a choice item or a directive. Once all lines are
 * read, the statement sizes give byte addresses, label operands are filled in and the body is
 * encoded. Errors are collected with their line numbers so that one run can report several, and a
 * single error leaves the body empty.
 */
#include "script/vm/script_assembler.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/host/sjis.h"
#include "script/vm/script_asm_common.h"
#include "script/vm/zsr_file.h"

namespace {

// The index is the comparison code stored in the record, 1 to 6. The disassembler has its own
// table, which must keep the same order.
const char* const kCompareNames[] = {nullptr, "ge", "le", "eq", "ne", "gt", "lt"};

std::string Trim(const std::string& s) {
  // The carriage return counts as blank, so text with CRLF line ends parses like text with plain
  // newlines.
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

struct Assembler {
  ScriptAsmResult result;
  std::vector<AsmStatement> stmts;
  // An index and not an address, because addresses exist only after every statement has been read.
  // A label after the last statement holds stmts.size().
  std::map<std::string, size_t> labels;  // label -> statement index it precedes
  int line = 0;

  void Error(const std::string& m) { result.errors.push_back("line " + std::to_string(line) + ": " + m); }
  void Warn(const std::string& m) { result.warnings.push_back("line " + std::to_string(line) + ": " + m); }

  // Removes a comment that starts outside a string.
  static std::string StripComment(const std::string& s) {
    bool inStr = false;
    for (size_t i = 0; i < s.size(); ++i) {
      char c = s[i];
      // Skips the escaped character too, so that \" does not end the string and a semicolon after
      // it stays text.
      if (inStr && c == '\\') { ++i; continue; }
      if (c == '"') inStr = !inStr;
      if (!inStr && c == ';') return s.substr(0, i);
    }
    return s;
  }

  // Splits operands on commas outside strings.
  static std::vector<std::string> SplitOperands(const std::string& s) {
    std::vector<std::string> out;
    // Blank text means no operands at all, whereas "1," gives two, the second one empty.
    if (Trim(s).empty()) return out;
    std::string cur;
    bool inStr = false;
    for (size_t i = 0; i < s.size(); ++i) {
      char c = s[i];
      // Copies the escape pair unchanged; decoding it is left to ParseString, which still needs
      // the backslash.
      if (inStr && c == '\\' && i + 1 < s.size()) { cur += c; cur += s[++i]; continue; }
      if (c == '"') inStr = !inStr;
      if (!inStr && c == ',') { out.push_back(Trim(cur)); cur.clear(); continue; }
      cur += c;
    }
    out.push_back(Trim(cur));
    return out;
  }

  bool ParseString(const std::string& tok, std::string* out) {
    if (tok.size() < 2 || tok.front() != '"' || tok.back() != '"') {
      Error("expected a string in double quotes: " + tok);
      return false;
    }
    std::string utf8run;
    out->clear();
    // Ordinary text gathers as UTF-8 and is converted in runs. Bytes given as \xNN are already in
    // the target encoding and must bypass the conversion, so the pending run is flushed before one
    // is added to keep the order.
    auto flush = [&] {
      if (!utf8run.empty()) *out += Utf8ToSjis(utf8run);
      utf8run.clear();
    };
    for (size_t i = 1; i + 1 < tok.size(); ++i) {
      char c = tok[i];
      if (c != '\\') { utf8run += c; continue; }
      // The backslash stands right before the closing quote, so the only character it could escape
      // is the terminator itself.
      if (i + 2 >= tok.size()) { Error("string ends in a lone backslash"); return false; }
      char e = tok[++i];
      if (e == 'n') utf8run += '\n';
      else if (e == 't') utf8run += '\t';
      else if (e == '\\' || e == '"') utf8run += e;
      else if (e == 'x' && i + 2 < tok.size() && std::isxdigit(u8(tok[i + 1])) && std::isxdigit(u8(tok[i + 2]))) {
        flush();
        int v = std::stoi(tok.substr(i + 1, 2), nullptr, 16);
        // Strings are stored with a terminating NUL, so a zero inside one would end it early and
        // shift every operand after it.
        if (v == 0) { Error("a string cannot hold a NUL byte"); return false; }
        out->push_back(char(v));
        i += 2;
      } else {
        Error(std::string("unknown escape \\") + e);
        return false;
      }
    }
    flush();
    return true;
  }

  bool ParseNumber(const std::string& tok, int bytes, i64* out) {
    if (tok.empty()) { Error("missing operand"); return false; }
    const char* s = tok.c_str();
    char* end = nullptr;
    errno = 0;
    // Base 0 takes decimal, 0x for hexadecimal and a leading 0 for octal, so "010" is 8. The end
    // pointer must reach the terminator, which refuses trailing characters as in "12a".
    long long v = std::strtoll(s, &end, 0);
    if (errno || end == s || *end) { Error("not a number: " + tok); return false; }
    // Admits the signed and the unsigned reading of the width together: one byte takes -128 to
    // 255, two bytes -32768 to 65535. ParseOperand narrows this to the operand's own type.
    i64 lo = -(i64(1) << (8 * bytes - 1)), hi = (i64(1) << (8 * bytes)) - 1;
    if (v < lo || v > hi) { Error("value out of range for " + std::to_string(bytes) + " bytes: " + tok); return false; }
    *out = v;
    return true;
  }

  void CheckScriptName(const std::string& sjis) {
    // The name is measured in Shift-JIS bytes, as it is stored. A bad one only warns, so the
    // statement still assembles.
    if (!IsValidScriptName(sjis.c_str()))
      Warn("script name \"" + SjisToUtf8(sjis) + "\" cannot be loaded (1-19 bytes, no path separator or \"..\")");
    else if (sjis.size() >= size_t(kSavedScriptNameBytes))
      Warn("script name \"" + SjisToUtf8(sjis) + "\" is longer than 16 bytes: a save made in it cannot keep it");
  }

  // A record's operand as the engine reads it back: a value outside its type
  // would come back as another number, so it is refused rather than wrapped.
  bool ParseOperand(const std::string& tok, const ScriptRecordLayout* layout, size_t k, i64* out) {
    const char t = layout->operands[k];
    const int bits = (t == 'B' || t == 'b') ? 8 : (t == 'W' || t == 'w') ? 16 : 32;
    // Lower-case letters are the signed types: 'b' takes -128 to 127, 'B' takes 0 to 255.
    const bool isSigned = t == 'b' || t == 'w' || t == 'd';
    const i64 lo = isSigned ? -(i64(1) << (bits - 1)) : 0;
    const i64 hi = isSigned ? (i64(1) << (bits - 1)) - 1 : (i64(1) << bits) - 1;
    // This first test passes 200 for a 'b' operand, since it fits one byte unsigned; the check
    // below then refuses it.
    if (!ParseNumber(tok, bits / 8, out)) return false;
    if (*out < lo || *out > hi) {
      Error(std::string(layout->name) + " operand " + std::to_string(k + 1) + " (" + (isSigned ? "i" : "u") +
            std::to_string(bits) + ") out of range " + std::to_string(lo) + " to " + std::to_string(hi) + ": " + tok);
      return false;
    }
    return true;
  }

  // A label (true, *label set), or false with *label empty for a number.
  bool ParseLabel(const std::string& tok, std::string* label, bool* ok) {
    // Returning false means only that the token is no label, so no error is recorded and the
    // caller goes on to parse a number.
    if (tok.empty() || tok[0] != '@') return false;
    *label = tok.substr(1);
    *ok = !label->empty();
    if (!*ok) Error("empty label");
    return true;
  }

  bool ParseTarget(const std::string& tok, int bytes, i64* value, std::string* label) {
    bool ok = false;
    // ParseLabel's result says whether the token was a label, and ok whether it was usable. A bare
    // "@" therefore fails here and is not tried as a number. With a label the value stays as it
    // was until Finish sets it.
    return ParseLabel(tok, label, &ok) ? ok : ParseNumber(tok, bytes, value);
  }

  bool ParseTarget(const std::string& tok, const ScriptRecordLayout* layout, size_t k, i64* value,
                   std::string* label) {
    bool ok = false;
    return ParseLabel(tok, label, &ok) ? ok : ParseOperand(tok, layout, k, value);
  }

  void Record(const ScriptRecordLayout* layout, const std::vector<std::string>& ops) {
    AsmStatement st;
    st.layout = layout;
    st.line = line;
    if (layout->opcode == kOpChoice) {
      // The choice is added even after this error, so that the item lines below it still find
      // their choice and do not each report another error.
      if (!ops.empty()) Error("choice takes no operands; its items follow on \"item\" lines");
      stmts.push_back(st);
      return;
    }
    size_t n = std::strlen(layout->operands);
    if (ops.size() != n) {
      Error(std::string(layout->name) + " takes " + std::to_string(n) + " operands, got " + std::to_string(ops.size()));
      return;
    }
    // Both lists get the full operand count, because the encoder indexes them with the same
    // position. A label operand keeps its 0 here until its address is known.
    st.values.assign(n, 0);
    st.strs.assign(n, "");
    for (size_t k = 0; k < n; ++k) {
      char t = layout->operands[k];
      const std::string& tok = ops[k];
      if (t == 's') {
        if (!ParseString(tok, &st.strs[k])) return;
      } else if (layout->targetKind != kJumpTargetNone && int(k) == layout->targetOperand) {
        if (!ParseTarget(tok, layout, k, &st.values[k], &st.targetLabel)) return;
      } else if (layout->opcode == kOpIf && k == 0 && !tok.empty() && std::isalpha(u8(tok[0]))) {
        std::string name = tok;
        i64 flag = 0;
        // The suffix adds 0x10 to the comparison code: "eq" is 3 and "eq.var" is 0x13. A first
        // operand that does not start with a letter skips this branch and is read as a plain
        // number.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".var") == 0) {
          flag = 0x10;
          name.resize(name.size() - 4);
        }
        int kind = 0;
        for (int c = 1; c <= 6; ++c)
          if (name == kCompareNames[c]) kind = c;
        if (!kind) { Error("unknown comparison: " + tok); return; }
        st.values[k] = flag | kind;
      } else if (!ParseOperand(tok, layout, k, &st.values[k])) {
        return;
      }
    }
    if (layout->opcode == kOpGotoScript || layout->opcode == kOpCall) CheckScriptName(st.strs[0]);
    stmts.push_back(st);
  }

  void Item(const std::vector<std::string>& ops) {
    // Items join the last statement, so any other statement between a choice and its item ends the
    // list. A label line adds no statement and does not.
    if (stmts.empty() || !stmts.back().layout || stmts.back().layout->opcode != kOpChoice) {
      Error("item outside a choice");
      return;
    }
    AsmStatement& c = stmts.back();
    if (ops.size() < 5) { Error("item: id, \"label\", enableIsVariable, enableValue, kind, ..."); return; }
    AsmChoiceItem it;
    it.line = line;
    if (!ParseNumber(ops[0], 2, &it.messageId) || !ParseString(ops[1], &it.label) ||
        !ParseNumber(ops[2], 1, &it.enableIsVariable) || !ParseNumber(ops[3], 2, &it.enableValue) ||
        !ParseNumber(ops[4], 1, &it.kind))
      return;
    // The kind decides the item's operands: with another kind the record's end cannot be found.
    if (it.kind != 3 && it.kind != 6 && it.kind != 7) { Error("item kind must be 3, 6 or 7"); return; }
    // Kind 3 needs nine operands in all, kinds 6 and 7 need six. The exact count is checked before
    // ops[5] and later are read.
    size_t extra = it.kind == 3 ? 4 : 1;
    if (ops.size() != 5 + extra) { Error("item of kind " + std::to_string(it.kind) + " takes " + std::to_string(5 + extra) + " operands"); return; }
    if (it.kind == 3) {
      if (!ParseNumber(ops[5], 1, &it.op) || !ParseNumber(ops[6], 2, &it.variable) ||
          !ParseNumber(ops[7], 1, &it.isVariable) || !ParseNumber(ops[8], 2, &it.operand))
        return;
    } else if (it.kind == 6) {
      if (!ParseTarget(ops[5], 4, &it.target, &it.targetLabel)) return;
    } else if (it.kind == 7) {
      if (!ParseString(ops[5], &it.script)) return;
      CheckScriptName(it.script);
    }
    if (c.items.size() >= size_t(kMaxChoiceItems)) { Error("too many items"); return; }
    // Tested before the item is added, so the warning comes once, on the sixth item.
    if (c.items.size() == 5) Warn("a choice menu shows at most five items");
    c.items.push_back(it);
  }

  void Line(const std::string& rawLine) {
    std::string s = Trim(StripComment(rawLine));
    // Label definitions: "name:" before anything else on the line.
    while (!s.empty()) {
      size_t i = 0;
      // Several labels may share a line: "a: b: .byte 1" binds both a and b to the same statement.
      // A word without a colon right after it ends the loop and is taken as the command.
      if (!(std::isalpha(u8(s[0])) || s[0] == '_')) break;
      while (i < s.size() && (std::isalnum(u8(s[i])) || s[i] == '_' || s[i] == '.')) ++i;
      if (i >= s.size() || s[i] != ':') break;
      std::string name = s.substr(0, i);
      if (labels.count(name)) Error("label defined twice: " + name);
      labels[name] = stmts.size();
      s = Trim(s.substr(i + 1));
    }
    if (s.empty()) return;
    // With no blank in the line sp is npos, and substr then takes the whole line as the command.
    size_t sp = s.find_first_of(" \t");
    std::string word = s.substr(0, sp);
    std::vector<std::string> ops = SplitOperands(sp == std::string::npos ? "" : s.substr(sp + 1));
    if (word == ".trailer") {
      i64 a = 0, b = 0;
      if (ops.size() != 2) { Error(".trailer takes two words"); return; }
      // Both words must parse before either is stored. A later .trailer line replaces an earlier
      // one.
      if (ParseNumber(ops[0], 4, &a) && ParseNumber(ops[1], 4, &b)) {
        result.trailer[0] = u32(a);
        result.trailer[1] = u32(b);
      }
    } else if (word == ".byte") {
      AsmStatement st;
      st.line = line;
      // One bad value drops the whole line. The range admits both signs, so -1 and 255 give the
      // same byte.
      for (const std::string& t : ops) {
        i64 v;
        if (!ParseNumber(t, 1, &v)) return;
        st.raw.push_back(u8(v));
      }
      stmts.push_back(st);
    } else if (word == "item") {
      Item(ops);
    } else if (const ScriptRecordLayout* layout = FindRecordLayoutByName(word.c_str())) {
      Record(layout, ops);
    } else {
      Error("unknown command: " + word);
    }
  }

  // Takes the line explicitly, because by the time labels are resolved the line member has run on
  // to the end of the text.
  bool Resolve(const std::string& name, const std::vector<u32>& addr, int atLine, i64* out) {
    auto it = labels.find(name);
    if (it == labels.end()) {
      result.errors.push_back("line " + std::to_string(atLine) + ": unknown label: " + name);
      return false;
    }
    *out = addr[it->second];
    return true;
  }

  void Finish() {
    // One entry more than there are statements: sizes 3 and 5 give 0, 3, 8. The extra entry is the
    // end of the body, which a closing label resolves to, and addr[i + 1] is the end of statement
    // i.
    std::vector<u32> addr(stmts.size() + 1, 0);
    for (size_t i = 0; i < stmts.size(); ++i) addr[i + 1] = addr[i] + AsmStatementSize(stmts[i]);
    for (size_t i = 0; i < stmts.size(); ++i) {
      AsmStatement& st = stmts[i];
      if (st.layout && !st.targetLabel.empty()) {
        i64 target;
        if (Resolve(st.targetLabel, addr, st.line, &target)) {
          int k = st.layout->targetOperand;
          // A relative target counts from the end of its own record: a record ending at 20 that
          // aims at 8 stores -12. Absolute targets store the address itself.
          st.values[k] = st.layout->targetKind == kJumpTargetRelative ? target - i64(addr[i + 1]) : target;
        }
      }
      for (AsmChoiceItem& it : st.items)
        if (it.kind == 6 && !it.targetLabel.empty()) Resolve(it.targetLabel, addr, it.line, &it.target);
    }
    if (!result.errors.empty()) return;
    for (const AsmStatement& st : stmts) EncodeAsmStatement(st, &result.body);
    result.ok = true;
  }
};

}  // namespace

ScriptAsmResult AssembleScript(const std::string& text) {
  Assembler a;
  size_t pos = 0;
  // The comparison includes the end, so a last line without a newline is read like the others.
  // Text ending in a newline only adds one empty line, which does nothing.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    ++a.line;
    a.Line(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  a.Finish();
  return a.result;
}

std::vector<u8> AssembleScriptFile(const std::string& text, std::vector<std::string>* errors,
                                   std::vector<std::string>* warnings) {
  ScriptAsmResult r = AssembleScript(text);
  // Both lists are replaced, not appended to, and warnings are handed over even when assembly
  // succeeds.
  if (errors) *errors = r.errors;
  if (warnings) *warnings = r.warnings;
  if (!r.ok) return {};
  return MakeScriptFile(r.body, r.trailer[0], r.trailer[1]);
}
