// Variable arithmetic, fills, and the commands that copy engine state into
// variables.
#include <string>

#include "script/vm/script_commands.h"
#include "state/keyword_flags.h"
#include "state/message_state.h"
#include "state/system_ui_flags.h"
#include "state/user_settings.h"
#include "script/stage/stage_waits.h"
#include "script/vm/script_file.h"
#include "platform/sound/sound_system.h"
#include "shell/string_table.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_texts.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"
#include "state/play_flags.h"

// The last operand is cut to a signed 16-bit value, so 65535 reaches the command as -1.
ScriptFlow OpVar(const ScriptRecord& rec, const ScriptContext&) {
  ScriptState.ip = rec.end;
  RunVariableCommand(rec.value[0], rec.value[1], rec.value[2] != 0, i16(rec.value[3]));
  return kFlowContinue;
}

// Reading the timer does not clear its expired state, so repeated checks give the same answer
// until something else changes it.
ScriptFlow OpTimerCheck(const ScriptRecord& rec, const ScriptContext&) {
  SetScriptVar(rec.value[0], ScriptTimer.expired ? 1 : 0);
  return NextRecord(rec);
}

// Values are cut to 16 bits, so 65537 is written as 1. A count of 0 or less writes nothing.
ScriptFlow OpFill(const ScriptRecord& rec, const ScriptContext&) {
  i32 first = rec.value[0], count = rec.value[1];
  u16 value = u16(rec.value[2]);
  for (i32 k = 0; k < count; ++k) {
    // Outside 0-2999 there is no variable to fill: refused like a negative index.
    if (!IsScriptVarIndex(first + k)) {
      // Variables filled before the bad index keep their new value: first 2998 with count 5 fills
      // 2998 and 2999, then shows one box and stops.
      ShowScriptBox(kMessageBoxPlain, ScriptTextFillRefused());
      break;
    }
    ScriptVariables[first + k] = value;
  }
  return NextRecord(rec);
}

// Writes to fixed variables, not to ones named by the record. Here skipping includes a held key
// but not readSkip, unlike OpSkipState.
ScriptFlow OpEngineState(const ScriptRecord& rec, const ScriptContext&) {
  SetScriptVar(kVarSysVoice, u16(GameSettings.SysVoice));
  SetScriptVar(kVarSkipRunning, (MessageState.skip || SkipHeldByKey) ? 1 : 0);
  SetScriptVar(kVarSampleVoicePlaying, IsSoundSlotPlaying(18) ? 1 : 0);
  SetScriptVar(kVarFromPatchArchive, u16(ScriptState.fromPatchArchive));
  return NextRecord(rec);
}

// Counts either skip mode but not the held key.
ScriptFlow OpSkipState(const ScriptRecord& rec, const ScriptContext&) {
  SetScriptVar(rec.value[0], (MessageState.skip || MessageState.readSkip) ? 1 : 0);
  return NextRecord(rec);
}

ScriptFlow OpEffectState(const ScriptRecord& rec, const ScriptContext&) {
  SetScriptVar(kVarPlaneMotionOn, PlaneMotionState.on ? 1 : 0);
  SetScriptVar(kVarPlaneTweenOn, PlaneTweenState.on ? 1 : 0);
  return NextRecord(rec);
}

ScriptFlow OpSaveFlags(const ScriptRecord& rec, const ScriptContext&) {
  SetScriptVar(kVarAnySaveExists, AnySaveExists ? 1 : 0);
  SetScriptVar(kVarQuickSaveExists, QuickSaveExists ? 1 : 0);
  return NextRecord(rec);
}

// Raises a keyword only from 0 to 1; any other value stays as it is, and an id out of range is
// ignored.
ScriptFlow OpKeywordKnown(const ScriptRecord& rec, const ScriptContext&) {
  i32 id = rec.value[0];
  if (id >= 0 && id < kKeywordCount && KeywordReadFlags[id] == 0) KeywordReadFlags[id] = 1;
  return NextRecord(rec);
}


