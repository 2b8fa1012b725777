// The millisecond clock of the game: u32, monotonic, wraps after ~49.7 days.
// Tests may drive it by hand so that timers and wrap-around are reproducible.
#pragma once
#include <string>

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

// Test aid, the fixed-step clock (KELTIVANE_FIXED_STEP=<ms>, 1 to 1000): the
// clock starts at 0 and moves only when the main loop ends a pass, by exactly
// the step; sleeps return at once. Input scripts (timed from the loop's start)
// and frame captures (counted by presents) then meet at the same pass on any
// machine under any load. Reads the variable; false with a message when it is
// set but not a step in range.
bool HostClockConfigureFromEnvironment(std::string* error);
// Sets the step (0 turns the mode off and releases the clock).
void HostClockSetFixedStep(u32 stepMs);
// The step, or 0 when the clock runs in real time.
u32 HostClockFixedStepMs();
// The end of a main-loop pass: the fixed-step clock moves on by its step.
void HostClockEndPass();
