#include "message/backlog.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN void RecordBacklog(int op, const char* string, int flag, i32 pan, i32 param) {}
KELT_STANDIN int IsNewestEntryPageEnd() { return 0; }
KELT_STANDIN void ClearBacklog() {}
KELT_STANDIN u32 BacklogEntryCount() { return 0; }
KELT_STANDIN int CanReplayPageVoice() { return 0; }
KELT_STANDIN int ReplayVoice(int which, int fromBar) { return 1; }
