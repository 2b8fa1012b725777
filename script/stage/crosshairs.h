// The six crosshairs and their glides.
#pragma once
#include "platform/host/kelt_types.h"

u32 DrawCrosshairs(u32 dtMs);  // 1 when any drew
void ClearCrosshairs();  // the six crosshairs' state words cleared
