/*
 * Answers the version probes with fixed values and checks them against what the game needs.
 * CheckStartupRequirements also stores the platform number in WindowsPlatform for the rest of the
 * program.
 */
#include "shell/startup_requirements.h"

#include "platform/host/host_files.h"
#include "state/shell_state.h"
#include "shell/string_table.h"
#include "resources/program_texts.h"

void GetDirectXVersion(u32* version, u32* major, u32* minor, u32* platform) {
  *version = 0x800;
  *major = 6;
  *minor = 1;
  *platform = 2;
}

u32 GetDllVersion(const char* module) {
  if (module && HostCompareNoCase(module, "comctl32.dll") == 0) return (6u << 16) | 0;
  return 0;
}

int CheckStartupRequirements() {
  u32 version, major, minor, platform;
  GetDirectXVersion(&version, &major, &minor, &platform);
  WindowsPlatform = platform;
  if (version < 0x800) {
    ShowMessage(nullptr, 0x10, kProductFullTitle, "%s", GetResString(5));
    return 0;
  }
  // The old consumer family needed a new enough common-controls library for smoothed text.
  if (platform == 1 && major == 4 && minor == 0) {
    // In GetDllVersion's packing 0x40047 is major 4, minor 71; the reported 6.0 is 0x60000 and
    // compares higher.
    if (GetDllVersion("comctl32.dll") < 0x40047) SmoothTextEnabled = 0;
  }
  return 1;
}
