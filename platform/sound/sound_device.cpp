#include "platform/sound/sound_device.h"

#include <cstring>
#include <system_error>
#include <thread>

#include "platform/host/host_clock.h"
#include "platform/host/host_sound.h"
#include "platform/sound/sound_clock.h"
#include "platform/sound/sound_stream.h"

namespace {
constexpr u32 kMixRate = 44100;

struct HostOpenResult {
  bool lockstep = false;
  HostSoundDevice* host = nullptr;
  i32 status = 0;
};

// The output as the clock asks for it: the loopback mixer in lockstep with a
// driven clock, else the default output.
void OpenHostOutput(HostOpenResult* r) {
  if (r->lockstep) {
    r->host = HostOpenLoopbackSoundDevice(kMixRate);
    if (!r->host) r->status = -1;
  } else {
    int step = 0;
    r->host = HostOpenSoundDevice(&step);
    if (!r->host) r->status = step ? step : -1;
  }
}

// One open at a time, started and taken on the main thread; the worker
// touches only its own result until it is joined.
struct PendingOpen {
  std::thread worker;
  HostOpenResult result;
  bool started = false;
};
PendingOpen Pending;

// Waits for a started open; false when none was started.
bool TakePendingOpen(HostOpenResult* out) {
  if (!Pending.started) return false;
  if (Pending.worker.joinable()) Pending.worker.join();
  *out = Pending.result;
  Pending = {};
  return true;
}
}  // namespace

void BeginSoundDeviceOpen() {
  if (Pending.started) return;
  Pending.result = {};
  Pending.result.lockstep = HostClockIsDriven();
  Pending.started = true;
  try {
    Pending.worker = std::thread(OpenHostOutput, &Pending.result);
  } catch (const std::system_error&) {
    // No thread to spare: the open runs where it is taken.
    OpenHostOutput(&Pending.result);
  }
}

void CancelSoundDeviceOpen() {
  HostOpenResult r;
  if (TakePendingOpen(&r) && r.host) HostCloseSoundDevice(r.host);
}

SoundDevice* InitSoundDevice(SoundDevice* d, HostWindow* window, u32 globalFocus) {
  StartSoundDevice(d, window, globalFocus);
  TakeSoundDeviceOpen(d);
  return d;
}

SoundDevice* StartSoundDevice(SoundDevice* d, HostWindow*, u32 globalFocus) {
  std::memset(d, 0, sizeof(*d));
  d->globalFocus = globalFocus;
  d->opening = 1;
  return d;
}

void TakeSoundDeviceOpen(SoundDevice* d) {
  if (!d || !d->opening) return;
  d->opening = 0;
  HostOpenResult r;
  // An open started for another clock than the one now running is of no use.
  if (TakePendingOpen(&r) && r.lockstep != HostClockIsDriven()) {
    if (r.host) HostCloseSoundDevice(r.host);
    r = {};
  }
  if (!r.host && r.status == 0) {
    r.lockstep = HostClockIsDriven();
    OpenHostOutput(&r);
  }
  d->host = r.host;
  d->status = r.status;
  if (d->host) SoundClockStart(r.lockstep, d->host);
}

void ReleaseSoundDevice(SoundDevice* d) {
  TakeSoundDeviceOpen(d);  // an open under way is waited for and closed below
  for (int i = 0; i < kSoundSlots; ++i) DestroySlotStream(d, i);
  if (d->host) {
    SoundClockStop();
    HostCloseSoundDevice(d->host);
    d->host = nullptr;
  }
}

SoundStream* SlotStream(SoundDevice* d, int slot) {
  if (!d || slot < 0 || slot >= kSoundSlots) return nullptr;
  return d->slots[slot];
}

void DestroySlotStream(SoundDevice* d, int slot) {
  SoundStream* s = SlotStream(d, slot);
  if (!s) return;
  d->slots[slot] = nullptr;
  DeleteSoundStream(s);
}

int CreateSlotStream(SoundDevice* d, int slot, const char* archive, const char* entry, i32 volume, i32 loops,
                     int fadeIn, u32 fadeMs, const char* folder, u32 startDelayMs, i32 pan, i32 reverbPreset) {
  if (!d || !d->host || slot < 0 || slot >= kSoundSlots || !entry) return 0;
  DestroySlotStream(d, slot);
  auto* s = new SoundStream();
  InitSoundStream(s, entry, d->host, d->globalFocus, archive, volume, loops, fadeIn, fadeMs, folder, startDelayMs, pan,
                  reverbPreset);
  if (!s->launched) {
    DeleteSoundStream(s);
    return 0;
  }
  d->slots[slot] = s;
  return 1;
}

void SetSlotVolume(SoundDevice* d, int slot, i32 volume, u32 ms) {
  if (SoundStream* s = SlotStream(d, slot)) SetSoundStreamVolume(s, volume, ms);
}

int IsSlotPlaying(SoundDevice* d, int slot) { return IsStreamSounding(SlotStream(d, slot)); }
