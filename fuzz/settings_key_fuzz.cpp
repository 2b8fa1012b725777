// Settings key files as a player might leave them: whatever the file holds,
// loading must not overrun a setting, and what the game saves must read back
// as the same settings.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/host/host_files.h"
#include "platform/host/host_keystore.h"
#include "state/display_settings.h"
#include "platform/graphics/main_window.h"
#include "state/user_settings.h"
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
  // Every input is saved through the atomic writer, whose flush to disk would
  // set the pace: a memory file system makes the flush free where there is one.
  char shm[] = "/dev/shm/kelt-fuzz-key-XXXXXX";
  char tmp[] = "/tmp/kelt-fuzz-key-XXXXXX";
  const char* made = mkdtemp(shm);
  if (!made) made = mkdtemp(tmp);
  if (!made) abort();
  std::string root = made;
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
  FILE* f = fopen(KeyFile.c_str(), "wb");
  if (!f) return 0;
  bool written = fwrite(data, 1, size, f) == size;
  if (fclose(f) != 0 || !written) return 0;
  memset(&GameSettings, 0, sizeof GameSettings);
  if (!LoadSettings()) abort();
  GameSettingsBlock first = GameSettings;
  // The stored window position places the window: any value must do.
  DisplaySettings ds = {};
  LoadDisplaySettings(&ds);
  PlaceWindowedForm(ds, 1280, 720);
  SaveSettings();
  memset(&GameSettings, 0, sizeof GameSettings);
  if (!LoadSettings()) abort();
  if (memcmp(&first, &GameSettings, sizeof first) != 0) abort();
  return 0;
}
