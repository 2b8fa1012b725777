// Stand-ins for what the backlog recorder, the voices, the message-bar
// buttons, the choice window and the stage's wait-mark motion will define
// (weak: their definitions replace these at link time).
#include "message/message_commands.h"
#include "message/message_window.h"
#include "message/typewriter.h"

#define KELT_PENDING __attribute__((weak))

KELT_PENDING void RecordBacklog(int, const char*, int, i32, i32) {}
KELT_PENDING int IsNewestEntryPageEnd() { return 0; }
KELT_PENDING int ReplayVoice(int, int) { return 1; }
KELT_PENDING void ClearPendingVoice1() {}
KELT_PENDING void ResetBarButtonStates() {}
KELT_PENDING void UpdateBarButtons(i32, i32) {}
KELT_PENDING void DrawBarButtonsFaded(double) {}
KELT_PENDING void AdvanceBarButtonCounters(u32) {}
KELT_PENDING void StartWaitMarkMotion() {}
