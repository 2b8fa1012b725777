/*
 * Holds the hook table and names its first empty entry.
 */
#include "platform/platform_hooks.h"

PlatformHookTable PlatformHooks;

const char* FirstUnsetPlatformHook() {
  // Each hook needs its own test here.
  if (!PlatformHooks.YesNoSelection) return "YesNoSelection";
  if (!PlatformHooks.TrackCursorOverLinks) return "TrackCursorOverLinks";
  if (!PlatformHooks.RestoreDisplayAssets) return "RestoreDisplayAssets";
  if (!PlatformHooks.RenderMessageText) return "RenderMessageText";
  return nullptr;
}
