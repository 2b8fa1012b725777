// Flags the save files and the key input set and rooms on every floor above
// read: the message bar, the script's variables and the screens.
#pragma once
#include "platform/host/kelt_types.h"

extern u32 AnySaveExists;    // any save file at all
extern u32 QuickSaveExists;  // any of the quick-save ring
// A Ctrl key or controller bit 13 was held at the last key input; the
// interpreter and the focus-loss handling read it.
extern u32 SkipHeldByKey;
