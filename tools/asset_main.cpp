/*
 * Runs the command line of kelt-asset: commands are collected in one shared list, and main
 * compares its first argument with their names and hands the remaining arguments to the match. A
 * command must be registered before main starts, or it is neither found nor listed in the usage
 * text. The number and error-text helpers serve the commands.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/asset_command.h"

namespace {
// A local static is built on first use, so commands can register during static initialisation in
// whatever order the source files are initialised.
std::vector<AssetCommand>& Commands() {
  static std::vector<AssetCommand> list;
  return list;
}

int Usage() {
  fprintf(stderr, "usage: kelt-asset <command> [arguments]\n\ncommands:\n");
  for (const AssetCommand& c : Commands()) fprintf(stderr, "  %-14s %s\n", c.name, c.usage);
  return 2;
}
}  // namespace

std::string FileErrorText(int err) {
  switch (err) {
    case ENOENT: return "no such file or folder";
    case EINVAL: return "not a regular file";
    case EISDIR: return "a folder, not a file";
    case EFBIG: return "too large";
    default: return err ? strerror(err) : "unknown error";
  }
}

bool ParseStrictInt(const std::string& text, long lo, long hi, long* out) {
  if (text.empty() || text.size() > 20) return false;
  size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // Tested after each digit, so v cannot overflow before the range check.
    if (v > (1ll << 40)) return false;
  }
  if (text[0] == '-') v = -v;
  if (v < lo || v > hi) return false;
  *out = long(v);
  return true;
}

int RegisterAssetCommand(const AssetCommand& cmd) {
  Commands().push_back(cmd);
  return int(Commands().size()) - 1;
}

int main(int argc, char** argv) {
  if (argc < 2 || !strcmp(argv[1], "-h") || !strcmp(argv[1], "--help")) return Usage();
  for (const AssetCommand& c : Commands()) {
    if (!strcmp(c.name, argv[1])) return c.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  fprintf(stderr, "kelt-asset: unknown command '%s'\n", argv[1]);
  return Usage();
}
