#include "screens/backlog_screen.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN void OpenBacklogScreen(int scriptMode) {}
KELT_STANDIN bool IsBacklogScreenOpen() { return false; }
KELT_STANDIN void BacklogKeyInput(const InputRecord* keyboard, const InputRecord* pad) {}
KELT_STANDIN void BacklogMouseMove(i32 x, i32 y, i32 wheel) {}
KELT_STANDIN void OnBacklogClick(i32 x, i32 y) {}
KELT_STANDIN void CloseBacklogScreen() {}
KELT_STANDIN void OpenBacklogFromGame() {}
KELT_STANDIN void DrawBacklogScreen() {}
KELT_STANDIN void EndBacklogScrollDrag() {}
KELT_STANDIN const BacklogEntry* BacklogScreenEntry() { return nullptr; }
KELT_STANDIN u32 BacklogScreenLine() { return 0; }
