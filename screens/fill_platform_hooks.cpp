// The screens and the message window answer what the platform services ask.
#include "message/message_draw.h"
#include "platform/platform_hooks.h"
#include "screens/frame_composer.h"
#include "screens/yes_no_dialog.h"

namespace {
struct FillPlatformHooks {
  FillPlatformHooks() {
    PlatformHooks.YesNoSelection = &YesNoSelection;
    PlatformHooks.TrackCursorOverLinks = &OnMouseMoveLinks;
    PlatformHooks.RestoreDisplayAssets = &RestoreDisplayAssets;
    PlatformHooks.RenderMessageText = &RenderMessageText;
  }
} const kFillPlatformHooks;
}  // namespace
