// The check that every hook a lower room calls up through was filled by the
// room that owns its answer, run once at the game's start.
#pragma once

// The name of the first unset hook of any room's table, or null when every
// hook is set.
const char* FirstUnsetHook();

// 1 when every hook is set; else the unset hook is named in a message box
// (and on standard error) and 0: the game must not start.
int CheckHooksAtStart();
