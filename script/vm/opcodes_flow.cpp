// Jumps, calls and returns between scripts, frame ends and the end of the game.
#include <cstring>

#include "script/vm/script_commands.h"
#include "platform/input/input_dispatch.h"
#include "platform/input/cursor.h"
#include "script/script_hooks.h"
#include "state/system_ui_flags.h"
#include "script/stage/stage_waits.h"
#include "script/vm/script_file.h"
#include "platform/graphics/main_window.h"
#include "state/shell_state.h"
#include "script/vm/script_interpreter.h"
#include "script/vm/script_variables.h"

namespace {

// dst holds one character more than a valid name: a longer name stays too
// long, and the loader refuses it rather than load a shorter one.
void CopyName(char* dst, const char* src) {
  const size_t n = src ? strnlen(src, kScriptNameBytes) : 0;
  if (n) std::memcpy(dst, src, n);
  dst[n] = 0;
}

}  // namespace

ScriptFlow OpEndGame(const ScriptRecord& rec, const ScriptContext&) {
  if (GetScriptVar(kVarAskBeforeQuit)) {
    ScriptHooks.AskQuit();
    // One byte: the answer "no" resumes right after the opcode.
    ScriptState.ip = rec.start + 1;
    return kFlowYield;
  }
  if (!TransitionState.on) RequestQuit(MainWindow);
  return kFlowYield;
}

ScriptFlow OpAskQuit(const ScriptRecord& rec, const ScriptContext&) {
  ScriptHooks.AskQuit();
  ScriptState.ip = rec.end;
  return kFlowYield;
}

ScriptFlow OpJump(const ScriptRecord& rec, const ScriptContext&) {
  return JumpScriptTo(u32(rec.value[0])) ? kFlowContinue : kFlowStop;
}

ScriptFlow OpGotoScript(const ScriptRecord& rec, const ScriptContext&) {
  char name[kScriptNameBytes + 1];
  CopyName(name, rec.str[0]);
  if (!LoadScript(name)) {
    ReportScriptError(2, name);
    RequestQuit(MainWindow);
    return kFlowStop;
  }
  return kFlowContinue;
}

ScriptFlow OpCall(const ScriptRecord& rec, const ScriptContext&) {
  char name[kScriptNameBytes + 1];
  CopyName(name, rec.str[0]);
  ScriptState.ip = rec.end;
  if (!CallScript(name)) {
    ReportScriptError(2, name);
    RequestQuit(MainWindow);
    return kFlowStop;
  }
  return kFlowContinue;
}

ScriptFlow OpReturn(const ScriptRecord&, const ScriptContext&) {
  if (!ReturnScript()) {
    ReportScriptError(0, nullptr);
    RequestQuit(MainWindow);
    return kFlowStop;
  }
  return kFlowContinue;
}

ScriptFlow OpYield(const ScriptRecord& rec, const ScriptContext&) {
  ScriptState.ip = rec.end;
  return kFlowYield;
}


