// The one sound object of the program: the device with its 128 slots and the
// music channels' cross-fade toggles.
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
void DeleteSoundSystem(SoundSystem* system);  // releases the device, deletes device and system
void SetAllSoundsPaused(int paused);

bool IsSoundSlotPlaying(int slot);
void StopSoundSlot(int slot);  // destroys the slot's stream and clears the slot
int PlaySeOrVoice(int slot, const char* name, int isVoice, int volume, int loops, int fadeIn, int fadeMs, int startDelayMs, int pan, int reverbPreset);  // 1 when it plays
// A fade-out over ms of the slot's sound when it is starting, playing or
// draining and not fading out already.
void FadeOutSoundSlot(int slot, u32 ms);
// The script's sounds end with the play-through: its sound-effect channels
// are destroyed, the streams of the current music pair fade out over
// musicFadeMs, and the music record stops.
void StopScriptSounds(u32 musicFadeMs);
