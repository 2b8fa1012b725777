// The system menu.
#pragma once
#include "platform/host/kelt_types.h"
#include "platform/input/input_dispatch.h"

void LoadSystemMenu(int variant);
void SystemMenuKeyInput(const InputRecord* keyboard, const InputRecord* pad);
int SystemMenuFading();
int SystemMenuHitTest(i32 x, i32 y);  // item under the point
i32 SystemMenuHover();
void SetSystemMenuHover(i32 item);
void SystemMenuClick(i32 x, i32 y);
void CloseSystemMenu();
void OpenSystemMenuFromGame();
void SystemMenuFirstItemCentre(i32* x, i32* y);
void DrawSystemMenu(int steps);
// The variant loaded (1 in play, 2 while the script locks the menus) and the
// item its selection is on.
int SystemMenuVariant();
i32 SystemMenuSelectedItem();
