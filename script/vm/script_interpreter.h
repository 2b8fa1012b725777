// One step of the story script per frame.
#pragma once
#include "platform/host/kelt_types.h"

// Returns 1 after a yield, 0 without a script or after a fatal script error.
int RunScript(u32 now, i32 skipKeyHeld);
