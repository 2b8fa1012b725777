#include <cstdio>
#include <cstring>

#include "tools/asset_command.h"

namespace {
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
