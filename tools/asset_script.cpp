// script-asm and script-dis: the readable script text and ".zsr" files.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/host/host_files.h"
#include "script/vm/script_assembler.h"
#include "tools/asset_command.h"

namespace {

// The output is written only after the whole source has been assembled without errors, so a failed
// run leaves an existing script file alone.
int ScriptAsm(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: kelt-asset script-asm <in.kss> <out.zsr>\n");
    return 2;
  }
  std::vector<u8> source;
  int err = 0;
  // Sources over 1 GiB are refused.
  if (!HostReadFile(args[0], &source, size_t(1) << 30, &err)) {
    std::fprintf(stderr, "script-asm: cannot read %s: %s\n", args[0].c_str(), FileErrorText(err).c_str());
    return 1;
  }
  std::vector<std::string> errors, warnings;
  std::vector<u8> file =
      AssembleScriptFile(std::string(source.begin(), source.end()), &errors, &warnings);
  // Warnings are printed even when there are errors as well, but do not stop the output; a single
  // error does.
  for (const std::string& w : warnings) std::fprintf(stderr, "%s: warning: %s\n", args[0].c_str(), w.c_str());
  for (const std::string& e : errors) std::fprintf(stderr, "%s: error: %s\n", args[0].c_str(), e.c_str());
  if (!errors.empty()) return 1;
  if (!HostWriteFileAtomic(args[1], file.data(), file.size())) {
    std::fprintf(stderr, "script-asm: cannot write %s\n", args[1].c_str());
    return 1;
  }
  return 0;
}

// The whole file is decoded into text before any output, so a record that fails to decode leaves
// neither a partial listing nor a partial file.
int ScriptDis(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    std::fprintf(stderr, "usage: kelt-asset script-dis <in.zsr> [out.kss]\n");
    return 2;
  }
  std::vector<u8> file;
  std::string text;
  int err = 0;
  if (!HostReadFile(args[0], &file, size_t(1) << 30, &err)) {
    std::fprintf(stderr, "script-dis: cannot read %s: %s\n", args[0].c_str(), FileErrorText(err).c_str());
    return 1;
  }
  if (!DisassembleScriptFile(file, &text)) {
    std::fprintf(stderr, "script-dis: %s is not a script file (too short, or a record that does not decode)\n",
                 args[0].c_str());
    return 1;
  }
  // Without an output path the text goes to standard output. Messages go to stderr, so redirected
  // output holds script text alone.
  if (args.size() == 1) {
    // Written by length, so a '%' or a zero byte in the text comes out as it is.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (!HostWriteFileAtomic(args[1], text.data(), text.size())) {
    std::fprintf(stderr, "script-dis: cannot write %s\n", args[1].c_str());
    return 1;
  }
  return 0;
}

}  // namespace

KELT_ASSET_COMMAND("script-asm", "<in.kss> <out.zsr>  assemble script text into a script file", ScriptAsm);
KELT_ASSET_COMMAND("script-dis", "<in.zsr> [out.kss]  disassemble a script file into script text", ScriptDis);
