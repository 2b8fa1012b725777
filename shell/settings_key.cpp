/*
 * Builds the settings key paths and opens and closes the keys through the host key store; the
 * caller holds the handle in between.
 */
#include "shell/settings_key.h"

#include "platform/host/host_keystore.h"
#include "resources/program_texts.h"

std::string UserSettingsSubPath() { return std::string(kMakerName) + "\\" + kProductShortName; }
std::string DisplaySettingsSubPath() { return UserSettingsSubPath() + "_Disp"; }

std::string BuildSettingsKeyPath(const std::string& subPath) { return "software\\" + subPath; }

int OpenSettingsKey(HostKey** key, const std::string& subPath) {
  *key = HostOpenKey(BuildSettingsKeyPath(subPath), true);
  return *key ? 1 : 0;
}

int CloseSettingsKey(HostKey** key) {
  if (!*key) return 0;
  // The pointer is cleared even when closing fails, so a second call returns 0 without using the
  // old handle.
  bool ok = HostCloseKey(*key);
  *key = nullptr;
  return ok ? 1 : 0;
}
