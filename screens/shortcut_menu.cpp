#include "screens/shortcut_menu.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN void ShortcutMenuKeyInput(const InputRecord* keyboard, const InputRecord* pad) {}
KELT_STANDIN void ShortcutMenuMouseMove(i32 x, i32 y) {}
KELT_STANDIN void ShortcutMenuClick(i32 x, i32 y) {}
KELT_STANDIN void CloseShortcutMenu(int fade, int resume) {}
KELT_STANDIN int OpenShortcutMenu() { return 0; }
KELT_STANDIN void OpenShortcutMenuFromGame() {}
KELT_STANDIN void DrawShortcutMenu() {}
