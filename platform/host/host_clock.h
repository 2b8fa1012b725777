// The millisecond clock of the game: u32, monotonic, wraps after ~49.7 days.
// Tests may drive it by hand so that timers and wrap-around are reproducible.
#pragma once
#include <string>

#include "platform/host/kelt_types.h"

// Milliseconds since an arbitrary start; wraps.
u32 HostTimeMs();
// Milliseconds from start to now for everything timed by a start time. A
// start still ahead of the clock (moved on by a pause, or set for a restart
// after a load) is no time yet, never a wrapped huge one.
inline u32 TimeSince(u32 now, u32 start) {
  const i32 elapsed = i32(now - start);
  return elapsed > 0 ? u32(elapsed) : 0;
}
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
