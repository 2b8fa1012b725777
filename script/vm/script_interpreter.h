// The byte-code interpreter of the story. The main loop calls RunScript once
// per frame; it runs records from ScriptState.ip until one ends the frame.
#pragma once
#include "platform/host/kelt_types.h"
#include "script/vm/script_records.h"

// How a command handler ends.
enum ScriptFlow {
  kFlowContinue,  // the next record runs in the same call
  kFlowYield,     // the frame ends (RunScript returns 1)
  kFlowStop,      // a fatal error was reported (RunScript returns 0)
};

struct ScriptContext {
  u32 now;       // the frame's ms clock
  i32 skipHeld;  // the skip key is held (for the message commands)
};

// A handler runs one decoded record. It moves ScriptState.ip itself (usually
// to rec.end) before it yields; one that waits leaves ip where it is.
typedef ScriptFlow (*ScriptOpcodeHandler)(const ScriptRecord& rec, const ScriptContext& ctx);

// The usual end of a handler that is done with its record: ip moves past
// rec, and the next record runs in the same call (NextRecord) or in the
// next frame (NextRecordYield).
ScriptFlow NextRecord(const ScriptRecord& rec);
ScriptFlow NextRecordYield(const ScriptRecord& rec);

// The handler of each record comes from the one list of records
// (script_opcode_list.h); a record with none is reported as an unrecognised
// command.
ScriptOpcodeHandler FindScriptOpcodeHandler(u8 opcode);
// Puts another handler in place of the listed one (nullptr restores it), for
// tests that drive the interpreter with their own records.
void OverrideScriptOpcodeHandler(u8 opcode, ScriptOpcodeHandler fn);

// Opcode of the last record run (the second voice command leaves it as it was).
extern u8 LastOpcode;
// A voice record (first or second voice) ran just before the current record.
bool VoiceRecordCameBefore();
// The opcodes allowed while a plane motion or tween holds the window.
extern const u8 EffectGateOpcodes[30];
// Records one call may run before the script counts as stuck in a loop.
extern u32 ScriptRecordLimit;

// Returns 1 after a yield, 0 when no script is loaded or after a fatal error.
int RunScript(u32 now, i32 skipKeyHeld);

// True while a wait of some subsystem holds the script (evaluated once per call).
bool ScriptYieldGate();

// The script error box: kind 1 string 14, 2 string 15 with name, 3 string 16,
// any other string 13. Nothing while a quit is already requested.
void ReportScriptError(int kind, const char* name);
// A record that leaves the body, or a script that never yields: string 13,
// then the quit. Returns kFlowStop.
ScriptFlow ReportCorruptScript();
// Advances past rec; false (after reporting) when target is outside the body.
bool JumpScriptTo(i64 target);

// Test seams: the two waits of the gate that are function calls, and the
// sink of every box the interpreter and its commands show (ShowMessage).
extern int (*ScriptGateSeProbe)();
extern bool (*ScriptGateAnimProbe)();
extern int (*ScriptMessageSink)(u32 boxType, const char* caption, const char* text);
// Shows text in a box under the script-error caption (string 17).
void ShowScriptBox(u32 boxType, const char* text);

