// Composes and draws the frame the main loop presents.
#pragma once
#include "platform/host/kelt_types.h"

void DrawFrame(u32 dtMs, u32 nowMs, i32 skipKeyHeld);
