#include "platform/sound/sound_device.h"

#include <cstring>

#include "platform/host/host_clock.h"
#include "platform/host/host_sound.h"
#include "platform/sound/sound_clock.h"
#include "platform/sound/sound_stream.h"

namespace {
constexpr u32 kMixRate = 44100;
}

SoundDevice* InitSoundDevice(SoundDevice* d, HostWindow*, u32 globalFocus) {
  std::memset(d, 0, sizeof(*d));
  d->globalFocus = globalFocus;
  bool lockstep = HostClockIsDriven();
  if (lockstep) {
    d->host = HostOpenLoopbackSoundDevice(kMixRate);
    if (!d->host) d->status = -1;
  } else {
    int step = 0;
    d->host = HostOpenSoundDevice(&step);
    if (!d->host) d->status = step ? step : -1;
  }
  if (d->host) SoundClockStart(lockstep, d->host);
  return d;
}

void ReleaseSoundDevice(SoundDevice* d) {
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
