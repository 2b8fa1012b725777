#include "script/stage/fog.h"

#include "platform/host/kelt_standin.h"

KELT_STANDIN u32 IsFogActive() { return 0; }
KELT_STANDIN void AdvanceFogEffect(u32 dtMs) {}
KELT_STANDIN void DrawFogEffect(int targetSlot) {}
KELT_STANDIN void InvalidateFogPicture() {}
KELT_STANDIN void StopFog() {}
