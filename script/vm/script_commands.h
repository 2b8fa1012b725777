// The script records that the script engine runs itself; the list of every
// record and its handler is script_opcode_list.h.
#pragma once
#include "script/vm/script_interpreter.h"

// Flow: the end, jumps, calls and returns, the frame's end, the quit question.
ScriptFlow OpAskQuit(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpCall(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpEndGame(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpGotoScript(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpJump(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpReturn(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpYield(const ScriptRecord& rec, const ScriptContext& ctx);

// Variables and the engine's state in them.
ScriptFlow OpEffectState(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpEngineState(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpFill(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpKeywordKnown(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpSaveFlags(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpSkipState(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpTimerCheck(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpVar(const ScriptRecord& rec, const ScriptContext& ctx);

// The script timer and the timed pause.
ScriptFlow OpPause(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpTimerStart(const ScriptRecord& rec, const ScriptContext& ctx);
ScriptFlow OpWaitTimer(const ScriptRecord& rec, const ScriptContext& ctx);

