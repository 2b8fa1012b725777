// Fog drifting over the stage.
#pragma once
#include "platform/host/kelt_types.h"

u32 IsFogActive();
void AdvanceFogEffect(u32 dtMs);
void DrawFogEffect(int targetSlot);
void InvalidateFogPicture();
void StopFog();  // the active word and the three timing groups cleared
