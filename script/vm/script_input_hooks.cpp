// What the input handlers ask of the script engine.
#include "screens/input_routing_hooks.h"

#include "script/vm/script_tick.h"
#include "script/vm/script_variables.h"

int ScriptTimerWaiting() { return ScriptTimer.waiting ? 1 : 0; }
int TimedPauseRunning() { return TimedPause.on ? 1 : 0; }
void EndTimedPause() { TimedPause.on = 0; }
i32 EngineVariable(int index) { return GetScriptVarSigned(index); }
