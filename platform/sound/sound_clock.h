// The clock the sound streams run on. In real time every stream has its own
// thread that sleeps between ticks while the mixer plays on its own. In
// lockstep (runs on the fixed-step clock, and tests) nothing moves until the
// main thread advances the clock: the mix is rendered up to the next tick,
// the streams due then take their tick on the main thread, and so on, so
// stream positions, fade ends and the end of a voice fall on the same game
// time on any machine under any load.
#pragma once
#include <vector>

#include "platform/host/kelt_types.h"

struct HostSoundDevice;

// One stream's place on the clock (owned by its stream).
struct SoundTicker {
  u32 due = 0;            // clock time of the next tick
  bool waiting = false;   // real time: the thread is parked between ticks
  bool released = false;  // real time: told to look at its stop request now
  // Lockstep: one tick of the owner, false once it is over; then its end.
  bool (*step)(void* owner) = nullptr;
  void (*end)(void* owner) = nullptr;
  void* owner = nullptr;
};

// Lockstep is chosen when the sound device is set up (the host clock is
// driven then); the device then renders through the loopback mixer.
void SoundClockStart(bool lockstep, HostSoundDevice* device);
void SoundClockStop();
bool SoundClockLockstep();
// Milliseconds: the host clock in real time, the clock's own time in lockstep.
u32 SoundClockNow();

// Real time, on the stream's thread: ends its tick and waits ms, or until woken.
void SoundClockSleep(SoundTicker* ticker, u32 ms);
// Real time, main thread: cuts a sleep short (a stop request waits on it).
void SoundClockWake(SoundTicker* ticker);

// Lockstep: the ticker's step runs at every tick from the next one on, until
// it returns false or the ticker is removed.
void SoundClockAdd(SoundTicker* ticker);
void SoundClockRemove(SoundTicker* ticker);
// Lockstep only: renders the mix and runs every tick due up to now.
void SoundClockAdvance(u32 now);
// Lockstep only: the rendered mix (interleaved stereo float) is appended to
// sink while it is set, so a test hears what a player would.
void SoundClockListen(std::vector<float>* sink);
