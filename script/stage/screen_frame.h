// The screen frame: letterbox and framed styles.
#pragma once
#include "platform/host/kelt_types.h"

u32 RenderScreenFrame(u32 dtMs);  // 1 when it drew
void SetScreenFrame(int frame);
