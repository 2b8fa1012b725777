/*
 * Stores the script variables and carries out the operations on them, with the engine's reactions
 * to certain indices. RunVariableCommand resolves the operand, lets ApplyVariableOp change the
 * store, then compares values from before and after. ApplyVariableOp called directly skips that
 * comparison, but still reloads the skin on a clear or a set of the window style.
 */
#include <cstdlib>
#include "script/script_hooks.h"
#include "script/vm/script_variables.h"

#include <cstring>

#include "state/message_state.h"
#include "state/user_settings.h"
#include "script/stage/screen_frame.h"
#include "script/vm/script_tick.h"

u16 ScriptVariables[kScriptVariableCount];

namespace {

void ReloadWindowSkin() {
  u16 style = GetScriptVar(kVarWindowStyle);
  ScriptHooks.LoadWindowSkin(style == 10 ? 10 : int(GameSettings.SimpleWindow));
  MessageState.skin = style;
}

}  // namespace

void ApplyVariableOp(int op, i32 index, u16 v) {
  switch (op) {
    case 0:
      // The window style lies in this range and becomes 0, hence the skin reload below.
      std::memset(ScriptVariables, 0, sizeof(u16) * kLocalVariableCount);
      MessageState.skip = 0;
      MessageState.readSkip = 0;
      PlayTime.slotMs = 0;
      ReloadWindowSkin();
      break;
    case 1:
      SetScriptVar(index, v);
      if (index == kVarWindowStyle) {
        ReloadWindowSkin();
        ScriptHooks.HideMessageWindow(0);
      }
      break;
    case 2: SetScriptVar(index, u16(GetScriptVar(index) + v)); break;
    case 3: SetScriptVar(index, u16(GetScriptVar(index) - v)); break;
    // With v = 12 this copies variable 12; an operand read from a variable makes the copy
    // indirect.
    case 4: SetScriptVar(index, GetScriptVar(i16(v))); break;
    case 5:
      // The sign follows the dividend: -7 by 3 gives -1, stored as 65535. A zero divisor leaves
      // the variable unchanged.
      if (i16(v) != 0) SetScriptVar(index, u16(int(GetScriptVarSigned(index)) % int(i16(v))));
      break;
    case 6:
      if (i16(v) != 0) SetScriptVar(index, u16(GameRand() % int(i16(v))));
      break;
    default: break;
  }
}

void RunVariableCommand(int op, i32 index, bool isVariable, i16 operand) {
  // Read before the operation, as a clear can change all three at once.
  u16 before930 = GetScriptVar(kVarFaceRedraw);
  u16 before978 = GetScriptVar(kVarWindowStyle);
  u16 before991 = GetScriptVar(kVarScreenFrame);
  u16 v = isVariable ? GetScriptVar(operand) : u16(operand);
  ApplyVariableOp(op, index, v);
  if (GetScriptVar(kVarFaceRedraw) != before930 || GetScriptVar(kVarWindowStyle) != before978) {
    ScriptHooks.ClearFaceWindowShown();
    MessageState.newPage = 1;
  }
  if (GetScriptVar(kVarScreenFrame) != before991) SetScreenFrame(GetScriptVar(kVarScreenFrame));
}

int GameRand() { return std::rand() & 0x7FFF; }
