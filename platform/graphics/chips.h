// Chips: what the frame composer asks of the 3-D chip transition.
#pragma once
#include "platform/host/kelt_types.h"

u32 IsChipTransitionRunning();
void UpdateChipEffects(u32 dtMs);
