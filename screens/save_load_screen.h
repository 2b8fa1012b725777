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
