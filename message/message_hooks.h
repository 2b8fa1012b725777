// What the message room asks of the screens above it: the backlog screen's
// selected line, whose voice the replay plays while that screen is open.
// The screens fill the table when the program loads; the game's start checks
// that none is left unset, so callers call them directly.
#pragma once
#include "platform/host/kelt_types.h"

struct BacklogEntry;

struct MessageHookTable {
  // The entry of the line selected on the backlog screen (null when none is
  // selected) and that line's display line within the entry.
  const BacklogEntry* (*BacklogScreenEntry)();
  u32 (*BacklogScreenLine)();
};

// Zero until the screens fill it.
extern MessageHookTable MessageHooks;

// The name of the first unset entry, or null when every entry is set.
const char* FirstUnsetMessageHook();
