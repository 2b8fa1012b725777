/*
 * Holds one record per sound-effect slot, under the same index, and tells the script whether it
 * must still wait on one. Wait flags end by polling: they stay set until IsAwaitedSePlaying finds
 * the slot silent or its fade over. RestoreSeChannels starts slots again from the records.
 */
#include "script/vm/script_se_channels.h"

#include "platform/sound/sound_system.h"
#include "script/vm/script_sound.h"
#include "state/user_settings.h"

ScriptSeChannelRecord ScriptSeChannels[kSeChannels] = {};

int IsAwaitedSePlaying() {
  int result = 0;
  for (int c = 0; c < kSeChannels; ++c) {
    ScriptSeChannelRecord& r = ScriptSeChannels[c];
    if (r.awaitEnd) {
      if (IsSoundSlotPlaying(c)) {
        result = 1;
      } else {
        r.awaitEnd = 0;
        r.endless = 0;
      }
    }
    if (r.awaitFade) {
      if (IsSoundSlotPlaying(c) && IsSoundSlotTweening(c)) result = 1;
      else r.awaitFade = 0;
    }
  }
  return result;
}

void DestroySeChannels() {
  for (int c = 0; c < kSeChannels; ++c) StopSoundSlot(c);
}

void RestoreSeChannels() {
  DestroySeChannels();
  for (int c = 0; c < kSeChannels; ++c) {
    ScriptSeChannelRecord& r = ScriptSeChannels[c];
    r.awaitFade = 0;
    if (!r.playing || !(r.endless || r.awaitEnd)) continue;
    // A muted effect cannot end a wait, so the wait is dropped; endless stays set for a later
    // restore.
    if (GameSettings.Mute[kEffectGroup]) {
      r.awaitEnd = 0;
      continue;
    }
    PlaySeOrVoice(c, r.name, 0, ScaleScriptVolume(r.volume, kEffectGroup), r.endless ? -1 : 0, 0, 0, 0,
                  GameSettings.DisablePan ? 0 : r.pan, r.reverb);
  }
}

void StopAwaitedSe() {
  // Drops waits that are already over, so only slots still busy are stopped.
  IsAwaitedSePlaying();
  for (int c = 0; c < kSeChannels; ++c) {
    ScriptSeChannelRecord& r = ScriptSeChannels[c];
    if (!r.awaitEnd && !r.awaitFade) continue;
    StopSeSlot(c);
    r.awaitEnd = r.awaitFade = 0;
  }
}
