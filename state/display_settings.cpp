#include "state/display_settings.h"

#include <vector>

#include "platform/files/byte_order.h"
#include "platform/host/host_keystore.h"
#include "shell/settings_key.h"

u32 SafeMode;

namespace {

// The settings as last read or saved, so that a caller that looks at them
// every frame does no file work.
DisplaySettings Remembered{};
bool RememberedValid = false;

constexpr u32 kMaxSurfaceSide = 16384;

bool ReadDword(HostKey* key, const char* name, u32* out) {
  u32 type = 0;
  std::vector<u8> data;
  if (!key || !HostQueryValue(key, name, &type, &data)) return false;
  if (type != kKeyTypeDword || data.size() != 4) return false;
  *out = GetU32(data.data());
  return true;
}

void WriteDword(HostKey* key, const char* name, u32 v) {
  u8 b[4];
  PutU32(b, v);
  HostSetValue(key, name, kKeyTypeDword, b, 4);
}

// The fifteen values in the order they are read, each with its default;
// the safe-mode overrides follow the sizes and JoyPad.
void ReadAll(HostKey* key, DisplaySettings* ds) {
  auto read = [&](const char* name, u32* v, u32 def) {
    if (!ReadDword(key, name, v)) *v = def;
  };
  read("Adapter", &ds->Adapter, 0);
  read("DisplayMode_Window", &ds->DisplayMode_Window, 0);
  read("Size_Full.Width", &ds->Size_Full.Width, 0);
  read("Size_Full.Height", &ds->Size_Full.Height, 0);
  read("Size_Window.Width", &ds->Size_Window.Width, 0);
  read("Size_Window.Height", &ds->Size_Window.Height, 0);
  if (SafeMode) {
    ds->Size_Full = DisplaySize{1280, 720};
    ds->Size_Window = DisplaySize{1280, 720};
  }
  read("FullScreen", &ds->FullScreen, 0);
  read("BackBuffer.Width", &ds->BackBuffer.Width, 0);
  read("BackBuffer.Height", &ds->BackBuffer.Height, 0);
  read("KeepAspectRatio", &ds->KeepAspectRatio, 0);
  read("VSync", &ds->VSync, 1);
  read("UnDivideTexture", &ds->UnDivideTexture, 0);
  read("DisableDialog", &ds->DisableDialog, 0);
  read("UseCV", &ds->UseCV, 0);
  read("JoyPad", &ds->JoyPad, 0);
  if (SafeMode) ds->JoyPad = 0;
}

bool SizeUsable(const DisplaySize& s, u32 minW, u32 minH) {
  return s.Width >= minW && s.Height >= minH && s.Width <= kMaxSurfaceSide && s.Height <= kMaxSurfaceSide;
}

}  // namespace

DisplaySize GetWindowSizeForStep(u32 step) { return DisplaySize{1280 + 32 * step, 720 + 18 * step}; }

// A hand-edited or damaged key must not give a window or back buffer of no
// size or of a size no surface can have, nor a mode or controller layout that
// the display and input code have no case for. Everything else is kept as
// stored.
void ValidateDisplaySettings(DisplaySettings* ds) {
  if (ds->KeepAspectRatio > 3) ds->KeepAspectRatio = 0;
  if (ds->JoyPad > 3) ds->JoyPad = 0;
  if (ds->DisplayMode_Window > (kMaxSurfaceSide - 1280) / 32) ds->DisplayMode_Window = 0;
  if (!SizeUsable(ds->Size_Window, 1, 1)) ds->Size_Window = GetWindowSizeForStep(ds->DisplayMode_Window);
  if (!SizeUsable(ds->Size_Full, 1, 1)) ds->Size_Full = DisplaySize{1280, 720};
  // The back buffer holds the whole 1280x720 picture.
  if (!SizeUsable(ds->BackBuffer, 1280, 720)) ds->BackBuffer = DisplaySize{2048, 2048};
}

int LoadDisplaySettings(DisplaySettings* ds) {
  HostKey* key = nullptr;
  OpenSettingsKey(&key, DisplaySettingsSubPath());  // without a key every value takes its default
  ReadAll(key, ds);
  ValidateDisplaySettings(ds);
  u32 adapter;
  int stored = ReadDword(key, "Adapter", &adapter) ? 1 : 0;
  CloseSettingsKey(&key);
  Remembered = *ds;
  RememberedValid = true;
  return stored;
}

void GetDisplaySettings(DisplaySettings* ds) {
  if (!RememberedValid) {
    DisplaySettings fresh{};
    LoadDisplaySettings(&fresh);
  }
  *ds = Remembered;
}

void SaveDisplaySettings(const DisplaySettings* ds) {
  if (SafeMode) return;
  HostKey* key = nullptr;
  if (!OpenSettingsKey(&key, DisplaySettingsSubPath())) return;
  WriteDword(key, "Adapter", ds->Adapter);
  WriteDword(key, "DisplayMode_Window", ds->DisplayMode_Window);
  WriteDword(key, "Size_Full.Width", ds->Size_Full.Width);
  WriteDword(key, "Size_Full.Height", ds->Size_Full.Height);
  WriteDword(key, "Size_Window.Width", ds->Size_Window.Width);
  WriteDword(key, "Size_Window.Height", ds->Size_Window.Height);
  WriteDword(key, "FullScreen", ds->FullScreen);
  WriteDword(key, "BackBuffer.Width", ds->BackBuffer.Width);
  WriteDword(key, "BackBuffer.Height", ds->BackBuffer.Height);
  WriteDword(key, "KeepAspectRatio", ds->KeepAspectRatio);
  WriteDword(key, "VSync", ds->VSync);
  WriteDword(key, "UnDivideTexture", ds->UnDivideTexture);
  WriteDword(key, "DisableDialog", ds->DisableDialog);
  WriteDword(key, "UseCV", ds->UseCV);
  WriteDword(key, "JoyPad", ds->JoyPad);
  // What the key holds now is what the next read would give.
  Remembered = *ds;
  ValidateDisplaySettings(&Remembered);
  RememberedValid = CloseSettingsKey(&key) != 0;
}
