// The records behind the host's sound handles, shared by the device, ring
// and reverb files of the host layer only.
#pragma once
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/host/host_sound.h"

struct HostSoundDevice {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  u32 rate = 0;
  bool loopback = false;
  // The sound capture: whether this device's mix goes to it, and for a
  // device that renders by the wall clock (the capture without the
  // fixed-step clock) the thread that does so.
  bool capturing = false;
  std::thread renderer;
  std::atomic<bool> stopRenderer{false};
  std::mutex buffersLock;                 // guards buffers; taken before a buffer's lock
  std::vector<HostSoundBuffer*> buffers;  // every live ring, refilled by loopback renders
  // The memory of rings gone, for the next ones: every effect or voice that
  // starts takes a ring of seconds, and fresh pages cost more than the sound.
  std::vector<std::vector<u8>> spareRings;
  // Reverb: one effect and one auxiliary slot per environment, made on first
  // use and let go once no ring sends to it and its tail has died away (the
  // mixer runs a slot's reverb whether anything feeds it or not).
  bool efx = false;
  std::mutex reverbLock;  // taken after a buffer's lock
  ALuint reverbSlot[kHostReverbPresets] = {};
  ALuint reverbEffect[kHostReverbPresets] = {};
  u32 reverbUsers[kHostReverbPresets] = {};
  u32 reverbIdleSince[kHostReverbPresets] = {};  // host clock, ms, once the last user went
};

struct HostSoundBuffer {
  HostSoundDevice* device = nullptr;
  std::mutex lock;  // guards everything below
  ALuint source = 0;
  u32 channels = 0, rate = 0, frames = 0;
  std::vector<u8> ring;                      // frames x channels x 2 bytes of PCM
  std::vector<ALuint> spare;                 // mixer buffers free for the next segments
  std::deque<std::pair<u32, ALuint>> queued; // segment index and mixer buffer, in play order
  std::vector<i16> scratch;
  u32 nextSegment = 0;   // next ring segment to hand over
  u32 stoppedFrame = 0;  // cursor while stopped
  bool playing = false;
  bool globalFocus = false;  // heard while the window is not focused
  i32 volume = 0, pan = 0;  // hundredths of a decibel
  int reverb = 0;
};

// host_sound_reverb.cpp
void HostSoundLoadReverb(HostSoundDevice* device);
void HostSoundFreeReverb(HostSoundDevice* device);
void HostSoundDetachReverb(HostSoundBuffer* buffer);  // caller holds buffer->lock
// Lets go of the environments whose tails are over; callers may hold a buffer's lock.
void HostSoundReleaseIdleReverb(HostSoundDevice* device);
