#include "screens/yes_no_dialog.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN int OpenYesNo(i32 defaultSelection, i32 kind) { return 0; }
KELT_STANDIN i32 YesNoSelection() { return -1; }
KELT_STANDIN void SetYesNoSelection(i32 selection) {}
KELT_STANDIN i32 YesNoHitTest(i32 x, i32 y) { return -1; }
KELT_STANDIN void BeginYesNoClose() {}
KELT_STANDIN void DrawYesNo(int steps) {}
KELT_STANDIN u32 IsYesNoFading() { return 0; }
