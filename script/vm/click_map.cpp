#include "script/vm/click_map.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN int ClickMapLoaded() { return 0; }
KELT_STANDIN void ClickMapMoveFocus(u32 directionBits) {}
KELT_STANDIN void ClickMapSetButton(i32 value) {}
KELT_STANDIN void ClickMapHover(i32 x, i32 y) {}
KELT_STANDIN void ClearClickMapHover() {}
KELT_STANDIN void ClearClickMapChoice() {}
KELT_STANDIN void ClearClickMap() {}
