// The shortcut menu.
#pragma once
#include "platform/host/kelt_types.h"
#include "platform/input/input_dispatch.h"

void ShortcutMenuKeyInput(const InputRecord* keyboard, const InputRecord* pad);
void ShortcutMenuMouseMove(i32 x, i32 y);
void ShortcutMenuClick(i32 x, i32 y);
void CloseShortcutMenu(int fade, int resume);
int OpenShortcutMenu();  // 1/0
void OpenShortcutMenuFromGame();  // clears the settings screen's at-title flag first
void DrawShortcutMenu();
