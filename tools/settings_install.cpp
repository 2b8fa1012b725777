// settings-install: writes the user settings key as the game's installer
// does: where the data lies, and the player's settings at their first values.
// Installing again points the key at the new folder and keeps what the
// player has set.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/host_keystore.h"
#include "platform/host/kelt_types.h"
#include "shell/settings_key.h"
#include "shell/string_table.h"
#include "state/user_settings_data.h"
#include "tools/asset_command.h"

namespace {
bool Has(HostKey* key, const char* name) {
  u32 type;
  std::vector<u8> data;
  return HostQueryValue(key, name, &type, &data);
}

// The player's values are written only where the key has none yet.
bool SetDword(HostKey* key, const char* name, u32 v) {
  return Has(key, name) || HostSetValue(key, name, kKeyTypeDword, &v, 4);
}

bool SetBinary(HostKey* key, const char* name, const void* data, size_t size) {
  return Has(key, name) || HostSetValue(key, name, kKeyTypeBinary, data, size);
}

// Folders are stored absolute, as native (UTF-8) names: the game changes its
// current folder before it reads them.
std::string AbsoluteFolder(const std::string& dir) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(dir, ec);
  return ec ? dir : p.lexically_normal().string();
}

int SettingsInstall(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    fprintf(stderr, "usage: kelt-asset settings-install <install dir> [<second data dir>]\n");
    return 2;
  }
  const std::string installDir = AbsoluteFolder(args[0]);
  const std::string installSrc = AbsoluteFolder(args.size() == 2 ? args[1] : args[0]);
  // The game keeps these in fixed 260-byte fields.
  if (installDir.size() >= size_t(kPathBytes) || installSrc.size() >= size_t(kPathBytes)) {
    fprintf(stderr, "settings-install: folder name longer than %d bytes\n", kPathBytes - 1);
    return 1;
  }
  HostKey* key = nullptr;
  if (!OpenSettingsKey(&key, UserSettingsSubPath())) {
    fprintf(stderr, "settings-install: cannot open the settings key\n");
    return 1;
  }
  bool ok = true;
  const u32 installType = 2;  // everything from InstallDir
  ok &= HostSetValue(key, "InstallType", kKeyTypeDword, &installType, 4);
  ok &= HostSetPathValue(key, "InstallDir", installDir);
  ok &= HostSetPathValue(key, "InstallSrc", installSrc);
  u32 volume[kVolumeEntries];
  u32 mute[kVolumeEntries] = {};
  for (int i = 0; i < kVolumeEntries; ++i) volume[i] = i >= 5 ? 800 : 1000;
  volume[0] = 600;
  volume[2] = 500;
  ok &= SetBinary(key, "Volume", volume, sizeof(volume));
  ok &= SetBinary(key, "Mute", mute, sizeof(mute));
  const i32 msgPos[2] = {0, 496};
  ok &= SetBinary(key, "MsgPos", msgPos, sizeof(msgPos));
  // The text's edge is on: text already read is dark red, and only its light
  // edge makes it readable on the story's dark window (the question behind a
  // choice is always read by then); the unread white gets a dark edge.
  const struct {
    const char* name;
    u32 value;
  } kFirstValues[] = {
      {"AutoSkip", 0},   {"DisplayMode", 0},   {"MsgSpeed", 2},      {"FontEdge", 1},    {"EffectSkip", 0},
      {"AutoMsg", 7},    {"SkipType", 1},      {"UseFilt", 1},       {"RButtonMode", 0}, {"DeactivePlay", 1},
      {"DisableCursor", 0}, {"DisableQuick", 0}, {"D3D.Tex16", 0},   {"D3D.DisableTnL", 0}, {"DisablePan", 0},
      {"MsgAlpha", 9},   {"LogAlpha", 9},      {"SelSkip", 0},       {"SelAuto", 0},     {"UseDefaultFont", 0},
      {"VoiceSkip", 0},  {"CursorHide", 0},    {"CursorTime", 0},    {"SkipIcon", 1},    {"Dialog", 1},
      {"SysVoice", 0},   {"SimpleWindow", 0},  {"TextColor", 1},
  };
  for (const auto& v : kFirstValues) ok &= SetDword(key, v.name, v.value);
  // The text face: the program's default one (string 1), as the settings
  // screen's reset sets it; stored with its NUL.
  const char* face = GetResString(1);
  ok &= Has(key, "FontName") || HostSetValue(key, "FontName", kKeyTypeString, face, strlen(face) + 1);
  if (!CloseSettingsKey(&key) || !ok) {
    fprintf(stderr, "settings-install: writing the settings key failed\n");
    return 1;
  }
  printf("settings key %s written (InstallDir %s)\n", BuildSettingsKeyPath(UserSettingsSubPath()).c_str(),
         installDir.c_str());
  return 0;
}
}  // namespace

KELT_ASSET_COMMAND("settings-install", "<install dir> [<data dir>]: write the user settings key as an installer would",
                   SettingsInstall);
