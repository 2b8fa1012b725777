// The readable text form of script bodies (tools/SCRIPT_FORMAT.md): one
// command a line by name, labels for jumps, conditional skips and choice
// targets, strings in UTF-8 (converted to Shift-JIS). The assembler and the
// disassembler are exact inverses: disassembled text assembles to the same
// bytes.
#pragma once
#include <string>
#include <vector>

#include "platform/host/kelt_types.h"

struct ScriptAsmResult {
  bool ok = false;
  std::vector<u8> body;               // plain (not scrambled) body
  u32 trailer[2] = {0, 0};
  std::vector<std::string> errors;    // "line N: ..."
  std::vector<std::string> warnings;  // "line N: ..."
};

ScriptAsmResult AssembleScript(const std::string& text);
// Text for a plain body; records that do not decode become ".byte" lines.
std::string DisassembleScript(const u8* body, u32 size, u32 trailer0 = 0, u32 trailer1 = 0);

// Assembles text into the bytes of a ".zsr" file (scrambled body and
// trailer); empty with errors filled when the text does not assemble.
std::vector<u8> AssembleScriptFile(const std::string& text, std::vector<std::string>* errors,
                                   std::vector<std::string>* warnings = nullptr);
// Disassembles the bytes of a ".zsr" file; false when shorter than its trailer.
bool DisassembleScriptFile(const std::vector<u8>& file, std::string* text);
