#include "message/bar_buttons.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN u32 BarHoverId = 0;
KELT_STANDIN void ResetBarButtonStates() {}
KELT_STANDIN void UpdateBarButtons(i32 windowX, i32 windowY) {}
KELT_STANDIN void DrawBarButtonsFaded(double progress) {}
KELT_STANDIN void AdvanceBarButtonCounters(u32 ms) {}
KELT_STANDIN i32 BarHitTest(i32 x, i32 y) { return 0; }
KELT_STANDIN void ResetBarButtons() {}
