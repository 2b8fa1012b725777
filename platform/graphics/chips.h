// Chips: what the frame composer asks of the 3-D chip transition.
#pragma once
#include "platform/host/kelt_types.h"

u32 IsChipTransitionRunning();
void UpdateChipEffects(u32 dtMs);
struct HostSurface;
// Starts the 3-D transition effectId from one picture to the other over
// durationMs; ignored while one runs. Its end exchanges the capture slots.
void StartChipTransition(u32 effectId, u32 durationMs, HostSurface* from, HostSurface* to, int bitsPerPixel);
