// The save a player names on the command line ("/l<path>"). Only the slot
// number is taken from the file's title: the save itself is always read from
// the save folder, so a path can never make the game open another file.
#pragma once
#include "platform/host/kelt_types.h"

struct StartSaveSlot {
  i32 slot;    // 1-90 user, 101-105 quick; 1-5 auto
  u32 isAuto;  // 1 for an auto save ("asave")
};

// The title is the path's last component (after "\" or "/"), cut at its first
// ".". "save" + digits names a user or quick slot, "asave" + digits an auto
// save (prefixes in any letter case). Anything else after the prefix, no
// digits at all, or a number outside the slots of its kind: 0.
int ParseStartSaveTitle(const char* path, StartSaveSlot* out);
