#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/host_files.h"
#include "platform/host/host_system.h"
#include "state/user_settings.h"
#include "resources/program_texts.h"

namespace {

// Makes each folder of base/sub... and stores the result when it fits the
// path buffer; a path cut to fit would be another folder.
bool MakeSaveFolder(const std::string& base, std::initializer_list<const char*> subs) {
  if (base.empty() || !HostMakeDirs(base)) return false;
  std::string path = base;
  for (const char* sub : subs) {
    path += "/";
    path += sub;
    if (!HostMakeDir(path)) return false;
  }
  if (path.size() >= sizeof SaveFolder) return false;
  memcpy(SaveFolder, path.c_str(), path.size() + 1);
  // A run killed mid-save left its temporary file; the save itself is whole.
  HostRemoveStaleTemporaries(path);
  return true;
}

}  // namespace

// The saves go to the user's data folder; when it cannot be used they go, as
// on systems without a per-user saved-games folder, to the installation
// folder's "savedata". Paths stay in the file system's own encoding.
int InitSaveFolder() {
  SaveFolder[0] = 0;
  snprintf(SaveExtension, sizeof SaveExtension, "%sSave-%s", kProductFullTitle, kMakerName);
  if (MakeSaveFolder(HostDataDir(), {kMakerName, kProductFullTitle})) return 1;
  if (GameSettings.InstallDir[0] && MakeSaveFolder(GameSettings.InstallDir, {"savedata"})) return 1;
  SaveFolder[0] = 0;
  return 0;
}
