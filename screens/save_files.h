// Slot saves, quick saves and auto saves.
#pragma once
#include "platform/host/kelt_types.h"

extern u32 AnySaveExists;  // any save file at all
extern u32 QuickSaveExists;  // any of the quick-save ring
int LoadGame(int slot, int flags);  // flags 1: an auto save. 1 when loaded
int SaveGame(int slot, int flags);
int GetNextQuickSaveSlot();
i32 FindNewestQuickSaveSlot();  // 0 when there is none
i32 FindNewestSave(int quick, int isAuto);  // slot, or -1 when there is none
int SaveFileExists(int slot, int isAuto);
int AnySaveFileExists();
int QuickSave();  // the quick save's capture, SaveGame and clean-up; 1 when saved
// 1 when the last LoadGame that failed had already replaced the running
// game (its scene is then half built); 0 when it was refused beforehand.
int LoadGameTornDown();
