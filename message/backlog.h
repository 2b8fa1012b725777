// The backlog recorder: every message and choice list read, with its voices.
#pragma once
#include "platform/host/kelt_types.h"

void RecordBacklog(int op, const char* string, int flag, i32 pan, i32 param);
int IsNewestEntryPageEnd();
void ClearBacklog();
u32 BacklogEntryCount();
int CanReplayPageVoice();
int ReplayVoice(int which, int fromBar);  // 1/0 (0 when starting a voice failed)
