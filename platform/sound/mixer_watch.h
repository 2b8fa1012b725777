// The settings screen refreshes its sound page when the system mixer changes.
// No system mixer is watched here: the watch opens with a null handle, the
// game runs normally and no change messages arrive.
#pragma once
#include "platform/host/kelt_types.h"

struct HostWindow;

struct MixerWatch {
  void* handle;   // null: no mixer opened
  u8 caps[48];    // device capabilities as the system reports them
  i32 words[2];   // -1
};

extern MixerWatch* MixerWatchObject;  // made by the game start-up, deleted by its shut-down

MixerWatch* OpenMixer(MixerWatch* watch, HostWindow* window);
// Closes the handle when it is open.
void CloseMixer(MixerWatch* watch);
