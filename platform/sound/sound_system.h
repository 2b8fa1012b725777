// The one sound object of the program: the device with its 128 slots and the
// music channels' cross-fade toggles. Every play function returns 0 and the
// game goes on silently when the device, the slot or the entry is missing.
// Volumes 0-1000, pans -1000 (left) to 1000 (right), times in ms, loops -1
// endless, 0 once, n more times.
#pragma once
#include "platform/host/kelt_types.h"

struct HostWindow;
struct SoundDevice;

struct SoundSystem {
  i32 status;             // copy of the device status; non-zero: no sound
  u32 musicToggle[2];     // which slot of each music channel plays
  SoundDevice* device;
};

// Created by the platform start-up, deleted at shut-down (or when the
// background-play setting changes).
extern SoundSystem* SoundSystemObject;

SoundSystem* InitSoundSystem(SoundSystem* system, HostWindow* window, int globalFocus);
// The program's start: the system is made at once and its device takes the
// open begun by BeginSoundDeviceOpen at FinishSoundSystemStart, or at the
// first call that plays, pauses or asks about a sound if that comes sooner.
// Until then status is 0 and means nothing.
SoundSystem* StartSoundSystem(SoundSystem* system, HostWindow* window, int globalFocus);
// Waits for the device's open (nothing when it is taken already) and returns
// the status.
i32 FinishSoundSystemStart(SoundSystem* system);
void DeleteSoundSystem(SoundSystem* system);  // releases the device, deletes device and system
void SetAllSoundsPaused(int paused);

// Music on channel 0 (the track) and 1 (its ".sub" companion), cross-fading
// between the channel's two slots.
int PlayBgm(const char* name, int channel, i32 volume, int crossFade, u32 fadeMs, i32 loops, u32 startDelayMs);
void StopBgm(int channel);
void FadeOutBgm(int channel, u32 ms);
void SetBgmVolume(int channel, i32 volume, u32 ms);
float GetBgmPosition();
int IsBgmPlaying();

// Effects on slots 0-9 (isVoice 0) and voices on slots 10-19 (isVoice 1, slot n is 10 + n).
int PlaySeOrVoice(int slot, const char* name, int isVoice, int volume, int loops, int fadeIn, int fadeMs,
                  int startDelayMs, int pan, int reverbPreset);  // 1 when it plays
void StopSeSlot(int slot);

// Any slot 0-127 of the system's device; out of range or no device: nothing.
bool IsSoundSlotPlaying(int slot);
void StopSoundSlot(int slot);  // destroys the slot's stream and clears the slot
void SetSoundSlotVolume(int slot, i32 volume, u32 ms);
void SetSoundSlotPan(int slot, i32 pan);
int FadeOutSoundSlot(int slot, u32 ms);  // 1 when a fade-out was started
int IsSoundSlotFadingOut(int slot);
int IsSoundSlotTweening(int slot);
// Bytes of PCM the slot's sound holds (its loop range when it loops); 0 for
// an empty slot. The voice-timed text reads a voice's length through it.
float GetSoundSlotLength(int slot);

// The fixed-step run's once-a-pass call: sound time catches up with the game
// clock (nothing in real time).
void AdvanceSoundClock(u32 now);
// The script's sounds end with the play-through: its sound-effect channels
// are destroyed, the streams of the current music pair fade out over
// musicFadeMs, and the music record stops.
void StopScriptSounds(u32 musicFadeMs);
