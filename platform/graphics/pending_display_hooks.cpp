// Stand-ins until the settings, the stage and the message window provide the
// real functions; the real definitions replace these at link time.
#include "platform/graphics/display_device.h"

__attribute__((weak)) void ReadDisplayStartSettings(DisplayStartSettings* out) {
  if (!out) return;
  out->vsync = 1;
  out->fullWidth = 0;
  out->fullHeight = 0;
}

__attribute__((weak)) void RestoreDisplayAssets() {}
__attribute__((weak)) void RenderMessageText(int) {}
