#include "script/stage/crosshairs.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN u32 DrawCrosshairs(u32 dtMs) { return 0; }
KELT_STANDIN void ClearCrosshairs() {}
