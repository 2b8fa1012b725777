// The sound device: the host's output and 128 numbered slots, each holding
// at most one stream. Slots 0-9 sound effects, 10-17 voices in two banks of
// four, 18 the settings screen's sample voice, 20-23 music.
#pragma once
#include "platform/host/kelt_types.h"

struct HostSoundDevice;
struct HostWindow;
struct SoundStream;

constexpr int kSoundSlots = 128;
constexpr int kSeSlots = 10;       // PlaySeOrVoice's slot range, for effects and voices alike
constexpr int kVoiceSlotBase = 10;
constexpr int kMusicSlotBase = 20;

struct SoundDevice {
  i32 status;       // 0, or -1 to -4 after a failed set-up step
  u32 globalFocus;  // streams keep sounding while the window is inactive
  HostSoundDevice* host;
  SoundStream* slots[kSoundSlots];
  u32 opening;      // made by StartSoundDevice; status and host wait for TakeSoundDeviceOpen
};

// Runs on the fixed-step clock (the host clock driven) through the loopback
// mixer, in lockstep with the game; otherwise on the default output.
SoundDevice* InitSoundDevice(SoundDevice* device, HostWindow* window, u32 globalFocus);
// Opening the output makes the mixer clear megabytes: the shell starts it on
// a worker beside the display's set-up, and InitSoundDevice takes the result
// (a failed open fails there, as an open made in place would). An open that
// is started and never taken is closed by CancelSoundDeviceOpen.
void BeginSoundDeviceOpen();
void CancelSoundDeviceOpen();
// The start-up's form of InitSoundDevice: the device is made now and takes
// the open begun by BeginSoundDeviceOpen (or opens in place) only at
// TakeSoundDeviceOpen, so that the game's start-up runs beside the open.
// Releasing the device takes the open first.
SoundDevice* StartSoundDevice(SoundDevice* device, HostWindow* window, u32 globalFocus);
void TakeSoundDeviceOpen(SoundDevice* device);  // nothing when the device is not opening
void ReleaseSoundDevice(SoundDevice* device);

// The slot's stream, or null for an empty slot or a slot number out of range.
SoundStream* SlotStream(SoundDevice* device, int slot);
int CreateSlotStream(SoundDevice* device, int slot, const char* archive, const char* entry, i32 volume, i32 loops,
                     int fadeIn, u32 fadeMs, const char* folder, u32 startDelayMs, i32 pan, i32 reverbPreset);
void DestroySlotStream(SoundDevice* device, int slot);  // deletes the stream and empties the slot
void SetSlotVolume(SoundDevice* device, int slot, i32 volume, u32 ms);
int IsSlotPlaying(SoundDevice* device, int slot);
