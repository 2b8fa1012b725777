#include "platform/platform_hooks.h"

PlatformHookTable PlatformHooks;

const char* FirstUnsetPlatformHook() {
  if (!PlatformHooks.YesNoSelection) return "YesNoSelection";
  if (!PlatformHooks.TrackCursorOverLinks) return "TrackCursorOverLinks";
  return nullptr;
}
