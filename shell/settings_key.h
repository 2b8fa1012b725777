// Opening the game's settings keys in the per-user key store.
#pragma once
#include <string>

struct HostKey;

// Sub paths of the two keys under "software\".
std::string UserSettingsSubPath();     // "Vantrel\Keltivane"
std::string DisplaySettingsSubPath();  // "Vantrel\Keltivane_Disp"

// "software\" + subPath.
std::string BuildSettingsKeyPath(const std::string& subPath);
// Opens "software\" + subPath with full access, creating it when missing.
// 1 and *key set, or 0 and *key null.
int OpenSettingsKey(HostKey** key, const std::string& subPath);
// Writes what was set on the key and closes it; *key becomes null. 0 when the
// write failed.
int CloseSettingsKey(HostKey** key);
