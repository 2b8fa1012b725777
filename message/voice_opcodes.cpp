// The script's voice records: the line's two voices with their mouths, and
// their fade. They record each voice with the line in the backlog.
#include <cstring>

#include "message/backlog.h"
#include "state/message_state.h"
#include "message/voices.h"
#include "platform/sound/sound_system.h"
#include "script/stage/plane_anim.h"
#include "script/stage/stage_planes.h"
#include "script/vm/script_file.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_sound.h"
#include "script/vm/script_variables.h"
#include "state/user_settings.h"

namespace {

// The line's voice v (0 first, 1 second) and its mouth.
ScriptFlow Voice(const ScriptRecord& rec, const ScriptContext& ctx, int v) {
  const u32 flags = u32(rec.value[0]);
  i32 plane = rec.value[1];
  i32 sequence = rec.value[2];
  const i32 kind = rec.value[3];
  const i32 panOperand = rec.value[4];
  const i32 reverb = rec.value[5];
  const char* name = rec.str[6];
  LipSyncRecord& r = LipSync[v];
  // The stop request needs the old plane and sequence, so it comes before the record is refilled.
  if (r.active && r.started) RequestPlaneAnimSequenceStop(i32(r.plane), i32(r.sequence));
  char file[kVoiceNameBytes];
  if (!MakeSoundFileName(name, file, sizeof file)) {
    ReportScriptError(2, name);
    // A name that gives no file name leaves the backlog, the bank and LastVoiceName as they were.
    return NextRecord(rec);
  }
  const int character = FindVoiceCharacter(file);
  i32 offset = 0, speakerPlane = 0;
  const i32 speakerPan = GetSpeakerPan(file, StagePlanes, &offset, &speakerPlane);
  r.panFollowsSpeaker = 0;
  r.pan = panOperand;
  r.character = u32(character);
  i32 pan;
  if (panOperand == kPanFollowSpeaker) {
    // Without a matching picture the voice plays in the centre. With one, the plane and offset are
    // kept so that UpdateVoicePans can recompute the pan as the picture moves.
    pan = 0;
    if (speakerPan != kNoSpeakerPan) {
      pan = speakerPan;
      r.panFollowsSpeaker = 1;
      r.speakerPlane = speakerPlane;
      r.speakerOffset = offset;
    }
  } else {
    pan = ScriptPan(panOperand);
  }
  // Just the value played and recorded is zeroed; the record keeps its pan source for when the
  // setting changes.
  if (GameSettings.DisablePan) pan = 0;
  // Recorded ahead of the skip and mute tests, so a line that makes no sound still has its voice
  // in the backlog.
  RecordBacklog(v == 0 ? 0 : 4, file, kind, pan, reverb);
  if (!MessageSkipping()) {
    // This also flips VoiceBank, so the channel has to be looked up afterwards. With bank 1 after
    // the flip, the second voice and kind 0 read index 4 + 2 + 0 = 6, channel 5.
    FadeOutVoiceBank(v);
    if (!IsVoiceMuted(kind, character)) {
      if (kind == 0 || kind == 1) {
        int channel = int(VoiceChannelTable[(VoiceBank & 1) * 4 + u32(v) * 2 + u32(kind)]);
        i32 volume = GetVoiceVolumeSetting(channel, character);
        if (PlaySeOrVoice(channel, file, 1, volume, 0, 0, 0, 0, pan, reverb)) r.active = 1;
        else ReportScriptError(2, file);
      }
      // Bit 0 of the flags makes the plane operand a variable number, bit 1 the sequence operand.
      if (flags & 1) plane = GetScriptVarSigned(plane);
      if (flags & 2) sequence = GetScriptVarSigned(sequence);
      // Plane and sequence may come from variables: only a stage plane is one.
      if (plane >= 0 && plane < kPlaneCount && sequence >= 0 && RestartPlaneAnimSequence(plane, sequence, ctx.now)) {
        r.plane = u32(plane);
        r.sequence = u32(sequence);
        r.started = 1;
      }
    }
  }
  ScriptState.ip = rec.end;
  // Copies the whole buffer, so LastVoiceName must hold at least kVoiceNameBytes. Skipped and
  // muted voices are remembered too.
  std::memcpy(LastVoiceName, file, sizeof file);
  return kFlowContinue;
}

}  // namespace

ScriptFlow OpVoice(const ScriptRecord& rec, const ScriptContext& ctx) { return Voice(rec, ctx, 0); }
ScriptFlow OpVoice2(const ScriptRecord& rec, const ScriptContext& ctx) { return Voice(rec, ctx, 1); }
ScriptFlow OpVoiceFade(const ScriptRecord& rec, const ScriptContext&) {
  // After the flip, IsVoiceBankPlaying no longer counts the voices that fade here.
  FadeOutVoiceBank(-1);
  return NextRecord(rec);
}
