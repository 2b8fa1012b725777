// The script's five sound-effect channels (sound slots 0-4): what the script
// asked for on each, so that it can wait for a sound's end or its volume
// tween, and so that a loaded save starts a channel's looping or awaited
// sound again. Saved with every slot save; zeroed at start-up and by the
// return to the title.
#pragma once
#include <cstddef>

#include "platform/host/kelt_types.h"

constexpr int kSeChannels = 5;
constexpr int kSeNameBytes = 20;

struct ScriptSeChannelRecord {
  u32 playing;       // the script started a sound on the channel
  u32 startDelayMs;
  u32 endless;       // loops -1
  u32 awaitEnd;      // the script waits for the sound's end
  u32 awaitFade;     // the script waits for the end of the volume tween
  i32 volume;        // 0-10
  i32 pan;           // -1000..1000
  i32 reverb;        // reverb preset
  char name[kSeNameBytes];  // file name with extension
};
static_assert(sizeof(ScriptSeChannelRecord) == 52 && offsetof(ScriptSeChannelRecord, name) == 32);

extern ScriptSeChannelRecord ScriptSeChannels[kSeChannels];

int IsAwaitedSePlaying();  // also clears awaits that have finished
// Stops every channel the script waits on and clears its flags.
void StopAwaitedSe();
// Destroys the streams of slots 0-4; the records stay.
void DestroySeChannels();
// After a load: the channels' looping or awaited sounds start again.
void RestoreSeChannels();
