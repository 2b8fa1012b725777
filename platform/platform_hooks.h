// What the platform services ask of the rooms above them. The screens fill
// the table (screens/fill_platform_hooks.cpp) as the program's objects are
// initialised, and the game's start refuses to run while a pointer is unset,
// so callers call them without a check.
#pragma once
#include "platform/host/kelt_types.h"

struct PlatformHookTable {
  // The yes/no box's selection (-1 none, 0 yes, 1 no, 3 cancelled): the
  // chip transition draws the box from its own pieces.
  i32 (*YesNoSelection)();
  // The cursor rests at this game point: the message window turns it into
  // the hand over a keyword link.
  void (*TrackCursorOverLinks)(i32 x, i32 y);
  // After the display was made again: the stage and the open screen are
  // drawn again, and the message text rendered again (keepLayer as the
  // message window takes it).
  void (*RestoreDisplayAssets)();
  void (*RenderMessageText)(int keepLayer);
};

// Zero until filled; filled before main runs.
extern PlatformHookTable PlatformHooks;

// The name of the first pointer still unset, or null when all are set.
const char* FirstUnsetPlatformHook();
