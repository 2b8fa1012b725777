// The script's sound commands: music on its two-channel pair, effects on the
// five script channels, fades, volume tweens, the waits on effects and the
// music position. The line's voices are the message room's (voice_opcodes).
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "state/message_state.h"
#include "state/user_settings.h"
#include "platform/sound/sound_system.h"
#include "script/script_hooks.h"
#include "script/stage/plane_anim.h"
#include "script/stage/stage_planes.h"
#include "script/vm/script_file.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_se_channels.h"
#include "script/vm/script_sound.h"
#include "script/vm/script_variables.h"

namespace {

void HideWindowUnlessKept() {
  if (!GetScriptVar(kVarKeepWindow)) ScriptHooks.HideMessageWindow(0);
}

// Script channels are signed bytes: only 0-4 name a channel.
bool IsSeChannel(i32 c) { return c >= 0 && c < kSeChannels; }

// Only the state flags go; the name, volume, delay, pan and reverb of the last sound stay in the
// record.
void ClearChannelFlags(ScriptSeChannelRecord& r) { r.playing = r.endless = r.awaitEnd = r.awaitFade = 0; }

// The two music channels get complementary volumes: 7 gives channel 0 a 7 and channel 1 a 3, so a
// change over ms shifts the balance between them. Callers clamp volume to 0-10 first, which keeps
// 10 - volume in range as well.
void SetMusicVolumes(i32 volume, u32 ms) {
  SetBgmVolume(0, ScaleScriptVolume(volume, kMusicGroup), ms);
  SetBgmVolume(1, ScaleScriptVolume(10 - volume, kMusicGroup), ms);
}
}  // namespace

ScriptFlow OpBgm(const ScriptRecord& rec, const ScriptContext&) {
  const int crossFade = rec.value[0];
  const u32 fadeMs = u32(rec.value[1]);
  const i32 volume = std::clamp(rec.value[2], 0, 10);
  const i32 loops = std::max(rec.value[3], -1);
  const u32 delay = u32(rec.value[4]);
  const char* name = rec.str[5];
  BgmState.volume = volume;
  char file[kPathBytes];
  if (!MakeSoundFileName(name, file, sizeof file)) {
    ReportScriptError(2, name);
    BgmState.playing = 0;
    return NextRecord(rec);
  }
  // The same file, compared without case, is not started again: the volumes jump to the new
  // balance at once and the new loop count is only recorded. Another name falls through to a fresh
  // start.
  if (BgmState.playing) {
    if (strcasecmp(file, BgmState.name) == 0) {
      SetMusicVolumes(volume, 0);
      BgmState.loops = loops;
      return NextRecord(rec);
    }
    BgmState.playing = 0;
  }
  // Copies the whole buffer, so BgmState.name must hold at least kPathBytes.
  std::memcpy(BgmState.name, file, sizeof file);
  BgmState.loops = loops;
  if (GameSettings.Mute[kMusicGroup]) {
    BgmState.playing = 1;  // unmuting starts it
    return NextRecord(rec);
  }
  // Channel 0 decides whether the music counts as playing: if it fails, channel 1 is not started
  // and the script goes on without music.
  if (!PlayBgm(file, 0, ScaleScriptVolume(volume, kMusicGroup), crossFade, fadeMs, loops, delay)) {
    ReportScriptError(2, file);
    BgmState.playing = 0;
    return NextRecord(rec);
  }
  PlayBgm(file, 1, ScaleScriptVolume(10 - volume, kMusicGroup), crossFade, fadeMs, loops, delay);
  BgmState.playing = 1;
  return NextRecord(rec);
}

ScriptFlow OpBgmStop(const ScriptRecord& rec, const ScriptContext&) {
  // A fade needs both the flag and a length above zero; a flag with 0 ms stops both channels at
  // once.
  if (rec.value[0] && rec.value[1]) {
    FadeOutBgm(0, u32(rec.value[1]));
    FadeOutBgm(1, u32(rec.value[1]));
  } else {
    StopBgm(0);
    StopBgm(1);
  }
  // Cleared while a fade may still be sounding, so an OpBgm with the same name right after this
  // starts the file anew instead of only changing its volume.
  BgmState.playing = 0;
  return NextRecord(rec);
}

// While music is muted only the recorded volume changes; the channels are left alone.
ScriptFlow OpBgmVolume(const ScriptRecord& rec, const ScriptContext&) {
  BgmState.volume = std::clamp(rec.value[0], 0, 10);
  if (!GameSettings.Mute[kMusicGroup]) SetMusicVolumes(BgmState.volume, u32(rec.value[1]));
  return NextRecord(rec);
}

// Splits the position into three variables: 83.25 seconds gives 1, 23 and 250. With no music
// playing each variable gets -1 cut to 16 bits, which is 65535.
ScriptFlow OpBgmPosition(const ScriptRecord& rec, const ScriptContext&) {
  i32 minutes = -1, seconds = -1, millis = -1;
  if (IsBgmPlaying()) {
    double p = GetBgmPosition();
    u32 whole = u32(p);
    minutes = i32(whole / 60);
    seconds = i32(whole % 60);
    millis = i32((p - whole) * 1000.0);
  }
  SetScriptVar(rec.value[0], u16(minutes));
  SetScriptVar(rec.value[1], u16(seconds));
  SetScriptVar(rec.value[2], u16(millis));
  return NextRecord(rec);
}

ScriptFlow OpSe(const ScriptRecord& rec, const ScriptContext&) {
  const i32 c = rec.value[0];
  i32 loops = rec.value[1];
  const int wait = rec.value[2];
  const int fadeIn = rec.value[3];
  const u32 fadeMs = u32(rec.value[4]);
  const i32 volume = std::clamp(rec.value[5], 0, 10);
  const u32 delay = u32(rec.value[6]);
  const i32 pan = ScriptPan(rec.value[7]);
  const i32 reverb = rec.value[8];
  const char* name = rec.str[9];
  if (!IsSeChannel(c)) return NextRecord(rec);
  ScriptSeChannelRecord& r = ScriptSeChannels[c];
  // The old sound and its flags go before the new name is checked, so a refused name still ends
  // what the channel was playing.
  ClearChannelFlags(r);
  StopSeSlot(c);
  char file[kSeNameBytes];
  if (!MakeSoundFileName(name, file, sizeof file)) {
    // Refused like a sound that fails to play: its wait still ends the frame.
    ReportScriptError(2, name);
    ScriptState.ip = rec.end;
    if (!wait || GameSettings.Mute[SoundGroupOf(name)]) return kFlowContinue;
    HideWindowUnlessKept();
    return kFlowYield;
  }
  // -1 means endless; anything lower is taken as 0 rather than as endless.
  if (loops < -1) loops = 0;
  // The record is filled even when the sound is not started below because of muting or skipping.
  r.playing = 1;
  std::memcpy(r.name, file, sizeof file);
  r.endless = loops == -1;
  r.volume = volume;
  r.startDelayMs = delay;
  r.pan = pan;
  r.reverb = reverb;
  const int group = SoundGroupOf(file);
  const bool muted = GameSettings.Mute[group] != 0;
  // During message skipping one-shot sounds are left out, but endless ones still start, since they
  // are meant to go on after the skip.
  if (!muted && !(MessageSkipping() && !r.endless)) {
    // A count of 3 is passed on as 2 and 1 as 0, while 0 and -1 pass unchanged; 0 and 1 therefore
    // play alike.
    i32 plays = loops >= 1 ? loops - 1 : loops;
    if (!PlaySeOrVoice(c, file, 0, ScaleScriptVolume(volume, group), plays, fadeIn && fadeMs, int(fadeMs), int(delay),
                       GameSettings.DisablePan ? 0 : pan, reverb))
      ReportScriptError(2, file);
  }
  ScriptState.ip = rec.end;
  // Set even when the sound was skipped or failed to start, so the command still ends the frame; a
  // muted group does not wait.
  r.awaitEnd = (!muted && wait) ? 1 : 0;
  if (!r.awaitEnd) return kFlowContinue;
  HideWindowUnlessKept();
  return kFlowYield;
}

// -1 stops all the script channels; any other value outside 0-4 matches none and does nothing.
ScriptFlow OpSeStop(const ScriptRecord& rec, const ScriptContext&) {
  const i32 c = rec.value[0];
  for (int i = 0; i < kSeChannels; ++i) {
    if (c != -1 && c != i) continue;
    StopSeSlot(i);
    ClearChannelFlags(ScriptSeChannels[i]);
  }
  return NextRecord(rec);
}

ScriptFlow OpSeVolume(const ScriptRecord& rec, const ScriptContext&) {
  const i32 c = rec.value[0];
  if (!IsSeChannel(c)) return NextRecord(rec);
  ScriptSeChannels[c].volume = std::clamp(rec.value[1], 0, 10);
  // Under mute only the record takes the new volume.
  if (!GameSettings.Mute[kEffectGroup])
    SetSoundSlotVolume(c, ScaleScriptVolume(ScriptSeChannels[c].volume, kEffectGroup), u32(rec.value[2]));
  return NextRecord(rec);
}

ScriptFlow OpSeFade(const ScriptRecord& rec, const ScriptContext&) {
  const i32 c = rec.value[0];
  if (!IsSeChannel(c)) return NextRecord(rec);
  // A fade of 0 ms is a fade already over: the sound stops with its flags.
  FadeOutSoundSlot(c, u32(rec.value[1]));
  // The flags go at once, though the sound may still be fading. A later wait on this channel finds
  // playing at 0, so it sets no flag and only ends its own frame.
  ClearChannelFlags(ScriptSeChannels[c]);
  return NextRecord(rec);
}

namespace {
// Shared by the two wait commands, which differ only in the flag they set. The frame ends in every
// case, even for a channel that does not exist or is already silent.
ScriptFlow SeWait(const ScriptRecord& rec, bool onEnd) {
  const i32 c = rec.value[0];
  // The range check must come first because it guards the array index. The record and the slot
  // must both say the sound is playing, so no flag is left waiting on a sound that is already
  // over.
  if (IsSeChannel(c) && !GameSettings.Mute[kEffectGroup] && ScriptSeChannels[c].playing && IsSoundSlotPlaying(c)) {
    if (onEnd) ScriptSeChannels[c].awaitEnd = 1;
    else ScriptSeChannels[c].awaitFade = 1;
  }
  ScriptState.ip = rec.end;
  HideWindowUnlessKept();
  return kFlowYield;
}

}  // namespace

ScriptFlow OpSeWait(const ScriptRecord& rec, const ScriptContext&) { return SeWait(rec, true); }
ScriptFlow OpSeVolumeWait(const ScriptRecord& rec, const ScriptContext&) { return SeWait(rec, false); }
