/*
 * Turns requests for music, effects and voices into streams held in numbered slots of one sound
 * device. The device is reached through Device(), which also completes a pending open and gives
 * null when there is no sound. A new sound first destroys the stream in its slot, except for
 * cross-fading music, which starts in the channel's other slot while the old track fades. The
 * system's musicToggle tells which of the two slots is current, and the functions that stop, fade
 * or query music rely on it.
 */
#include "platform/sound/sound_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "state/user_settings.h"
#include "platform/sound/sound_clock.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_stream.h"

SoundSystem* SoundSystemObject = nullptr;

namespace {
SoundDevice* Device() {
  SoundSystem* s = SoundSystemObject;
  // The first sound of the run may come before the start-up has taken the
  // device's open: it waits for it here.
  if (s && s->device && s->device->opening) FinishSoundSystemStart(s);
  // A device without a host counts as no device at all, so callers need only one null test.
  return (s && s->device && s->device->host) ? s->device : nullptr;
}

// Channel 0 owns the base slot and the next one, channel 1 the two after: channel 1 with toggle 1
// is kMusicSlotBase + 3.
int MusicSlot(int channel, u32 toggle) { return kMusicSlotBase + 2 * channel + int(toggle & 1); }

const char* MusicFolder() { return GameSettings.InstallType == 0 ? GameSettings.InstallSrc : GameSettings.InstallDir; }
// InstallType 1 is the split case: music and effects are read from InstallDir, voices still from
// InstallSrc. With 0 both come from InstallSrc.
const char* VoiceFolder() { return GameSettings.InstallType <= 1 ? GameSettings.InstallSrc : GameSettings.InstallDir; }
}  // namespace

SoundSystem* InitSoundSystem(SoundSystem* system, HostWindow* window, int globalFocus) {
  StartSoundSystem(system, window, globalFocus);
  FinishSoundSystemStart(system);
  return system;
}

SoundSystem* StartSoundSystem(SoundSystem* system, HostWindow* window, int globalFocus) {
  system->device = StartSoundDevice(new SoundDevice(), window, globalFocus ? 1 : 0);
  system->status = 0;
  // PlayBgm flips the toggle before it creates a stream, so the first track of channel 0 lands in
  // kMusicSlotBase + 1.
  system->musicToggle[0] = system->musicToggle[1] = 0;
  return system;
}

i32 FinishSoundSystemStart(SoundSystem* system) {
  if (!system || !system->device) return -1;
  if (system->device->opening) {
    TakeSoundDeviceOpen(system->device);
    system->status = system->device->status;
  }
  return system->status;
}

void DeleteSoundSystem(SoundSystem* system) {
  if (!system) return;
  if (system->device) {
    ReleaseSoundDevice(system->device);
    delete system->device;
  }
  // The global is cleared only when it points at this system, so deleting another one leaves the
  // current one in place.
  if (SoundSystemObject == system) SoundSystemObject = nullptr;
  delete system;
}

void SetAllSoundsPaused(int paused) {
  SoundDevice* d = Device();
  if (!d) return;
  for (int i = 0; i < kSoundSlots; ++i)
    if (d->slots[i]) PauseSoundStream(d->slots[i], paused);
}

int PlayBgm(const char* name, int c, i32 volume, int crossFade, u32 fadeMs, i32 loops, u32 startDelayMs) {
  SoundDevice* d = Device();
  if (!d || !name || c < 0 || c > 1) return 0;
  char entry[kPathBytes];
  size_t n = strnlen(name, sizeof entry);
  // A name that does not fit together with its terminator is refused, not cut.
  if (n >= sizeof entry) return 0;
  std::memcpy(entry, name, n + 1);
  if (c == 1) {
    // The companion of "x.ogg" is "x.sub": a name too short to end in an
    // extension has none.
    if (n < 4) return 0;
    std::memcpy(entry + n - 4, ".sub", 5);
  }
  u32& toggle = SoundSystemObject->musicToggle[c];
  int current = MusicSlot(c, toggle);
  if (crossFade) {
    // A zero-length cross-fade silences the old track at once.
    if (SoundStream* old = SlotStream(d, current)) FadeOutSoundStream(old, fadeMs);
    // The old stream keeps its slot for the fade; the new one fades in over the same time in the
    // other slot.
    toggle ^= 1;
    return CreateSlotStream(d, MusicSlot(c, toggle), "bgm.arc", entry, volume, loops, 1, fadeMs, MusicFolder(), 0, 0,
                            0);
  }
  DestroySlotStream(d, current);
  toggle ^= 1;
  return CreateSlotStream(d, MusicSlot(c, toggle), "bgm.arc", entry, volume, loops, 0, 0, MusicFolder(), startDelayMs,
                          0, 0);
}

void StopBgm(int c) {
  SoundDevice* d = Device();
  if (!d || c < 0 || c > 1) return;
  DestroySlotStream(d, MusicSlot(c, SoundSystemObject->musicToggle[c]));
}

void FadeOutBgm(int c, u32 ms) {
  SoundDevice* d = Device();
  if (!d || c < 0 || c > 1) return;
  if (SoundStream* s = SlotStream(d, MusicSlot(c, SoundSystemObject->musicToggle[c]))) FadeOutSoundStream(s, ms);
}

void SetBgmVolume(int c, i32 volume, u32 ms) {
  SoundDevice* d = Device();
  if (!d || c < 0 || c > 1) return;
  SetSlotVolume(d, MusicSlot(c, 0), volume, ms);
  SetSlotVolume(d, MusicSlot(c, 1), volume, ms);
}

float GetBgmPosition() {
  SoundDevice* d = Device();
  if (!d) return 0.0f;
  SoundStream* s = SlotStream(d, MusicSlot(0, SoundSystemObject->musicToggle[0]));
  return s ? GetStreamPosition(s) : 0.0f;
}

int IsBgmPlaying() {
  SoundDevice* d = Device();
  return d ? IsSlotPlaying(d, MusicSlot(0, SoundSystemObject->musicToggle[0])) : 0;
}

int PlaySeOrVoice(int n, const char* name, int isVoice, int volume, int loops, int fadeIn, int fadeMs,
                  int startDelayMs, int pan, int reverbPreset) {
  SoundDevice* d = Device();
  // Slots are signed on the way in: a negative one is no slot.
  if (!d || !name || n < 0 || n >= kSeSlots) return 0;
  fadeMs = std::max(fadeMs, 0);
  startDelayMs = std::max(startDelayMs, 0);
  if (isVoice) {
    int slot = kVoiceSlotBase + n;
    // The slot is emptied before the name is looked up, so a voice that neither archive can play
    // still ends the earlier one.
    DestroySlotStream(d, slot);
    // voice.arc is tried only when voice2.arc gives 0, so voice2.arc takes precedence for a name
    // found in both.
    return CreateSlotStream(d, slot, "voice2.arc", name, volume, loops, fadeIn, fadeMs, VoiceFolder(), startDelayMs,
                            pan, reverbPreset) ||
           CreateSlotStream(d, slot, "voice.arc", name, volume, loops, fadeIn, fadeMs, VoiceFolder(), startDelayMs,
                            pan, reverbPreset);
  }
  DestroySlotStream(d, n);
  return CreateSlotStream(d, n, "se.arc", name, volume, loops, fadeIn, fadeMs, MusicFolder(), startDelayMs, pan,
                          reverbPreset);
}

void StopSeSlot(int n) {
  // The range check keeps n on the effect slots: 10 would be the first voice slot.
  if (n >= 0 && n < kSeSlots) DestroySlotStream(Device(), n);
}

bool IsSoundSlotPlaying(int slot) { return IsSlotPlaying(Device(), slot) != 0; }
void StopSoundSlot(int slot) { DestroySlotStream(Device(), slot); }
void SetSoundSlotVolume(int slot, i32 volume, u32 ms) { SetSlotVolume(Device(), slot, volume, ms); }
void SetSoundSlotPan(int slot, i32 pan) {
  if (SoundStream* s = SlotStream(Device(), slot)) SetSoundStreamPan(s, pan);
}
int FadeOutSoundSlot(int slot, u32 ms) {
  SoundStream* s = SlotStream(Device(), slot);
  return s ? FadeOutSoundStream(s, ms) : 0;
}
int IsSoundSlotFadingOut(int slot) {
  SoundStream* s = SlotStream(Device(), slot);
  return s ? IsStreamFadingOut(s) : 0;
}
int IsSoundSlotTweening(int slot) {
  SoundStream* s = SlotStream(Device(), slot);
  return s ? IsStreamTweening(s) : 0;
}

float GetSoundSlotLength(int slot) {
  SoundStream* s = SlotStream(Device(), slot);
  return s ? GetStreamLength(s) : 0.0f;
}

void AdvanceSoundClock(u32 now) {
  // Asking for the device also takes a pending open; without a device the sound clock is not
  // advanced.
  if (Device()) SoundClockAdvance(now);
}
