#include "message/choice_window.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN void DrawChoiceWindow(int steps, u32 redrawBox, u32 redrawMessage) {}
KELT_STANDIN u32 ChoiceEnabledMask() { return 0; }
KELT_STANDIN i32 ChoiceHighlight() { return -1; }
KELT_STANDIN void SetChoiceHighlight(i32 choice) {}
KELT_STANDIN int PickChoice(i32 choice) { return 0; }
KELT_STANDIN int ChoiceWindowFading() { return 0; }
