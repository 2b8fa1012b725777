// The millisecond clock of the game: u32, monotonic, wraps after ~49.7 days.
// Tests may drive it by hand so that timers and wrap-around are reproducible.
#pragma once
#include "platform/host/kelt_types.h"

// Milliseconds since an arbitrary start; wraps.
u32 HostTimeMs();
// Sleeps the calling thread.
void HostSleepMs(u32 ms);

// Test aid: while driven, HostTimeMs returns the driven value and HostSleepMs
// advances it instead of sleeping.
void HostClockDrive(u32 nowMs);
void HostClockAdvance(u32 ms);
void HostClockRelease();
bool HostClockIsDriven();
