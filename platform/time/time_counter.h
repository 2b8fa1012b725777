// A small clock for timed values of effects and screens: counts milliseconds
// from 0 to end once, a given number of times more, or endlessly, optionally
// after a start delay. The owner advances it with the frame's elapsed time.
#pragma once
#include "platform/host/kelt_types.h"

// Held inside records that slot saves write byte for byte: 28 bytes.
// To start: set loops, end and delay; clear current, started and delayElapsed;
// set active.
struct TimeCounter {
  i32 loops;         // 0 one-shot, n > 0 repeat n more times, negative endless
  u32 active;        // 1 while running
  u32 current;       // ms into the current cycle
  u32 end;           // length of one cycle, ms
  u32 started;       // set once the delay has passed
  u32 delay;         // start delay still to wait, ms (0 none)
  u32 delayElapsed;  // ms waited on the delay so far
};
static_assert(sizeof(TimeCounter) == 28);

void AdvanceCounter(TimeCounter* c, u32 dt);
// current / end while active, 0.0 otherwise (and for a cycle of length 0).
double GetCounterProgress(const TimeCounter* c);
