// The yes/no dialog that guards every irreversible action.
#pragma once
#include "platform/host/kelt_types.h"

int OpenYesNo(i32 defaultSelection, i32 kind);  // 1 when shown
i32 YesNoSelection();  // -1 none, 0 yes, 1 no, 3 cancelled
void SetYesNoSelection(i32 selection);  // also sets the dialog's key-selected flag
i32 YesNoHitTest(i32 x, i32 y);  // 0/1, -1 for none
void BeginYesNoClose();
void DrawYesNo(int steps);
u32 IsYesNoFading();
