#include "platform/graphics/chips.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN u32 IsChipTransitionRunning() { return 0; }
KELT_STANDIN void UpdateChipEffects(u32 dtMs) {}
KELT_STANDIN void StartChipTransition(u32 effectId, u32 durationMs, HostSurface* from, HostSurface* to,
                                      int bitsPerPixel) {}
