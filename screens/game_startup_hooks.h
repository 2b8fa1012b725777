// What the game start-up and shut-down call of parts of the game built
// elsewhere (slot saves, the script loader, the message window, the system
// menu). Each has a weak stand-in in game_startup_pending.cpp until its owner's
// definition replaces it at link time.
#pragma once
#include "platform/host/kelt_types.h"

// Slot saves. flags 1: an auto save. 1 when loaded.
int LoadGame(int slot, int flags);
i32 FindNewestSave(int quick, int isAuto);  // slot, or -1 when there is none
int SaveFileExists(int slot, int isAuto);
int AnySaveFileExists();
extern u32 AnySaveExists;    // any save file at all
extern u32 QuickSaveExists;  // any of the quick-save ring
void FreeThumbnail();  // the quick save's thumbnail buffer, if any
// The page the save and load screen opens on (0-9).
void SetSaveLoadStartPage(int page);

// Script loader.
int LoadScript(const char* name);  // 1/0
void UnloadScript();

// Message window skin, text colours, system menu.
void LoadWindowSkin(int style);
void FreeWindowSkin();
int LoadTextColorDefs();  // 1/0
void LoadSystemMenu(int variant);
