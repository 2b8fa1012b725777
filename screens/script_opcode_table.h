// The handler the record list names for an opcode, the interpreter's table
// before its overrides.
#pragma once
#include "script/vm/script_interpreter.h"

// Null when the list names none.
ScriptOpcodeHandler ListedScriptOpcodeHandler(u8 opcode);
