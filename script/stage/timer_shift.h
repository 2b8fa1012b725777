// Moves every running start time of the stage forward after a pause.
#pragma once
#include "platform/host/kelt_types.h"

void ShiftTimers(u32 ms, u32 extraMs);  // shift = ms + extraMs, wrapping like the clock
