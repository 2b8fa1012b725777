#include "message/message_links.h"

__attribute__((weak)) u16 ScriptVariables[kScriptVariableCount];

__attribute__((weak)) i32 GetPendingVoiceLength() { return -1; }

__attribute__((weak)) void ResetCharPauseCounter() {}
