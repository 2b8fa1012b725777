// The scripts' 3,000 16-bit variables: 0-999 belong to the play-through
// (saved with each slot save), 1000-2999 are global (system data file).
// Values are stored as u16 and compared as signed 16-bit numbers;
// arithmetic wraps. Zeroed by the game start-up.
#pragma once
#include "platform/host/kelt_types.h"

constexpr int kScriptVariableCount = 3000;
constexpr int kLocalVariableCount = 1000;
extern u16 ScriptVariables[kScriptVariableCount];

// Reads outside 0-2999 give 0; writes there are ignored.
inline bool IsScriptVarIndex(i32 index) { return index >= 0 && index < kScriptVariableCount; }
inline u16 GetScriptVar(i32 index) { return IsScriptVarIndex(index) ? ScriptVariables[index] : 0; }
inline i16 GetScriptVarSigned(i32 index) { return i16(GetScriptVar(index)); }
inline void SetScriptVar(i32 index, u16 value) {
  if (IsScriptVarIndex(index)) ScriptVariables[index] = value;
}

// The runtime's 15-bit generator (0-32767), seeded at start-up.
int GameRand();

// Engine variables the engine itself reads or writes.
enum EngineVariable : int {
  kVarAnySaveExists = 40,
  kVarQuickSaveExists = 41,
  kVarFaceRedraw = 930,
  kVarSysVoice = 931,
  kVarSampleVoicePlaying = 932,
  kVarFromPatchArchive = 933,
  kVarPlaneMotionOn = 956,
  kVarPlaneTweenOn = 957,
  kVarTitleFromMenu = 958,   // the last return to the title was asked with yes/no kind 4
  kVarWindowStyle = 978,
  kVarScreenFrame = 991,
  kVarAskBeforeQuit = 992,   // also: dialogs show the scene unfiltered
  kVarTimedTyping = 993,
  kVarReplayMode = 995,
  kVarKeepWindow = 996,
  kVarScreensNotByScript = 997,
  kVarSkipRunning = 998,
  kVarFilterMode = 999,
};

// Variable operations 0-6 (other values do nothing). v is the resolved
// operand; for the copy (4) it is the index of the source variable.
//   0 clear the locals (and stop skipping, reset the slot play time, reload the window skin)
//   1 set   2 add   3 subtract   4 copy   5 signed remainder   6 random remainder
void ApplyVariableOp(int op, i32 index, u16 v);

// The script's variable command: resolves the operand, applies the
// operation, then redraws the window and face when 930 or 978 changed and
// switches the screen frame when 991 changed.
void RunVariableCommand(int op, i32 index, bool isVariable, i16 operand);
