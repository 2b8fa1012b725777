// What message preparation needs from other subsystems. Each has a weak
// stand-in here that the owning subsystem's real definition replaces.
#pragma once
#include "platform/host/kelt_types.h"
#include "script/vm/script_variables.h"


// Decoded length in bytes of the pending backlog entry's first voice in its
// channel of the current voice bank; -1 when there is none or it is muted.
i32 GetPendingVoiceLength();
// Resets the typewriter's per-character pause counter.
void ResetCharPauseCounter();
