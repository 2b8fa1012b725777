// The interpreter's handler of every record, filled from the one list. The
// table stands with the screens, above every room that owns a handler; the
// interpreter reaches it through its hook.
#include "screens/script_opcode_table.h"

#include <array>

#include "message/message_commands.h"
#include "message/voices.h"
#include "screens/system_opcodes.h"
#include "script/stage/effect_opcodes.h"
#include "script/stage/atmosphere_opcodes.h"
#include "script/vm/choice_menu.h"
#include "script/vm/click_map.h"
#include "script/stage/stage_opcodes.h"
#include "script/vm/script_commands.h"
#include "script/vm/script_interpreter.h"
#include "script/script_hooks.h"
#include "script/vm/script_opcode_list.h"
#include "script/vm/script_sound.h"

namespace {

constexpr std::array<ScriptOpcodeHandler, 256> BuildHandlerTable() {
  std::array<ScriptOpcodeHandler, 256> table{};
#define KELT_SCRIPT_OP_HANDLER(code, name, handler) table[code] = handler;
  KELT_SCRIPT_OPCODES(KELT_SCRIPT_OP_HANDLER)
#undef KELT_SCRIPT_OP_HANDLER
  return table;
}

constexpr std::array<ScriptOpcodeHandler, 256> kTable = BuildHandlerTable();

struct FillHook {
  FillHook() { ScriptHooks.ListedOpcodeHandler = ListedScriptOpcodeHandler; }
} fillHook;

}  // namespace

ScriptOpcodeHandler ListedScriptOpcodeHandler(u8 opcode) { return kTable[opcode]; }
