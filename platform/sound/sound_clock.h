// The clock the sound streams run on. In real time every streaming thread
// sleeps between its ticks and the mixer plays on its own. In lockstep
// (runs on the fixed-step clock, and tests) nothing moves until the main
// thread advances the clock: the mix is rendered up to each thread's next
// tick, the thread's tick runs, and so on, so stream positions, fade ends and
// the end of a voice fall on the same game time on any machine under any load.
#pragma once
#include <condition_variable>
#include <vector>

#include "platform/host/kelt_types.h"

struct HostSoundDevice;

// One streaming thread's place on the clock (owned by its stream).
struct SoundTicker {
  u32 due = 0;           // clock time of the next tick
  bool waiting = false;  // parked between ticks
  bool released = false; // told to run its next tick (or to look at its stop request)
};

// Lockstep is chosen when the sound device is set up (the host clock is
// driven then); the device renders through the loopback mixer.
void SoundClockStart(bool lockstep, HostSoundDevice* device);
void SoundClockStop();
bool SoundClockLockstep();
// Milliseconds: the host clock in real time, the clock's own time in lockstep.
u32 SoundClockNow();

// Streaming-thread side. Join before the thread starts (the thread counts
// as busy until its first sleep), Leave as its last act.
void SoundClockJoin(SoundTicker* ticker);
void SoundClockLeave(SoundTicker* ticker);
// Ends the thread's tick and waits ms on the clock, or until woken.
void SoundClockSleep(SoundTicker* ticker, u32 ms);
// Main-thread side: cuts a sleep short (a stop request waits on it).
void SoundClockWake(SoundTicker* ticker);
// Waits until every streaming thread has finished its current tick.
void SoundClockSettle();
// Lockstep only: renders the mix and runs every tick due up to now.
void SoundClockAdvance(u32 now);
// Lockstep only: the rendered mix (interleaved stereo float) is appended to
// sink while it is set, so a test hears what a player would.
void SoundClockListen(std::vector<float>* sink);
