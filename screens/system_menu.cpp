#include "screens/system_menu.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN void LoadSystemMenu(int variant) {}
KELT_STANDIN void SystemMenuKeyInput(const InputRecord* keyboard, const InputRecord* pad) {}
KELT_STANDIN int SystemMenuFading() { return 0; }
KELT_STANDIN int SystemMenuHitTest(i32 x, i32 y) { return 0; }
KELT_STANDIN i32 SystemMenuHover() { return 0; }
KELT_STANDIN void SetSystemMenuHover(i32 item) {}
KELT_STANDIN void SystemMenuClick(i32 x, i32 y) {}
KELT_STANDIN void CloseSystemMenu() {}
KELT_STANDIN void OpenSystemMenuFromGame() {}
KELT_STANDIN void SystemMenuFirstItemCentre(i32* x, i32* y) { *x = *y = 0; }
KELT_STANDIN void DrawSystemMenu(int steps) {}
KELT_STANDIN int SystemMenuVariant() { return 1; }
KELT_STANDIN i32 SystemMenuSelectedItem() { return 0; }
