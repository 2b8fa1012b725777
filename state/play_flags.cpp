/*
 * All zero until set: no save known, no skip key held.
 */
#include "state/play_flags.h"

u32 AnySaveExists = 0;
u32 QuickSaveExists = 0;
u32 SkipHeldByKey = 0;
