// Play actions shared by the key and mouse handlers.
#pragma once
#include "platform/host/kelt_types.h"

// Quick save from a key or a bar button: the "done" sound only when it saved.
void QuickSaveWithSound();
// Quick load of the newest quick save, asked through the yes/no dialog.
// fromClick: the question's default is "none" and the cursor glides to it.
void QuickLoad(int fromClick);
void RunBarButton(u32 id, u32 now);
// The enabled choice whose row holds the game point, -1 for none.
i32 ChoiceRowAt(i32 x, i32 y);
// Toggles hidden-by-user with the cancel sound.
void ToggleWindowHidden();
// Asks a question through the yes/no dialog. Asked by a click, no button is
// chosen and the cursor glides onto "yes"; asked from the keys, the choice
// starts on "yes". 1 when the dialog shows, as OpenYesNo.
int AskYesNo(i32 kind, bool byMouse);
