// The save and load screen.
#pragma once
#include "platform/host/kelt_types.h"
#include "platform/input/input_dispatch.h"

void OpenSaveLoad(int mode, int resetFocus);
void SetSaveLoadStartPage(int page);  // the page the screen opens on (0-9)
void SaveLoadKeyInput(const InputRecord* keyboard, const InputRecord* pad);
void SaveLoadMouseMove(i32 x, i32 y);
void SaveLoadClick(i32 x, i32 y);
void CloseSaveLoad(u32 fadeMs);
void OpenSaveScreenFromGame(int resetFocus);
void OpenLoadScreenFromGame(int resetFocus);
void DrawSaveLoadPage();
// The save screen's page x 10 + focused entry (the slot an overwrite
// writes), and the focused entry (0-9) in *entry.
i32 SaveLoadFocusedSlot(i32* entry);
// The entry's thumbnail read again from its save file into its slot.
void ReloadSaveThumbnail(int slot, int entry);
// The screen's pictures and buffers released (no transition).
void FreeSaveLoad();
