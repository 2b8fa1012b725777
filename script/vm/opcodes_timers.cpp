// The script timer and the timed pause.
#include "script/script_hooks.h"
#include "script/vm/script_commands.h"
#include "state/message_state.h"
#include "script/vm/script_file.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"

namespace {

void HideWindowUnlessKept() {
  if (!GetScriptVar(kVarKeepWindow)) ScriptHooks.HideMessageWindow(0);
}

}  // namespace

ScriptFlow OpTimerStart(const ScriptRecord& rec, const ScriptContext& ctx) {
  StartScriptTimer(u32(rec.value[0]), ctx.now);
  ScriptState.ip = rec.end;
  return kFlowContinue;
}

ScriptFlow OpWaitTimer(const ScriptRecord& rec, const ScriptContext&) {
  ScriptState.ip = rec.end;
  // A nonzero operand lets message skipping cut the wait short: the timer stops and the script
  // continues in the same frame.
  if (rec.value[0] != 0 && MessageSkipping()) {
    ScriptTimer.running = 0;
    HideWindowUnlessKept();
    return kFlowContinue;
  }
  // Without a running or expired timer no wait is set, and the command only ends the frame.
  if (ScriptTimer.running || ScriptTimer.expired) ScriptTimer.waiting = 1;
  HideWindowUnlessKept();
  return kFlowYield;
}

ScriptFlow OpPause(const ScriptRecord& rec, const ScriptContext& ctx) {
  ScriptState.ip = rec.end;
  // While messages are skipped the pause is not armed and the script runs on without ending the
  // frame.
  bool armed = !MessageSkipping();
  if (armed) {
    TimedPause.on = 1;
    AutoModeState.clickWaitStart = ctx.now;
    AutoModeState.clickWaitStarted = 1;
    TimedPause.length = u32(rec.value[0]);  // sign-extended
    // A length of 0 leaves the old start time in place.
    if (rec.value[0] != 0) TimedPause.start = ctx.now;
  }
  HideWindowUnlessKept();
  return armed ? kFlowYield : kFlowContinue;
}


