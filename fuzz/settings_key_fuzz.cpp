// Settings key files as a player might leave them: whatever the file holds,
// loading must not overrun a setting, and what the game saves must read back
// as the same settings.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/host/host_files.h"
#include "platform/host/host_keystore.h"
#include "shell/user_settings.h"
#include "resources/program_texts.h"

namespace {
std::string Root;
std::string KeyFile;
void RemoveRoot() {
  std::error_code ec;
  std::filesystem::remove_all(Root, ec);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char tmpl[] = "/tmp/kelt-fuzz-key-XXXXXX";
  std::string root = mkdtemp(tmpl);
  Root = root;
  atexit(RemoveRoot);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  setenv("KELTIVANE_HEADLESS", "1", 1);
  HostMakeDirs(root + "/config/software/" + kMakerName);
  KeyFile = root + "/config/software/" + kMakerName + "/" + kProductShortName;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!HostWriteFileAtomic(KeyFile, data, size)) return 0;
  memset(&GameSettings, 0, sizeof GameSettings);
  if (!LoadSettings()) abort();
  GameSettingsBlock first = GameSettings;
  SaveSettings();
  memset(&GameSettings, 0, sizeof GameSettings);
  if (!LoadSettings()) abort();
  if (memcmp(&first, &GameSettings, sizeof first) != 0) abort();
  return 0;
}
